#pragma once

#include <QString>

struct sqlite3;
struct sqlite3_stmt;

namespace korvo::hostdb {

// A prepared statement owned for one use by the stand-in's own C++ code (sequences, host
// packages, the loader). Errors throw DatabaseError with SQLite's message.
class StatementCache;

class SqliteStatement {
public:
    SqliteStatement(sqlite3* db, const char* sql);
    // Borrows the cache's statement for sql when there is a cache and the statement is free.
    SqliteStatement(StatementCache* cache, sqlite3* db, const char* sql);
    SqliteStatement(sqlite3* db, const QString& sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    void bindText(int index, const QString& value);
    void bindInt(int index, qint64 value);
    void bindDouble(int index, double value);
    void bindNull(int index);
    bool stepRow();  // true while a row is there
    void stepDone(); // runs a statement that returns no row
    void reset();
    qint64 columnInt(int index) const;
    double columnDouble(int index) const;
    QString columnText(int index) const;
    bool columnIsNull(int index) const;

    static void exec(sqlite3* db, const char* sql);
    static void exec(sqlite3* db, const QString& sql) { exec(db, sql.toUtf8().constData()); }
    // The connection's last error as the station reports it: a database that stayed locked
    // by another connection past the busy time-out is "Banco de dados ocupado" with SQLite's
    // own text.
    static QString errorMessage(sqlite3* db);
    // How long a connection waits for another one's lock before it gives up.
    static constexpr int kBusyTimeoutMs = 5000;
    // Makes the connection wait for another connection's lock up to kBusyTimeoutMs, trying
    // again every millisecond: several stations take turns at the write lock, each holding it
    // for a box (a few milliseconds), and SQLite's own back-off, which sleeps longer and longer,
    // would leave the lock unused between them.
    static void waitWhenBusy(sqlite3* db);

private:
    [[noreturn]] void fail() const;

    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    StatementCache* cache_ = nullptr; // set while the statement is borrowed
};

} // namespace korvo::hostdb
