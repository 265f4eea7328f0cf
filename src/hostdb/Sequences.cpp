#include "hostdb/Sequences.h"

#include "hostdb/SqliteStatement.h"
#include "platform/db/DatabaseError.h"

#include <sqlite3.h>

#include <algorithm>

namespace korvo::hostdb {

Sequences::Sequences(sqlite3* db) : db_(db) {}

Sequences::~Sequences() {
    sqlite3_close(own_);
}

void Sequences::createTable(sqlite3* db) {
    SqliteStatement::exec(db, "CREATE TABLE IF NOT EXISTS sys__sequence (name TEXT PRIMARY KEY, "
                              "next_value INTEGER NOT NULL, increment INTEGER NOT NULL)");
}

void Sequences::create(sqlite3* db, const QString& name, qint64 start, qint64 increment) {
    SqliteStatement st(db,
                       "INSERT INTO sys__sequence (name, next_value, increment) VALUES (?, ?, ?)");
    st.bindText(1, name.toLower());
    st.bindInt(2, start);
    st.bindInt(3, increment);
    st.stepDone();
}

bool Sequences::inWriteTransaction() const {
    return sqlite3_txn_state(db_, "main") == SQLITE_TXN_WRITE;
}

// Inside a write transaction the value goes with it; otherwise a connection of its own commits
// it at once. A database without a file (in memory) has no second connection.
sqlite3* Sequences::drawingConnection() {
    if (inWriteTransaction())
        return db_;
    if (!own_) {
        const char* file = sqlite3_db_filename(db_, "main");
        if (!file || !*file)
            return db_;
        if (sqlite3_open_v2(file, &own_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
            SQLITE_OK) {
            sqlite3_close(own_);
            own_ = nullptr;
            return db_;
        }
        sqlite3_extended_result_codes(own_, 1);
        SqliteStatement::waitWhenBusy(own_);
        sqlite3_exec(own_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    }
    return own_;
}

qint64 Sequences::next(const QString& name) {
    restoreReservations();
    const QString key = name.toLower();
    sqlite3* connection = drawingConnection();
    const bool separate = connection != db_;
    if (separate)
        SqliteStatement::exec(connection, "BEGIN IMMEDIATE");
    try {
        // Never below what this connection drew before, whatever the table says. Written and
        // read back under the same write lock (RETURNING would build a table for each draw).
        SqliteStatement draw(cache_, connection,
                             "UPDATE sys__sequence SET next_value = MAX(next_value, ?) + increment "
                             "WHERE name = ?");
        draw.bindInt(1, drawnTo_.value(key));
        draw.bindText(2, key);
        draw.stepDone();
        if (sqlite3_changes(connection) == 0) {
            throw db::DatabaseError(
                QStringLiteral("ORA-02289: sequence %1 does not exist").arg(key.toUpper()));
        }
        SqliteStatement drawn(cache_, connection,
                              "SELECT next_value - increment, next_value FROM sys__sequence "
                              "WHERE name = ?");
        drawn.bindText(1, key);
        drawn.stepRow();
        const qint64 value = drawn.columnInt(0);
        const qint64 position = drawn.columnInt(1);
        if (separate)
            SqliteStatement::exec(connection, "COMMIT");
        else
            drawnInTransaction_.insert(key);
        drawnTo_.insert(key, position);
        return value;
    } catch (...) {
        if (separate)
            sqlite3_exec(connection, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void Sequences::restoreReservations() {
    if (toRestore_.isEmpty())
        return;
    sqlite3* connection = drawingConnection();
    const bool separate = connection != db_;
    if (separate)
        SqliteStatement::exec(connection, "BEGIN IMMEDIATE");
    try {
        SqliteStatement write(connection, "UPDATE sys__sequence SET next_value = "
                                          "MAX(next_value, ?) WHERE name = ?");
        for (const QString& key : std::as_const(toRestore_)) {
            write.bindInt(1, drawnTo_.value(key));
            write.bindText(2, key);
            write.stepDone();
            write.reset();
            if (!separate)
                drawnInTransaction_.insert(key);
        }
        if (separate)
            SqliteStatement::exec(connection, "COMMIT");
    } catch (...) {
        if (separate)
            sqlite3_exec(connection, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    toRestore_.clear();
}

void Sequences::committed(Sequences* self) {
    self->drawnInTransaction_.clear();
}

// The positions written by the undone transaction are gone from the table: they are written
// again at the next draw (or by the owner right after its rollback).
void Sequences::rolledBack(Sequences* self) {
    for (const QString& key : std::as_const(self->drawnInTransaction_))
        self->toRestore_.insert(key);
    self->drawnInTransaction_.clear();
}

void Sequences::registerFunction() {
    auto fn = [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        auto* self = static_cast<Sequences*>(sqlite3_user_data(ctx));
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
        try {
            sqlite3_result_int64(ctx, self->next(QString::fromUtf8(text ? text : "")));
        } catch (const db::DatabaseError& e) {
            sqlite3_result_error(ctx, e.message().toUtf8().constData(), -1);
        }
    };
    sqlite3_create_function_v2(db_, "nextval", 1, SQLITE_UTF8, this, fn, nullptr, nullptr, nullptr);
    // For a connection whose rollbacks another layer issues (the ODBC driver's).
    auto restore = [](sqlite3_context* ctx, int, sqlite3_value**) {
        try {
            static_cast<Sequences*>(sqlite3_user_data(ctx))->restoreReservations();
            sqlite3_result_null(ctx);
        } catch (const db::DatabaseError& e) {
            sqlite3_result_error(ctx, e.message().toUtf8().constData(), -1);
        }
    };
    sqlite3_create_function_v2(db_, "korvo__restore_sequences", 0, SQLITE_UTF8, this, restore,
                               nullptr, nullptr, nullptr);
    sqlite3_commit_hook(
        db_,
        [](void* self) {
            committed(static_cast<Sequences*>(self));
            return 0;
        },
        this);
    sqlite3_rollback_hook(
        db_, [](void* self) { rolledBack(static_cast<Sequences*>(self)); }, this);
}

} // namespace korvo::hostdb
