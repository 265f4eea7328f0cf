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

// How a transaction takes the database: Deferred waits for its first write; Immediate takes
// the write lock at once, so that what it reads cannot change before it writes (a database
// that locks rows, like Oracle, locks them with SELECT ... FOR UPDATE instead).
enum class TransactionMode { Deferred, Immediate };

// One database engine behind the shared connection. Calls arrive one at a time (the
// connection serialises them); a statement commits by itself unless a transaction is open.
class Backend {
public:
    virtual ~Backend() = default;
    // values are positional, one per '?' of sql.text; Unassigned never reaches here.
    virtual StatementResult execute(const ParsedSql& sql, const QList<Variant>& values) = 0;
    // The statements between begin and commit form one transaction; rollback undoes them.
    // Each throws DatabaseError; after a failed commit the backend is back in autocommit with
    // the transaction undone. A backend without transactions (a test's recorder) throws at begin.
    virtual void begin(TransactionMode mode);
    virtual void commit();
    virtual void rollback();
    // What it is connected to, for logs and messages; never carries a password.
    virtual QString description() const = 0;
    // The declared length of a text column ("schema.table", "column"), in bytes of the plant's
    // single-byte character set; 0 when unknown or unbounded.
    virtual int columnLength(const QString& table, const QString& column);
};

} // namespace korvo::db
