#include "odbc/OdbcBackend.h"

#include "hostdb/HostPackages.h"
#include "hostdb/SqliteSession.h"
#include "odbc/OdbcConnectionString.h"
#include "platform/db/DatabaseError.h"

#include <sqlext.h>

Q_LOGGING_CATEGORY(lcOdbc, "korvo.odbc", QtWarningMsg)

namespace korvo::odbc {

using db::DatabaseError;

namespace {

constexpr qsizetype kStatementCacheSize = 256;

} // namespace

OdbcBackend::OdbcBackend(const QString& connectionString)
    : connectionString_(connectionString), environment_(SQL_HANDLE_ENV, SQL_NULL_HANDLE) {
    SQLSetEnvAttr(environment_.get(), SQL_ATTR_ODBC_VERSION,
                  reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    connect(connectionString_);
    dbmsName_ = connectionInfo(SQL_DBMS_NAME);
    if (dbmsName_.contains(QLatin1String("SQLite"), Qt::CaseInsensitive)) {
        dialect_ = OdbcDialect::Sqlite;
        if (completeSqliteSettings())
            connect(connectionString_);
        const QStringList& names = hostdb::HostPackages::names();
        rewriter_ =
            std::make_unique<hostdb::OracleRewriter>(QSet<QString>(names.begin(), names.end()));
        checkExtension();
        loadColumnTypes();
    }
    SQLUSMALLINT behaviour = SQL_CB_PRESERVE;
    if (SQL_SUCCEEDED(SQLGetInfo(connection_.get(), SQL_CURSOR_COMMIT_BEHAVIOR, &behaviour,
                                 sizeof(behaviour), nullptr)))
        statementsSurviveTransactions_ = behaviour == SQL_CB_PRESERVE;
    dataSource_ = connectionInfo(SQL_DATA_SOURCE_NAME);
    // Without a data source name: the database the string names (SQLite's file, Oracle's DBQ).
    for (const char* key : {"Database", "DBQ"}) {
        if (dataSource_.isEmpty())
            dataSource_ = OdbcConnectionString::value(connectionString_, QLatin1String(key));
    }
    qCInfo(lcOdbc).noquote() << "connected:" << description();
}

OdbcBackend::~OdbcBackend() {
    // Statements go before their connection.
    statementCache_.clear();
}

bool OdbcBackend::completeSqliteSettings() {
    const QString before = connectionString_;
    // The Oracle functions live in an extension that the driver loads as it connects.
    if (OdbcConnectionString::value(connectionString_, QStringLiteral("LoadExt")).isEmpty())
        connectionString_ = OdbcConnectionString::with(connectionString_, QStringLiteral("LoadExt"),
                                                       sqliteExtensionPath());
    // Another station's transaction is waited for as long as on the embedded database.
    if (OdbcConnectionString::value(connectionString_, QStringLiteral("Timeout")).isEmpty())
        connectionString_ = OdbcConnectionString::with(connectionString_, QStringLiteral("Timeout"),
                                                       QStringLiteral("5000"));
    // A committed box survives a power cut, as on the embedded database.
    if (OdbcConnectionString::value(connectionString_, QStringLiteral("SyncPragma")).isEmpty())
        connectionString_ = OdbcConnectionString::with(
            connectionString_, QStringLiteral("SyncPragma"), QStringLiteral("FULL"));
    return connectionString_ != before;
}

QString OdbcBackend::sqliteExtensionPath() {
    const QString fromEnv = qEnvironmentVariable("KORVO_SQLITE_EXTENSION");
    return fromEnv.isEmpty() ? QStringLiteral(KORVO_SQLITE_EXTENSION_PATH) : fromEnv;
}

void OdbcBackend::connect(const QString& connectionString) {
    connection_ = OdbcHandle(SQL_HANDLE_DBC, environment_.get());
    SQLSetConnectAttr(connection_.get(), SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(30),
                      0);
    // Narrow and UTF-8: Debian's SQLite driver has no wide functions, and a database path may
    // hold any character.
    QByteArray text = connectionString.toUtf8();
    const SQLRETURN rc =
        SQLDriverConnect(connection_.get(), nullptr, reinterpret_cast<SQLCHAR*>(text.data()),
                         SQLSMALLINT(text.size()), nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc))
        failConnection(QStringLiteral("Cannot connect to %1")
                           .arg(OdbcConnectionString::masked(connectionString)));
    // Each statement is its own transaction, as the station expects of the host's connection.
    setAutocommit(true);
}

void OdbcBackend::setAutocommit(bool on) {
    const auto value = on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF;
    if (!SQL_SUCCEEDED(SQLSetConnectAttr(connection_.get(), SQL_ATTR_AUTOCOMMIT,
                                         reinterpret_cast<SQLPOINTER>(value), 0)))
        failConnection(on ? QStringLiteral("Cannot turn on autocommit")
                          : QStringLiteral("Cannot turn off autocommit"));
}

void OdbcBackend::begin(db::TransactionMode mode) {
    setAutocommit(false);
    if (dialect_ != OdbcDialect::Sqlite || mode != db::TransactionMode::Immediate)
        return;
    // The driver begins a deferred transaction at the first statement; a write that changes
    // nothing takes SQLite's write lock with it (waiting for another connection's, up to the
    // data source's Timeout).
    try {
        db::StatementResult ignored;
        prepared(QStringLiteral("UPDATE sys__meta SET value = value WHERE 0")).run({}, {}, ignored);
    } catch (...) {
        endTransaction(SQL_ROLLBACK);
        throw;
    }
}

void OdbcBackend::endTransaction(SQLSMALLINT completion) {
    const bool ok = SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, connection_.get(), completion));
    const QString diagnostics = ok ? QString() : connection_.diagnostics();
    if (!ok && completion == SQL_COMMIT)
        SQLEndTran(SQL_HANDLE_DBC, connection_.get(), SQL_ROLLBACK);
    if (!statementsSurviveTransactions_)
        statementCache_.clear();
    setAutocommit(true);
    if (!ok)
        failConnection((completion == SQL_COMMIT ? QStringLiteral("Commit failed")
                                                 : QStringLiteral("Rollback failed")) +
                       QLatin1String(": ") + diagnostics);
    if (completion == SQL_ROLLBACK && dialect_ == OdbcDialect::Sqlite) {
        // Sequence blocks reserved inside the undone transaction are written back.
        db::StatementResult ignored;
        prepared(QStringLiteral("SELECT korvo__restore_sequences()")).run({}, {}, ignored);
    }
}

void OdbcBackend::commit() {
    endTransaction(SQL_COMMIT);
}

void OdbcBackend::rollback() {
    endTransaction(SQL_ROLLBACK);
}

void OdbcBackend::failConnection(const QString& what) const {
    QString diagnostics = connection_.get() ? connection_.diagnostics() : QString();
    if (diagnostics.isEmpty())
        diagnostics = environment_.diagnostics();
    // The password's text may also stand elsewhere in the string, or in the driver's echo.
    const QString cause = OdbcConnectionString::withoutPassword(what, connectionString_);
    if (diagnostics.isEmpty())
        throw DatabaseError(cause);
    throw DatabaseError(cause + QLatin1String(": ") +
                        OdbcConnectionString::withoutPassword(diagnostics, connectionString_));
}

QString OdbcBackend::connectionInfo(SQLUSMALLINT item) const {
    SQLWCHAR buffer[256] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetInfoW(connection_.get(), item, buffer, sizeof(buffer), &length)))
        return {};
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer),
                              qMin<qsizetype>(length / 2, 255));
}

QString OdbcBackend::description() const {
    QString where = dataSource_.isEmpty() ? QStringLiteral("ODBC data source") : dataSource_;
    return QStringLiteral("%1 over ODBC (%2)").arg(dbmsName_, where);
}

void OdbcBackend::checkExtension() {
    // The driver goes on without an extension it could not load; the station cannot.
    try {
        OdbcStatement probe(connection_.get(), QStringLiteral("SELECT korvo__extension_session()"),
                            dialect_);
        db::StatementResult result;
        probe.run({}, {}, result);
    } catch (const DatabaseError& e) {
        throw DatabaseError(
            QStringLiteral("The ODBC driver did not load the SQLite extension %1 (LoadExt): %2")
                .arg(OdbcConnectionString::value(connectionString_, QStringLiteral("LoadExt")),
                     e.message()));
    }
}

// The declared length of a text column: the SQLite data source's own schema, Oracle's through
// the driver's catalog; when Oracle's driver does not say, the plant's lengths of the columns
// the station cuts its texts to.
int OdbcBackend::columnLength(const QString& table, const QString& column) {
    if (dialect_ == OdbcDialect::Sqlite) {
        const QString key =
            hostdb::OracleRewriter::physicalName(table.split(QLatin1Char('.'))).toLower() +
            QLatin1Char('.') + column.toLower();
        return rewriter_->columnTypes().lengthByTableColumn.value(key, 0);
    }
    if (const int length = oracleColumnLength(table, column); length > 0)
        return length;
    static const QHash<QString, int> plant{
        {QStringLiteral("korvo_pcp.producao_automatica.string_plc"), 100},
        {QStringLiteral("korvo_pcp.producao_automatica.mensagem_erro"), 500}};
    return plant.value((table + QLatin1Char('.') + column).toLower(), 0);
}

int OdbcBackend::oracleColumnLength(const QString& table, const QString& column) {
    try {
        OdbcHandle statement(SQL_HANDLE_STMT, connection_.get());
        QByteArray schema = table.section(QLatin1Char('.'), 0, 0).toUpper().toUtf8();
        QByteArray name = table.section(QLatin1Char('.'), 1).toUpper().toUtf8();
        QByteArray col = column.toUpper().toUtf8();
        if (!SQL_SUCCEEDED(
                SQLColumns(statement.get(), nullptr, 0, reinterpret_cast<SQLCHAR*>(schema.data()),
                           SQLSMALLINT(schema.size()), reinterpret_cast<SQLCHAR*>(name.data()),
                           SQLSMALLINT(name.size()), reinterpret_cast<SQLCHAR*>(col.data()),
                           SQLSMALLINT(col.size()))) ||
            !SQL_SUCCEEDED(SQLFetch(statement.get())))
            return 0;
        SQLINTEGER size = 0;
        SQLLEN indicator = 0;
        // Column 7 of the catalog's answer is COLUMN_SIZE.
        if (!SQL_SUCCEEDED(
                SQLGetData(statement.get(), 7, SQL_C_SLONG, &size, sizeof(size), &indicator)) ||
            indicator == SQL_NULL_DATA)
            return 0;
        return static_cast<int>(size);
    } catch (const DatabaseError& e) {
        qCInfo(lcOdbc) << "column length not known:" << e.message();
        return 0;
    }
}

void OdbcBackend::loadColumnTypes() {
    // The rewriter converts a parameter the way Oracle would for the column it meets.
    OdbcStatement columns(
        connection_.get(),
        QStringLiteral("SELECT m.name, p.name, p.type FROM (SELECT name FROM sqlite_master WHERE "
                       "type = 'table' UNION ALL SELECT name FROM sqlite_temp_master WHERE type = "
                       "'table') m, pragma_table_info(m.name) p"),
        dialect_);
    db::StatementResult result;
    columns.run({}, {}, result);
    hostdb::OracleRewriter::ColumnTypes types;
    for (const QList<Variant>& row : std::as_const(result.rows))
        hostdb::SqliteSession::addColumn(types, row[0].toText(), row[1].toText(), row[2].toText());
    rewriter_->setColumnTypes(std::move(types));
    rewriteCache_.clear();
}

OdbcStatement& OdbcBackend::prepared(const QString& sql) {
    auto it = statementCache_.constFind(sql);
    if (it != statementCache_.constEnd())
        return **it;
    auto statement = std::make_shared<OdbcStatement>(connection_.get(), sql, dialect_);
    if (statementCache_.size() >= kStatementCacheSize)
        statementCache_.clear();
    statementCache_.insert(sql, statement);
    return *statement;
}

db::StatementResult OdbcBackend::execute(const db::ParsedSql& sql, const QList<Variant>& values) {
    db::StatementResult result;
    if (dialect_ == OdbcDialect::Oracle) {
        prepared(sql.text).run(values, sql.quotedIds, result);
        return result;
    }
    auto it = rewriteCache_.find(sql.text);
    if (it == rewriteCache_.end())
        it = rewriteCache_.insert(sql.text, rewriter_->rewrite(sql.text));
    const hostdb::RewrittenStatement statement = *it;
    for (const hostdb::RewrittenStep& step : statement.steps) {
        const QList<Variant> slice = values.mid(step.firstParam, step.paramCount);
        prepared(step.sql).run(slice, sql.quotedIds, result);
    }
    return result;
}

} // namespace korvo::odbc
