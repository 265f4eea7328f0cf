#pragma once

#include <QByteArray>
#include <QHash>

struct sqlite3;
struct sqlite3_stmt;

namespace korvo::hostdb {

// Prepared statements of the stand-in's own C++ code, kept for the life of the connection so
// that a package called for every box does not parse its statements again each time. The
// owner destroys it before closing the connection.
class StatementCache {
public:
    explicit StatementCache(sqlite3* db) : db_(db) {}
    ~StatementCache();
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    sqlite3* db() const { return db_; }
    // The statement for sql, ready to bind; nullptr when it is still in use further up the
    // call chain (the caller then prepares its own). Throws DatabaseError when it does not
    // prepare.
    sqlite3_stmt* borrow(const char* sql);
    // Resets it and clears its bindings for the next borrower.
    void giveBack(sqlite3_stmt* stmt);

private:
    struct Entry {
        sqlite3_stmt* stmt = nullptr;
        bool emprestado = false;
    };
    sqlite3* db_;
    QHash<QByteArray, Entry> statements_;
};

} // namespace korvo::hostdb
