/*
 * Keeps one prepared statement for each SQL text, marked while it is lent out. borrow prepares a
 * text on first use and gives the same statement afterwards; giveBack makes it available again.
 * Entries stay until the destructor finalises them, so the SQL should be fixed texts with bound
 * values.
 */
#include "hostdb/StatementCache.h"

#include "platform/db/DatabaseError.h"

#include <sqlite3.h>

namespace korvo::hostdb {

StatementCache::~StatementCache() {
    for (const Entry& entry : std::as_const(statements_))
        sqlite3_finalize(entry.stmt);
}

sqlite3_stmt* StatementCache::borrow(const char* sql) {
    // Looked up without a copy of the text; stored with one.
    const QByteArray key = QByteArray::fromRawData(sql, qstrlen(sql));
    auto it = statements_.find(key);
    if (it != statements_.end()) {
        // Sharing it would reset the rows and bindings of the outer caller still using it.
        if (it->emprestado)
            return nullptr;
        it->emprestado = true;
        return it->stmt;
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        throw db::DatabaseError(QString::fromUtf8(sqlite3_errmsg(db_)), QString::fromUtf8(sql));
    }
    // The stored key owns its bytes, as the caller's text may not outlive this call.
    statements_.insert(QByteArray(sql), Entry{stmt, true});
    return stmt;
}

void StatementCache::giveBack(sqlite3_stmt* stmt) {
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    // sqlite3_sql gives the text of the first statement only, so borrow must be given a single
    // statement for this lookup to match.
    const char* sql = sqlite3_sql(stmt);
    const QByteArray key = QByteArray::fromRawData(sql, qstrlen(sql));
    auto it = statements_.find(key);
    if (it != statements_.end() && it->stmt == stmt)
        it->emprestado = false;
}

} // namespace korvo::hostdb
