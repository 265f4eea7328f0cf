#pragma once

#include "platform/Variant.h"
#include "platform/db/ParsedSql.h"

#include <QList>
#include <QString>

namespace korvo::db {

enum class ColumnKind { Numeric, DateTime, Text, Other };

struct ColumnInfo {
    QString name; // as the database returns it
    ColumnKind kind = ColumnKind::Other;
};

struct StatementResult {
    QList<ColumnInfo> columns;  // empty for a statement that returns no rows
    QList<QList<Variant>> rows; // every row, fetched before the connection is released
    qint64 rowsAffected = 0;
};

// One database engine behind the shared connection. Calls arrive one at a time (the
// connection serialises them); every statement commits by itself.
class Backend {
public:
    virtual ~Backend() = default;
    // values are positional, one per '?' of sql.text; Unassigned never reaches here.
    virtual StatementResult execute(const ParsedSql& sql, const QList<Variant>& values) = 0;
    // What it is connected to, for logs and messages; never carries a password.
    virtual QString description() const = 0;
    // The declared length of a text column ("schema.table", "column"), in bytes of the plant's
    // single-byte character set; 0 when unknown or unbounded.
    virtual int columnLength(const QString& table, const QString& column);
};

} // namespace korvo::db
