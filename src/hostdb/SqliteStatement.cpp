/*
 * Runs SQL on an SQLite connection and turns each failure it checks for into a DatabaseError. A
 * statement is either prepared here and finalised by the destructor, or borrowed from a
 * StatementCache and handed back by it; cache_ records which. Callers bind values, step through
 * the rows, read columns of the current row, and reset before running again. As in SQLite,
 * parameters count from 1 and columns from 0.
 */
#include "hostdb/SqliteStatement.h"

#include "hostdb/StatementCache.h"
#include "platform/db/DatabaseError.h"

#include <sqlite3.h>

#include <chrono>
#include <thread>

namespace korvo::hostdb {

SqliteStatement::SqliteStatement(sqlite3* db, const char* sql) : db_(db) {
    // A failed prepare leaves stmt_ null, so nothing has to be finalised although the destructor
    // does not run after a throwing constructor.
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
        fail();
}

// The temporary UTF-8 bytes live until the delegated constructor returns, and SQLite keeps its own
// copy of the SQL.
SqliteStatement::SqliteStatement(sqlite3* db, const QString& sql)
    : SqliteStatement(db, sql.toUtf8().constData()) {}

SqliteStatement::SqliteStatement(StatementCache* cache, sqlite3* db, const char* sql) : db_(db) {
    // A prepared statement works only on the connection that made it, so a cache of another
    // connection is passed over. When borrow finds the statement in use it returns null, and the
    // one prepared below belongs to this object.
    if (cache && cache->db() == db)
        stmt_ = cache->borrow(sql);
    if (stmt_) {
        cache_ = cache;
        return;
    }
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
        fail();
}

SqliteStatement::~SqliteStatement() {
    if (cache_)
        cache_->giveBack(stmt_);
    else
        sqlite3_finalize(stmt_);
}

void SqliteStatement::waitWhenBusy(sqlite3* db) {
    // SQLite passes the number of earlier calls for the same lock, so 0 starts a new wait.
    // Returning 0 gives up and the blocked call reports SQLITE_BUSY; 1 tries again. The limit is
    // measured by the clock rather than by counting tries, because a sleep of 1 ms may last
    // longer.
    sqlite3_busy_handler(
        db,
        [](void*, int tries) {
            // One wait for a lock is one run of tries on one thread.
            thread_local std::chrono::steady_clock::time_point inicio;
            const auto agora = std::chrono::steady_clock::now();
            if (tries == 0)
                inicio = agora;
            if (agora - inicio >= std::chrono::milliseconds(kBusyTimeoutMs))
                return 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return 1;
        },
        nullptr);
}

QString SqliteStatement::errorMessage(sqlite3* db) {
    const QString text = QString::fromUtf8(sqlite3_errmsg(db));
    // The low byte is the primary code: SQLITE_BUSY_SNAPSHOT, 517, becomes 5, SQLITE_BUSY.
    const int code = sqlite3_errcode(db) & 0xff;
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
        return QStringLiteral("Banco de dados ocupado: ") + text;
    return text;
}

// Reads the connection's last error, so it must run before another SQLite call on that connection
// replaces it.
void SqliteStatement::fail() const {
    throw db::DatabaseError(errorMessage(db_),
                            stmt_ ? QString::fromUtf8(sqlite3_sql(stmt_)) : QString());
}

void SqliteStatement::bindText(int index, const QString& value) {
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, since utf8 is gone when this method returns.
    sqlite3_bind_text(stmt_, index, utf8.constData(), static_cast<int>(utf8.size()),
                      SQLITE_TRANSIENT);
}

void SqliteStatement::bindInt(int index, qint64 value) {
    sqlite3_bind_int64(stmt_, index, value);
}

void SqliteStatement::bindDouble(int index, double value) {
    sqlite3_bind_double(stmt_, index, value);
}

void SqliteStatement::bindNull(int index) {
    sqlite3_bind_null(stmt_, index);
}

// Once this has returned false, another call would start the statement over.
bool SqliteStatement::stepRow() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    fail();
}

void SqliteStatement::stepDone() {
    while (stepRow()) {
    }
}

// Bindings survive a reset, so only the values that change need binding again.
void SqliteStatement::reset() {
    sqlite3_reset(stmt_);
}

qint64 SqliteStatement::columnInt(int index) const {
    return sqlite3_column_int64(stmt_, index);
}

double SqliteStatement::columnDouble(int index) const {
    return sqlite3_column_double(stmt_, index);
}

QString SqliteStatement::columnText(int index) const {
    // SQLite owns this text and may free it at the next step or reset, hence the copy. NULL gives
    // a null QString.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
    return text ? QString::fromUtf8(text) : QString();
}

bool SqliteStatement::columnIsNull(int index) const {
    return sqlite3_column_type(stmt_, index) == SQLITE_NULL;
}

// The text may hold several statements; they run in order up to the first that fails, and the
// earlier ones are not undone here.
void SqliteStatement::exec(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw db::DatabaseError(errorMessage(db), QString::fromUtf8(sql));
}

} // namespace korvo::hostdb
