#pragma once

#include "odbc/OdbcDialect.h"
#include "odbc/OdbcHandle.h"
#include "platform/db/Backend.h"

#include <QSet>

namespace korvo::odbc {

// One prepared statement on the connection, run as often as needed with new values. Its result
// is fetched whole and the cursor closed before run() returns.
class OdbcStatement {
public:
    // Prepares sql (positional '?' markers). Throws DatabaseError with the driver's message.
    OdbcStatement(SQLHANDLE connection, const QString& sql, OdbcDialect dialect);

    // Binds values (one per marker), executes, and adds the rows or the affected count to
    // result. quotedIds: identifiers the statement quoted, whose case is kept.
    void run(const QList<Variant>& values, const QSet<QString>& quotedIds,
             db::StatementResult& result);

    const QString& sql() const { return sql_; }

private:
    struct Parameter;
    void bind(int index, const Variant& value, Parameter& p);
    QString columnName(SQLUSMALLINT column, SQLSMALLINT* type);
    void describe(const QSet<QString>& quotedIds, db::StatementResult& result,
                  QList<bool>& kindKnown);
    void fetch(db::StatementResult& result, QList<bool>& kindKnown);
    Variant readColumn(int column, db::ColumnKind kind, bool* isNull);
    QString readText(int column, bool* isNull);
    [[noreturn]] void fail() const;

    OdbcHandle stmt_;
    QString sql_;
    OdbcDialect dialect_;
    SQLSMALLINT columnCount_ = 0;
};

} // namespace korvo::odbc
