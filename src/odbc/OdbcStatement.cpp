#include "odbc/OdbcStatement.h"

#include "platform/OleDate.h"
#include "platform/TextFormat.h"
#include "platform/db/DatabaseError.h"

#include <sqlext.h>

#include <QDateTime>

#include <vector>

namespace korvo::odbc {

using db::ColumnKind;
using db::DatabaseError;

struct OdbcStatement::Parameter {
    qint64 integer = 0;
    double number = 0;
    SQL_TIMESTAMP_STRUCT timestamp{};
    QByteArray data; // UTF-16 text or bytes
    SQLLEN indicator = 0;
};

namespace {

ColumnKind kindOfSqlType(SQLSMALLINT type) {
    switch (type) {
    case SQL_DECIMAL:
    case SQL_NUMERIC:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_BIGINT:
    case SQL_TINYINT:
    case SQL_BIT:
        return ColumnKind::Numeric;
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIMESTAMP:
    case SQL_TYPE_TIME:
    case SQL_DATE:
    case SQL_TIMESTAMP:
    case SQL_TIME:
        return ColumnKind::DateTime;
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_LONGVARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR:
        return ColumnKind::Text;
    default:
        return ColumnKind::Other;
    }
}

// The same reading of a declared SQLite type as the embedded database's.
ColumnKind kindOfDeclaredType(const QString& declared) {
    const QString type = declared.toUpper();
    if (type.contains(QLatin1String("DATE")) || type.contains(QLatin1String("TIME")))
        return ColumnKind::DateTime;
    if (type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("CLOB")) ||
        type.contains(QLatin1String("TEXT")))
        return ColumnKind::Text;
    if (type.contains(QLatin1String("BLOB")) || type.contains(QLatin1String("RAW")))
        return ColumnKind::Other;
    return ColumnKind::Numeric;
}

QString fromWide(const SQLWCHAR* text, qsizetype chars) {
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(text), chars);
}

double parseNumber(const QString& text, bool* ok) {
    return text.trimmed().toDouble(ok); // the driver's text of a number uses '.'
}

} // namespace

OdbcStatement::OdbcStatement(SQLHANDLE connection, const QString& sql, OdbcDialect dialect)
    : stmt_(SQL_HANDLE_STMT, connection), sql_(sql), dialect_(dialect) {
    // Debian's SQLite driver has only the narrow functions, and the driver manager would squeeze
    // wide text into Latin-1 on the way: it gets UTF-8 directly.
    SQLRETURN rc;
    if (dialect_ == OdbcDialect::Sqlite) {
        QByteArray utf8 = sql.toUtf8();
        rc = SQLPrepare(stmt_.get(), reinterpret_cast<SQLCHAR*>(utf8.data()),
                        SQLINTEGER(utf8.size()));
    } else {
        rc = SQLPrepareW(stmt_.get(),
                         const_cast<SQLWCHAR*>(reinterpret_cast<const SQLWCHAR*>(sql.utf16())),
                         SQL_NTS);
    }
    if (!SQL_SUCCEEDED(rc))
        fail();
    if (!SQL_SUCCEEDED(SQLNumResultCols(stmt_.get(), &columnCount_)))
        fail();
}

void OdbcStatement::fail() const {
    QString message = stmt_.diagnostics(dialect_ == OdbcDialect::Sqlite);
    if (message.isEmpty())
        message = QStringLiteral("The ODBC driver reported an error without a message");
    // SQLite's driver gives up on another connection's lock after its Timeout, with SQLite's
    // text; the station says so as the embedded database does.
    if (dialect_ == OdbcDialect::Sqlite &&
        (message.contains(QLatin1String("database is locked")) ||
         message.contains(QLatin1String("database table is locked"))))
        message.prepend(QStringLiteral("Banco de dados ocupado: "));
    throw DatabaseError(message, sql_);
}

void OdbcStatement::bind(int index, const Variant& value, Parameter& p) {
    SQLSMALLINT cType = SQL_C_CHAR;
    SQLSMALLINT sqlType = SQL_VARCHAR;
    SQLULEN size = 1;
    SQLSMALLINT digits = 0;
    SQLPOINTER buffer = nullptr;
    SQLLEN bufferLength = 0;
    switch (value.kind()) {
    case Variant::Kind::Unassigned:
    case Variant::Kind::Null:
        p.indicator = SQL_NULL_DATA;
        break;
    case Variant::Kind::SmallInt:
    case Variant::Kind::Integer:
    case Variant::Kind::Int64:
    case Variant::Kind::Boolean:
        p.integer = value.toInt64();
        cType = SQL_C_SBIGINT;
        sqlType = SQL_BIGINT;
        size = 19;
        buffer = &p.integer;
        break;
    case Variant::Kind::DateTime:
        if (dialect_ == OdbcDialect::Oracle) {
            // Oracle wants a DATE; the embedded schema stores day numbers.
            const QDateTime dt = OleDate::toDateTime(value.toDouble());
            p.timestamp.year = SQLSMALLINT(dt.date().year());
            p.timestamp.month = SQLUSMALLINT(dt.date().month());
            p.timestamp.day = SQLUSMALLINT(dt.date().day());
            p.timestamp.hour = SQLUSMALLINT(dt.time().hour());
            p.timestamp.minute = SQLUSMALLINT(dt.time().minute());
            p.timestamp.second = SQLUSMALLINT(dt.time().second());
            cType = SQL_C_TYPE_TIMESTAMP;
            sqlType = SQL_TYPE_TIMESTAMP;
            size = 19;
            buffer = &p.timestamp;
            break;
        }
        [[fallthrough]];
    case Variant::Kind::Double:
    case Variant::Kind::Currency:
        p.number = value.toDouble();
        cType = SQL_C_DOUBLE;
        sqlType = SQL_DOUBLE;
        size = 15;
        buffer = &p.number;
        break;
    case Variant::Kind::Text: {
        const QString text = value.toText();
        if (text.isEmpty()) { // Oracle stores an empty string as Null
            p.indicator = SQL_NULL_DATA;
            break;
        }
        p.data = QByteArray(reinterpret_cast<const char*>(text.utf16()),
                            text.size() * qsizetype(sizeof(char16_t)));
        p.indicator = p.data.size();
        cType = SQL_C_WCHAR;
        sqlType = SQL_WVARCHAR;
        size = SQLULEN(text.size());
        buffer = p.data.data();
        bufferLength = p.data.size();
        break;
    }
    case Variant::Kind::Bytes:
        p.data = value.toBytes();
        p.indicator = p.data.size();
        cType = SQL_C_BINARY;
        sqlType = SQL_VARBINARY;
        size = SQLULEN(qMax<qsizetype>(1, p.data.size()));
        buffer = p.data.data();
        bufferLength = p.data.size();
        break;
    }
    if (buffer && cType != SQL_C_WCHAR && cType != SQL_C_BINARY)
        p.indicator = 0;
    const SQLRETURN rc =
        SQLBindParameter(stmt_.get(), SQLUSMALLINT(index), SQL_PARAM_INPUT, cType, sqlType, size,
                         digits, buffer, bufferLength, &p.indicator);
    if (!SQL_SUCCEEDED(rc))
        fail();
}

void OdbcStatement::run(const QList<Variant>& values, const QSet<QString>& quotedIds,
                        db::StatementResult& result) {
    struct Close {
        SQLHANDLE s;
        ~Close() {
            SQLFreeStmt(s, SQL_CLOSE);
            SQLFreeStmt(s, SQL_RESET_PARAMS);
        }
    } close{stmt_.get()};
    std::vector<Parameter> parameters(size_t(values.size()));
    for (qsizetype i = 0; i < values.size(); ++i)
        bind(int(i + 1), values.at(i), parameters[size_t(i)]);
    const SQLRETURN rc = SQLExecute(stmt_.get());
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA)
        fail();
    if (columnCount_ > 0) {
        QList<bool> kindKnown;
        describe(quotedIds, result, kindKnown);
        fetch(result, kindKnown);
        return;
    }
    SQLLEN count = 0;
    if (rc != SQL_NO_DATA && SQL_SUCCEEDED(SQLRowCount(stmt_.get(), &count)) && count > 0)
        result.rowsAffected += count;
}

QString OdbcStatement::columnName(SQLUSMALLINT column, SQLSMALLINT* type) {
    SQLSMALLINT nameLength = 0;
    SQLULEN size = 0;
    SQLSMALLINT digits = 0;
    SQLSMALLINT nullable = 0;
    if (dialect_ == OdbcDialect::Sqlite) {
        SQLCHAR name[512] = {};
        if (!SQL_SUCCEEDED(SQLDescribeCol(stmt_.get(), column, name, SQLSMALLINT(sizeof(name)),
                                          &nameLength, type, &size, &digits, &nullable)))
            fail();
        return QString::fromUtf8(reinterpret_cast<const char*>(name));
    }
    SQLWCHAR name[256] = {};
    if (!SQL_SUCCEEDED(SQLDescribeColW(stmt_.get(), column, name, SQLSMALLINT(std::size(name)),
                                       &nameLength, type, &size, &digits, &nullable)))
        fail();
    return fromWide(name, qMin<qsizetype>(nameLength, 255));
}

void OdbcStatement::describe(const QSet<QString>& quotedIds, db::StatementResult& result,
                             QList<bool>& kindKnown) {
    result.columns.clear();
    result.rows.clear();
    kindKnown = QList<bool>(columnCount_, true);
    for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(columnCount_); ++c) {
        SQLSMALLINT type = 0;
        db::ColumnInfo info{columnName(c, &type), ColumnKind::Other};
        info.kind = kindOfSqlType(type);
        if (dialect_ == OdbcDialect::Sqlite) {
            // Oracle upper-cases every name that the statement did not quote.
            if (!quotedIds.contains(info.name))
                info.name = info.name.toUpper();
            SQLCHAR declared[128] = {};
            SQLSMALLINT declaredLength = 0;
            SQLColAttribute(stmt_.get(), c, SQL_DESC_TYPE_NAME, declared,
                            SQLSMALLINT(sizeof(declared)), &declaredLength, nullptr);
            const QString declaredType = QString::fromUtf8(reinterpret_cast<const char*>(declared));
            // The driver names a column without a declared type after its first value's type.
            if (declaredType.isEmpty())
                kindKnown[c - 1] = false;
            else
                info.kind = kindOfDeclaredType(declaredType);
        }
        result.columns.append(info);
    }
}

QString OdbcStatement::readText(int column, bool* isNull) {
    QString text;
    SQLWCHAR chunk[1024];
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN rc = SQLGetData(stmt_.get(), SQLUSMALLINT(column), SQL_C_WCHAR, chunk,
                                        sizeof(chunk), &indicator);
        if (rc == SQL_NO_DATA)
            break;
        if (!SQL_SUCCEEDED(rc))
            fail();
        if (indicator == SQL_NULL_DATA) {
            *isNull = true;
            return {};
        }
        const qsizetype room = qsizetype(std::size(chunk)) - 1;
        const qsizetype chars =
            indicator == SQL_NO_TOTAL || indicator / 2 > room ? room : qsizetype(indicator / 2);
        text += fromWide(chunk, chars);
        if (rc == SQL_SUCCESS)
            break;
    }
    *isNull = false;
    return text;
}

Variant OdbcStatement::readColumn(int column, ColumnKind kind, bool* isNull) {
    *isNull = false;
    if (dialect_ == OdbcDialect::Oracle && kind == ColumnKind::Numeric) {
        double number = 0;
        SQLLEN indicator = 0;
        if (!SQL_SUCCEEDED(SQLGetData(stmt_.get(), SQLUSMALLINT(column), SQL_C_DOUBLE, &number,
                                      sizeof(number), &indicator)))
            fail();
        *isNull = indicator == SQL_NULL_DATA;
        return *isNull ? Variant::null() : Variant(number);
    }
    if (dialect_ == OdbcDialect::Oracle && kind == ColumnKind::DateTime) {
        SQL_TIMESTAMP_STRUCT ts{};
        SQLLEN indicator = 0;
        if (!SQL_SUCCEEDED(SQLGetData(stmt_.get(), SQLUSMALLINT(column), SQL_C_TYPE_TIMESTAMP, &ts,
                                      sizeof(ts), &indicator)))
            fail();
        *isNull = indicator == SQL_NULL_DATA;
        if (*isNull)
            return Variant::null();
        const QDateTime dt(QDate(ts.year, ts.month, ts.day),
                           QTime(ts.hour, ts.minute, ts.second, int(ts.fraction / 1000000)));
        return Variant::dateTime(OleDate::fromDateTime(dt));
    }
    const QString text = readText(column, isNull);
    // Oracle has no empty string: it is Null.
    if (*isNull || text.isEmpty()) {
        *isNull = true;
        return Variant::null();
    }
    bool ok = false;
    switch (kind) {
    case ColumnKind::Numeric: {
        const double number = parseNumber(text, &ok);
        return ok ? Variant(number) : Variant(text);
    }
    case ColumnKind::DateTime: {
        const double days = parseNumber(text, &ok);
        if (ok)
            return Variant::dateTime(days);
        const double parsed = TextFormat::parseDateTime(text, &ok);
        return ok ? Variant::dateTime(parsed) : Variant(text);
    }
    default:
        return Variant(text);
    }
}

void OdbcStatement::fetch(db::StatementResult& result, QList<bool>& kindKnown) {
    for (;;) {
        const SQLRETURN rc = SQLFetch(stmt_.get());
        if (rc == SQL_NO_DATA)
            break;
        if (!SQL_SUCCEEDED(rc))
            fail();
        QList<Variant> row;
        row.reserve(columnCount_);
        for (int c = 0; c < columnCount_; ++c) {
            db::ColumnInfo& info = result.columns[c];
            bool isNull = false;
            if (kindKnown[c]) {
                row.append(readColumn(c + 1, info.kind, &isNull));
                continue;
            }
            // No declared type (an expression): the kind follows the first value, as on the
            // embedded database.
            const QString text = readText(c + 1, &isNull);
            if (isNull || text.isEmpty()) {
                row.append(Variant::null());
                continue;
            }
            bool ok = false;
            const double number = parseNumber(text, &ok);
            info.kind = ok ? ColumnKind::Numeric : ColumnKind::Text;
            kindKnown[c] = true;
            row.append(ok ? Variant(number) : Variant(text));
        }
        result.rows.append(std::move(row));
    }
    for (int c = 0; c < columnCount_; ++c) {
        if (!kindKnown[c])
            result.columns[c].kind = ColumnKind::Text;
    }
}

} // namespace korvo::odbc
