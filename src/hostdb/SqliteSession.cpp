#include "hostdb/SqliteSession.h"

#include "hostdb/HostPackages.h"
#include "hostdb/OracleFunctions.h"
#include "hostdb/Sequences.h"
#include "hostdb/SessionState.h"
#include "hostdb/SqliteStatement.h"
#include "platform/TextFormat.h"

#include <QRegularExpression>

#include <sqlite3.h>

#include <mutex>

namespace korvo::hostdb {

void SqliteSession::configureLibrary() {
    static std::once_flag once;
    // Refused, harmlessly, when another part of the process has already started SQLite.
    std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}

void SqliteSession::prepare(sqlite3* db, SessionState* session, Sequences* sequences) {
    sequences->registerFunction();
    OracleFunctions::registerAll(db, session);
    HostPackages::registerAll(db, session);
    registerImplicitConversions(db, session);
    createSessionObjects(db);
}

void SqliteSession::createSessionObjects(sqlite3* db) {
    Sequences::createTable(db);
    SqliteStatement::exec(
        db, "CREATE TABLE IF NOT EXISTS sys__meta (key TEXT PRIMARY KEY, value TEXT)");
    SqliteStatement::exec(db, "CREATE TABLE IF NOT EXISTS dual (dummy VARCHAR2(1))");
    SqliteStatement::exec(db, "INSERT INTO dual SELECT 'X' WHERE NOT EXISTS (SELECT 1 FROM dual)");
    // Oracle's session-temporary list table: every connection sees only its own rows.
    SqliteStatement::exec(db, "CREATE TEMP TABLE IF NOT EXISTS korvo__clausula_in (chave NUMBER, "
                              "numero NUMBER, data DATE, caracter VARCHAR2(4000))");
    SqliteStatement::exec(db, "CREATE INDEX IF NOT EXISTS temp.ix_clausula_in_chave ON "
                              "korvo__clausula_in (chave)");
}

void SqliteSession::registerImplicitConversions(sqlite3* db, SessionState* session) {
    auto toDate = [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) {
            sqlite3_result_value(ctx, argv[0]);
            return;
        }
        const QString text =
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])));
        bool ok = false;
        const double days = TextFormat::parseDateTime(text, &ok);
        if (ok)
            sqlite3_result_double(ctx, days);
        else
            sqlite3_result_error(ctx, "ORA-01861: literal does not match format string", -1);
    };
    auto toNumber = [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) {
            sqlite3_result_value(ctx, argv[0]);
            return;
        }
        const auto* utf8 = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
        if (const std::optional<qint64> whole =
                TextFormat::plainInteger(QByteArrayView(utf8, sqlite3_value_bytes(argv[0])))) {
            sqlite3_result_int64(ctx, *whole);
            return;
        }
        auto* state = static_cast<SessionState*>(sqlite3_user_data(ctx));
        QString text = TextFormat::trim(QString::fromUtf8(utf8));
        if (state->decimalSeparator != QLatin1Char('.'))
            text.replace(state->decimalSeparator, QLatin1Char('.'));
        bool ok = false;
        const double value = text.toDouble(&ok);
        if (!ok) {
            sqlite3_result_error(ctx, "ORA-01722: invalid number", -1);
        } else if (value == static_cast<double>(static_cast<qint64>(value)) && qAbs(value) < 9e15) {
            sqlite3_result_int64(ctx, static_cast<qint64>(value));
        } else {
            sqlite3_result_double(ctx, value);
        }
    };
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function_v2(db, "ora_implicit_date", 1, flags, session, toDate, nullptr, nullptr,
                               nullptr);
    sqlite3_create_function_v2(db, "ora_implicit_number", 1, flags, session, toNumber, nullptr,
                               nullptr, nullptr);
}

OracleRewriter::ColumnType SqliteSession::columnType(const QString& declared) {
    const QString type = declared.toUpper();
    if (type.contains(QLatin1String("DATE")))
        return OracleRewriter::ColumnType::Date;
    if (type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("CLOB")))
        return OracleRewriter::ColumnType::Text;
    if (type.contains(QLatin1String("BLOB")))
        return OracleRewriter::ColumnType::Ambiguous;
    return OracleRewriter::ColumnType::Number;
}

int SqliteSession::declaredLength(const QString& declared) {
    static const QRegularExpression texto(QStringLiteral("CHAR\\w*\\s*\\(\\s*(\\d+)"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = texto.match(declared);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

void SqliteSession::addColumn(OracleRewriter::ColumnTypes& types, const QString& table,
                              const QString& column, const QString& declared) {
    const QString t = table.toLower();
    if (t.startsWith(QLatin1String("sys__")) || !t.contains(QLatin1String("__")))
        return;
    const QString c = column.toLower();
    const OracleRewriter::ColumnType type = columnType(declared);
    types.byTableColumn.insert(t + QLatin1Char('.') + c, type);
    if (const int length = declaredLength(declared); length > 0)
        types.lengthByTableColumn.insert(t + QLatin1Char('.') + c, length);
    auto it = types.byColumn.find(c);
    if (it == types.byColumn.end())
        types.byColumn.insert(c, type);
    else if (*it != type)
        *it = OracleRewriter::ColumnType::Ambiguous; // same name, other types: leave it alone
}

} // namespace korvo::hostdb
