#pragma once

// src/odbc: the data-access backend over ODBC (unixODBC) for the plant's Oracle (OdbcBackend,
// this header), with its connection string, handles, statements and SQL dialect, and the SQLite
// extension (extension/) that gives an SQLite data source reached through ODBC the embedded
// database's Oracle functions. It includes platform/ and hostdb/ (the rewriter and those
// functions, shared with the embedded database), nothing above.

#include "hostdb/OracleRewriter.h"
#include "odbc/OdbcDialect.h"
#include "odbc/OdbcHandle.h"
#include "odbc/OdbcStatement.h"
#include "platform/db/Backend.h"

#include <QHash>
#include <QLoggingCategory>

#include <memory>

Q_DECLARE_LOGGING_CATEGORY(lcOdbc)

namespace korvo::odbc {

// The data-access backend over an ODBC driver: the plant's Oracle database through Oracle's
// driver, or an SQLite database through Debian's sqliteodbc, which then runs the rewritten
// statements with the embedded database's functions loaded as an extension.
class OdbcBackend : public db::Backend {
public:
    // Connects with an ODBC connection string ("DSN=plant;UID=korvo;PWD=..." or
    // "Driver=...;Database=..."). Every statement commits by itself outside a transaction.
    // Throws DatabaseError with the driver's message; the password never appears in it.
    explicit OdbcBackend(const QString& connectionString);
    ~OdbcBackend() override;

    db::StatementResult execute(const db::ParsedSql& sql, const QList<Variant>& values) override;
    // Autocommit off for the transaction, on again after it. On an SQLite data source an
    // immediate transaction takes the write lock with its first statement.
    void begin(db::TransactionMode mode) override;
    void commit() override;
    void rollback() override;
    QString description() const override;
    int columnLength(const QString& table, const QString& column) override;

    OdbcDialect dialect() const { return dialect_; }
    // The server's product name as the driver reports it ("Oracle", "SQLite").
    const QString& dbmsName() const { return dbmsName_; }

    // The SQLite extension with the Oracle functions and the host's stand-ins: the
    // KORVO_SQLITE_EXTENSION environment variable, else the one this build made.
    static QString sqliteExtensionPath();

private:
    void connect(const QString& connectionString);
    // Adds what an SQLite data source needs and the string lacks; true when it added something.
    bool completeSqliteSettings();
    QString connectionInfo(SQLUSMALLINT item) const;
    void checkExtension();
    void loadColumnTypes();
    int oracleColumnLength(const QString& table, const QString& column);
    OdbcStatement& prepared(const QString& sql);
    void setAutocommit(bool on);
    void endTransaction(SQLSMALLINT completion);
    [[noreturn]] void failConnection(const QString& what) const;

    QString connectionString_; // never logged or shown: it may hold the password
    OdbcHandle environment_;
    OdbcHandle connection_;
    OdbcDialect dialect_ = OdbcDialect::Oracle;
    QString dbmsName_;
    QString dataSource_;
    // Whether prepared statements survive the end of a transaction (SQL_CB_PRESERVE).
    bool statementsSurviveTransactions_ = true;
    std::unique_ptr<hostdb::OracleRewriter> rewriter_;
    QHash<QString, hostdb::RewrittenStatement> rewriteCache_;
    QHash<QString, std::shared_ptr<OdbcStatement>> statementCache_;
};

} // namespace korvo::odbc
