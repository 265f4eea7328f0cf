#include "hostdb/WalCheckpointer.h"

#include <QFile>
#include <QLoggingCategory>

#include <sqlite3.h>

namespace korvo::hostdb {

Q_LOGGING_CATEGORY(lcCheckpoint, "korvo.hostdb.checkpoint", QtWarningMsg)

WalCheckpointer::WalCheckpointer(const QString& path, int paginas, int limite)
    : paginas_(paginas), limite_(limite) {
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, flags, nullptr) != SQLITE_OK) {
        qCWarning(lcCheckpoint) << "no checkpoint connection:"
                                << (db_ ? sqlite3_errmsg(db_) : "out of memory");
        sqlite3_close(db_);
        db_ = nullptr;
        return;
    }
    sqlite3_busy_timeout(db_, 10000);
    sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    thread_ = std::thread([this] { executar(); });
}

WalCheckpointer::~WalCheckpointer() {
    {
        std::lock_guard trava(mutex_);
        parar_ = true;
    }
    sinal_.notify_one();
    if (thread_.joinable())
        thread_.join();
    sqlite3_close(db_);
}

void WalCheckpointer::attach(sqlite3* writer) {
    if (db_)
        sqlite3_wal_hook(writer, &WalCheckpointer::aoGravar, this);
}

int WalCheckpointer::aoGravar(void* self, sqlite3* writer, const char* base, int paginas) {
    auto* checkpointer = static_cast<WalCheckpointer*>(self);
    ++checkpointer->commits_;
    if (paginas >= checkpointer->limite_) {
        // Restart, not passive: a reader that stays on an old snapshot (a thread put aside by a
        // busy machine) would keep a passive copy from ever emptying the log. The writer waits
        // for such readers as for a lock, then the next box writes the log from its start.
        std::lock_guard ronda(checkpointer->ronda_);
        sqlite3_wal_checkpoint_v2(writer, base, SQLITE_CHECKPOINT_RESTART, nullptr, nullptr);
    } else if (paginas >= checkpointer->paginas_) {
        {
            std::lock_guard trava(checkpointer->mutex_);
            checkpointer->pendente_ = true;
        }
        checkpointer->sinal_.notify_one();
    }
    return SQLITE_OK;
}

void WalCheckpointer::executar() {
    std::unique_lock trava(mutex_);
    for (;;) {
        sinal_.wait(trava, [this] { return pendente_ || parar_; });
        if (parar_)
            return;
        pendente_ = false;
        trava.unlock();
        // A connection finds the log only once it has read the database.
        sqlite3_exec(db_, "PRAGMA schema_version", nullptr, nullptr, nullptr);
        // Passive: never blocks the writer or a reader; what a reader still needs is copied
        // by a later round.
        int rc = SQLITE_OK;
        {
            std::lock_guard ronda(ronda_);
            rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr,
                                           nullptr);
        }
        if (rc != SQLITE_OK && rc != SQLITE_BUSY)
            qCWarning(lcCheckpoint) << "checkpoint failed:" << sqlite3_errmsg(db_);
        trava.lock();
    }
}

} // namespace korvo::hostdb
