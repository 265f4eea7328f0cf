#include "hostdb/EmbeddedDatabase.h"

#include "hostdb/HostPackages.h"
#include "hostdb/SqliteSession.h"
#include "hostdb/SqliteStatement.h"
#include "platform/OleDate.h"
#include "platform/TextFormat.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/SqlTokenizer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <sqlite3.h>

Q_LOGGING_CATEGORY(lcHostDb, "korvo.hostdb", QtWarningMsg)

// The schema and the demo data are compiled in; Q_INIT_RESOURCE must stand outside a namespace.
static void initHostDbResources() {
    Q_INIT_RESOURCE(hostdb);
}

namespace korvo::hostdb {

using db::ColumnKind;
using db::DatabaseError;
using db::SqlToken;

namespace {

const char kDemoKind[] = "korvo-demo";

QString resourceText(const QString& name) {
    initHostDbResources();
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        throw DatabaseError(QStringLiteral("Missing resource %1").arg(name));
    return QString::fromUtf8(file.readAll());
}

QString demoContentHash() {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(resourceText(QStringLiteral(":/hostdb/sql/schema.sql")).toUtf8());
    hash.addData(resourceText(QStringLiteral(":/hostdb/sql/demo_seed.sql")).toUtf8());
    // What createSchema adds besides the script: the column length checks, the summaries.
    hash.addData(QByteArrayView("length-checks-2 daily-lots-1 item-totals-1"));
    return QString::fromLatin1(hash.result().toHex());
}

ColumnKind kindOfDeclaredType(const char* declared) {
    const QByteArray type = QByteArray(declared).toUpper();
    if (type.contains("DATE") || type.contains("TIME"))
        return ColumnKind::DateTime;
    if (type.contains("CHAR") || type.contains("CLOB") || type.contains("TEXT"))
        return ColumnKind::Text;
    if (type.contains("BLOB") || type.contains("RAW"))
        return ColumnKind::Other;
    return ColumnKind::Numeric;
}

ColumnKind kindOfStorage(int type) {
    switch (type) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return ColumnKind::Numeric;
    case SQLITE_TEXT:
        return ColumnKind::Text;
    default:
        return ColumnKind::Other;
    }
}

Variant readValue(sqlite3_stmt* stmt, int column, ColumnKind kind) {
    const int type = sqlite3_column_type(stmt, column);
    switch (type) {
    case SQLITE_NULL:
        return Variant::null();
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: {
        const double number = sqlite3_column_double(stmt, column);
        if (kind == ColumnKind::DateTime)
            return Variant::dateTime(number);
        if (kind == ColumnKind::Text)
            return Variant(TextFormat::formatGeneral(number));
        return Variant(number);
    }
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        const QString value = QString::fromUtf8(text, sqlite3_column_bytes(stmt, column));
        // Oracle has no empty string: it is Null.
        if (value.isEmpty())
            return Variant::null();
        if (kind == ColumnKind::DateTime) {
            bool ok = false;
            const double days = TextFormat::parseDateTime(value, &ok);
            if (ok)
                return Variant::dateTime(days);
        }
        return Variant(value);
    }
    default: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, column));
        return Variant::bytes(QByteArray(data, sqlite3_column_bytes(stmt, column)));
    }
    }
}

// Splits a script at ';' outside quotes and comments.
QStringList splitScript(const QString& script) {
    QStringList statements;
    QString current;
    for (const SqlToken& t : db::SqlTokenizer::tokenize(script)) {
        if (t.isSymbol(QLatin1String(";"))) {
            if (!current.trimmed().isEmpty())
                statements.append(current.trimmed());
            current.clear();
        } else if (t.type != SqlToken::Type::Comment) {
            current += t.text;
        }
    }
    if (!current.trimmed().isEmpty())
        statements.append(current.trimmed());
    return statements;
}

} // namespace

EmbeddedDatabase::EmbeddedDatabase(const QString& path, SessionState session)
    : path_(path), session_(std::make_unique<SessionState>(std::move(session))),
      rewriter_(QSet<QString>(HostPackages::names().begin(), HostPackages::names().end())) {
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    SqliteSession::configureLibrary();
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, flags, nullptr) != SQLITE_OK) {
        const QString message = QString::fromUtf8(db_ ? sqlite3_errmsg(db_) : "out of memory");
        sqlite3_close(db_);
        db_ = nullptr;
        throw DatabaseError(QStringLiteral("Cannot open database %1: %2").arg(path, message));
    }
    sqlite3_extended_result_codes(db_, 1);
    // Another station's transaction on the same file is waited for, up to a limit.
    SqliteStatement::waitWhenBusy(db_);
    // A new file takes pages of 2 KiB (an existing one keeps its own): a box changes a few
    // hundred bytes in each of some twenty pages, and its commit writes and syncs those pages
    // whole, so half the page is a commit about an eighth quicker, while the indexes of a
    // million boxes stay a few levels deep.
    SqliteStatement::exec(db_, "PRAGMA page_size=2048");
    // A committed box must survive a power cut.
    SqliteStatement::exec(db_, "PRAGMA journal_mode=WAL");
    SqliteStatement::exec(db_, "PRAGMA synchronous=FULL");
    // 16 MiB of pages: the index paths of a plant's million boxes stay in memory.
    SqliteStatement::exec(db_, "PRAGMA cache_size=-16384");
    checkpointer_ = std::make_unique<WalCheckpointer>(path);
    checkpointer_->attach(db_);
    sequences_ = std::make_unique<Sequences>(db_);
    packageStatements_ = std::make_unique<StatementCache>(db_);
    session_->statements = packageStatements_.get();
    sequences_->keepStatementsIn(packageStatements_.get());
    SqliteSession::prepare(db_, session_.get(), sequences_.get());
    loadColumnTypes();
    setDailyLots(true);
    setItemTotals(true);
}

EmbeddedDatabase::~EmbeddedDatabase() {
    for (const auto& [text, statement] : statementCache_)
        sqlite3_finalize(statement.stmt);
    packageStatements_.reset();
    checkpointer_.reset();
    sqlite3_close(db_);
}

void EmbeddedDatabase::loadColumnTypes() {
    OracleRewriter::ColumnTypes types;
    SqliteStatement tables(db_, "SELECT name FROM sqlite_master WHERE type = 'table' UNION ALL "
                                "SELECT name FROM sqlite_temp_master WHERE type = 'table'");
    while (tables.stepRow()) {
        const QString table = tables.columnText(0).toLower();
        if (table.startsWith(QLatin1String("sys__")) || !table.contains(QLatin1String("__")))
            continue;
        SqliteStatement info(
            db_, QStringLiteral("SELECT name, type FROM pragma_table_info('%1')").arg(table));
        while (info.stepRow())
            SqliteSession::addColumn(types, table, info.columnText(0), info.columnText(1));
    }
    rewriter_.setColumnTypes(std::move(types));
    // What was resolved points into the rewrites.
    knownTexts_.clear();
    rewriteCache_.clear();
}

bool EmbeddedDatabase::hasSchema() const {
    SqliteStatement st(db_, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name LIKE "
                            "'%\\_\\_%' ESCAPE '\\' AND name NOT LIKE 'sys\\_\\_%' ESCAPE '\\'");
    st.stepRow();
    return st.columnInt(0) > 0;
}

void EmbeddedDatabase::createSchema() {
    runScript(resourceText(QStringLiteral(":/hostdb/sql/schema.sql")));
    enforceColumnLengths();
    SqliteStatement::exec(db_, "BEGIN");
    try {
        DailyLots::create(db_);
        ItemTotals::create(db_);
        SqliteStatement::exec(db_, "COMMIT");
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    setDailyLots(true);
    setItemTotals(true);
}

// A text longer than its column is refused as Oracle refuses it (ORA-12899), so that what would
// fail at a plant fails here too. Lengths count characters, one byte each in the plants'
// Windows-1252 database. An insert is checked by one trigger per table, which names the first
// column too long in the table's order (a trigger per column would run each box's inserts
// through dozens of trigger programs); an update checks the columns it sets.
void EmbeddedDatabase::enforceColumnLengths() {
    QMap<QString, QMap<QString, int>> byTable;
    const QHash<QString, int>& lengths = rewriter_.columnTypes().lengthByTableColumn;
    for (auto it = lengths.cbegin(); it != lengths.cend(); ++it)
        byTable[it.key().section(QLatin1Char('.'), 0, 0)].insert(
            it.key().section(QLatin1Char('.'), 1), it.value());
    SqliteStatement::exec(db_, "BEGIN");
    try {
        for (auto table = byTable.cbegin(); table != byTable.cend(); ++table)
            checkLengths(table.key(), table.value());
        SqliteStatement::exec(db_, "COMMIT");
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void EmbeddedDatabase::checkLengths(const QString& table, const QMap<QString, int>& lengths) {
    const QString oracle = QStringLiteral("\"%1\".\"%2\"")
                               .arg(table.section(QLatin1String("__"), 0, 0).toUpper(),
                                    table.section(QLatin1String("__"), 1).toUpper());
    QStringList tooLong;
    QStringList refusals;
    SqliteStatement columns(db_, "SELECT name FROM pragma_table_info(?) ORDER BY cid");
    columns.bindText(1, table);
    while (columns.stepRow()) {
        const QString column = columns.columnText(0).toLower();
        if (!lengths.contains(column))
            continue;
        const QString check =
            QStringLiteral("length(NEW.%1) > %2").arg(column).arg(lengths.value(column));
        const QString refusal =
            QStringLiteral("SELECT RAISE(ABORT, 'ORA-12899: value too large for column "
                           "%1.\"%2\" (maximum: %3)')")
                .arg(oracle, column.toUpper())
                .arg(lengths.value(column));
        tooLong.append(check);
        refusals.append(refusal + QStringLiteral(" WHERE ") + check + QLatin1Char(';'));
        SqliteStatement::exec(db_, QStringLiteral("CREATE TRIGGER \"sys__len_%1_%2_u\" BEFORE "
                                                  "UPDATE OF %2 ON %1 WHEN %3 BEGIN %4; END")
                                       .arg(table, column, check, refusal));
    }
    if (tooLong.isEmpty())
        return;
    SqliteStatement::exec(
        db_, QStringLiteral("CREATE TRIGGER \"sys__len_%1_i\" BEFORE INSERT ON "
                            "%1 WHEN %2 BEGIN %3 END")
                 .arg(table, tooLong.join(QLatin1String(" OR ")), refusals.join(QLatin1Char(' '))));
}

int EmbeddedDatabase::columnLength(const QString& table, const QString& column) {
    const QString key = OracleRewriter::physicalName(table.split(QLatin1Char('.'))).toLower() +
                        QLatin1Char('.') + column.toLower();
    return rewriter_.columnTypes().lengthByTableColumn.value(key, 0);
}

void EmbeddedDatabase::loadDemoSeed() {
    runScript(resourceText(QStringLiteral(":/hostdb/sql/demo_seed.sql")));
}

void EmbeddedDatabase::runScript(const QString& script) {
    SqliteStatement::exec(db_, "BEGIN");
    try {
        for (const QString& statement : splitScript(script))
            runScriptStatement(statement);
        SqliteStatement::exec(db_, "COMMIT");
        loadColumnTypes();
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void EmbeddedDatabase::runScriptStatement(const QString& statement) {
    QList<SqlToken> words;
    for (const SqlToken& t : db::SqlTokenizer::tokenize(statement)) {
        if (t.isSignificant())
            words.append(t);
    }
    if (words.size() >= 3 && words[0].isWord(QLatin1String("CREATE")) &&
        words[1].isWord(QLatin1String("SEQUENCE"))) {
        QStringList name{words[2].text};
        qsizetype i = 3;
        while (i + 1 < words.size() && words[i].isSymbol(QLatin1String("."))) {
            name.append(words[i + 1].text);
            i += 2;
        }
        qint64 start = 1;
        qint64 increment = 1;
        for (; i + 2 < words.size(); ++i) {
            if (words[i].isWord(QLatin1String("START")) &&
                words[i + 1].isWord(QLatin1String("WITH")))
                start = words[i + 2].text.toLongLong();
            if (words[i].isWord(QLatin1String("INCREMENT")) &&
                words[i + 1].isWord(QLatin1String("BY")))
                increment = words[i + 2].text.toLongLong();
        }
        Sequences::create(db_, OracleRewriter::physicalName(name), start, increment);
        return;
    }
    execute(db::ParsedSql::parse(statement), {});
}

void EmbeddedDatabase::createDemo(const QString& path, SessionState session) {
    QFile::remove(path);
    QFile::remove(path + QLatin1String("-wal"));
    QFile::remove(path + QLatin1String("-shm"));
    QDir().mkpath(QFileInfo(path).absolutePath());
    EmbeddedDatabase db(path, std::move(session));
    db.createSchema();
    db.loadDemoSeed();
    SqliteStatement mark(db.db_,
                         "INSERT OR REPLACE INTO sys__meta (key, value) VALUES ('kind', ?), "
                         "('content', ?), ('day', ?)");
    mark.bindText(1, QString::fromLatin1(kDemoKind));
    mark.bindText(2, demoContentHash());
    mark.bindText(3, OleDate::toDate(db.session().sysdate()).toString(Qt::ISODate));
    mark.stepDone();
}

namespace {
QString metaValue(const QString& path, const char* key) {
    if (!QFileInfo(path).isFile())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.read(16).startsWith("SQLite format 3"))
        return {};
    sqlite3* db = nullptr;
    QString value;
    SqliteSession::configureLibrary();
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM sys__meta WHERE key = ?", -1, &stmt,
                               nullptr) == SQLITE_OK) {
            sqlite3_bind_text(stmt, 1, key, -1, SQLITE_STATIC);
            if (sqlite3_step(stmt) == SQLITE_ROW)
                value =
                    QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return value;
}
} // namespace

bool EmbeddedDatabase::isDemoDatabase(const QString& path) {
    return metaValue(path, "kind") == QLatin1String(kDemoKind);
}

bool EmbeddedDatabase::isCurrentDemo(const QString& path) {
    // The demo plant's orders are for the day it was made: another day needs a fresh one.
    return isDemoDatabase(path) && metaValue(path, "content") == demoContentHash() &&
           metaValue(path, "day") == QDate::currentDate().toString(Qt::ISODate);
}

QString EmbeddedDatabase::defaultDemoPath() {
    const QString fromEnv = qEnvironmentVariable("KORVO_DEMO_DATABASE");
    if (!fromEnv.isEmpty())
        return fromEnv;
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath();
    return base + QLatin1String("/korvo/korvo-demo.db");
}

QString EmbeddedDatabase::description() const {
    return QStringLiteral("embedded database %1").arg(path_);
}

const RewrittenStatement& EmbeddedDatabase::rewritten(const QString& positionalSql) {
    auto it = rewriteCache_.find(positionalSql);
    if (it == rewriteCache_.end())
        it = rewriteCache_.emplace(positionalSql, rewriter_.rewrite(positionalSql)).first;
    return it->second;
}

EmbeddedDatabase::Prepared& EmbeddedDatabase::prepared(const QString& sqliteSql) {
    auto it = statementCache_.find(sqliteSql);
    if (it != statementCache_.end())
        return it->second;
    sqlite3_stmt* stmt = nullptr;
    const QByteArray utf8 = sqliteSql.toUtf8();
    if (sqlite3_prepare_v3(db_, utf8.constData(), static_cast<int>(utf8.size()),
                           SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        fail(sqliteSql);
    }
    return statementCache_.emplace(sqliteSql, Prepared{stmt, {}, {}, -1}).first->second;
}

EmbeddedDatabase::Resolved EmbeddedDatabase::resolve(const QString& positionalSql) {
    Resolved resolved;
    resolved.statement = &rewritten(positionalSql);
    for (const RewrittenStep& step : resolved.statement->steps)
        resolved.steps.append(&prepared(step.sql));
    return resolved;
}

void EmbeddedDatabase::bind(sqlite3_stmt* stmt, int index, const Variant& value) {
    switch (value.kind()) {
    case Variant::Kind::Unassigned:
    case Variant::Kind::Null:
        sqlite3_bind_null(stmt, index);
        break;
    case Variant::Kind::SmallInt:
    case Variant::Kind::Integer:
    case Variant::Kind::Int64:
    case Variant::Kind::Boolean:
        sqlite3_bind_int64(stmt, index, value.toInt64());
        break;
    case Variant::Kind::Double:
    case Variant::Kind::Currency:
    case Variant::Kind::DateTime:
        sqlite3_bind_double(stmt, index, value.toDouble());
        break;
    case Variant::Kind::Text: {
        const QByteArray utf8 = value.toText().toUtf8();
        // Oracle stores an empty string as Null.
        if (utf8.isEmpty())
            sqlite3_bind_null(stmt, index);
        else
            sqlite3_bind_text(stmt, index, utf8.constData(), static_cast<int>(utf8.size()),
                              SQLITE_TRANSIENT);
        break;
    }
    case Variant::Kind::Bytes: {
        const QByteArray data = value.toBytes();
        sqlite3_bind_blob(stmt, index, data.constData(), static_cast<int>(data.size()),
                          SQLITE_TRANSIENT);
        break;
    }
    }
}

void EmbeddedDatabase::describeColumns(Prepared& statement, const db::ParsedSql& sql) {
    sqlite3_stmt* stmt = statement.stmt;
    const int count = sqlite3_column_count(stmt);
    statement.columns.clear();
    statement.declared.fill(false, count);
    for (int c = 0; c < count; ++c) {
        QString name = QString::fromUtf8(sqlite3_column_name(stmt, c));
        // Oracle upper-cases every name that the statement did not quote.
        if (!sql.quotedIds.contains(name))
            name = name.toUpper();
        const char* declared = sqlite3_column_decltype(stmt, c);
        db::ColumnInfo info{name, ColumnKind::Other};
        if (declared) {
            info.kind = kindOfDeclaredType(declared);
            statement.declared[c] = true;
        }
        statement.columns.append(info);
    }
    statement.preparation = sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_REPREPARE, 0);
}

void EmbeddedDatabase::collect(Prepared& statement, const db::ParsedSql& sql,
                               db::StatementResult& result) {
    sqlite3_stmt* stmt = statement.stmt;
    int rc = sqlite3_step(stmt);
    // After a schema change SQLite prepares the statement again within its first step.
    if (statement.preparation != sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_REPREPARE, 0))
        describeColumns(statement, sql);
    const auto count = static_cast<int>(statement.columns.size());
    result.columns = statement.columns;
    result.rows.clear();
    QList<bool> kindKnown = statement.declared;
    for (; rc == SQLITE_ROW; rc = sqlite3_step(stmt)) {
        QList<Variant> row;
        row.reserve(count);
        for (int c = 0; c < count; ++c) {
            if (!kindKnown[c] && sqlite3_column_type(stmt, c) != SQLITE_NULL) {
                result.columns[c].kind = kindOfStorage(sqlite3_column_type(stmt, c));
                kindKnown[c] = true;
            }
            row.append(readValue(stmt, c, result.columns[c].kind));
        }
        result.rows.append(std::move(row));
    }
    for (int c = 0; c < count; ++c) {
        if (!kindKnown[c])
            result.columns[c].kind = ColumnKind::Text;
    }
    if (rc != SQLITE_DONE)
        fail(QString::fromUtf8(sqlite3_sql(stmt)));
}

EmbeddedDatabase::ToRun EmbeddedDatabase::toRun(const db::ParsedSql& sql,
                                                const QList<Variant>& values) {
    const TextKey key{sql.text, sql.hash ? sql.hash : qHash(sql.text)};
    auto it = knownTexts_.find(key);
    if (it == knownTexts_.end())
        it = knownTexts_.insert(key, KnownText{OptionalFilters::find(sql.text, sql.names),
                                               dailyLots_.serves(sql),
                                               itemTotals_.formOf(sql),
                                               {},
                                               {},
                                               {}});
    if (useItemTotals_ && !it->totalsForm.isEmpty()) {
        if (!it->totals.statement)
            it->totals = resolve(it->totalsForm);
        return {&sql, it->totals, values};
    }
    if (it->dailyLots && useDailyLots_) {
        if (std::optional<DailyLots::Form> form = dailyLots_.form(values)) {
            if (!it->form.statement)
                it->form = resolve(form->sql.text);
            return {&form->sql, it->form, std::move(form->values)};
        }
    }
    const quint64 mask = it->filters.isEmpty() ? 0 : it->filters.mask(values);
    auto run = it->runs.find(mask);
    if (run == it->runs.end())
        run = it->runs.insert(
            mask, resolve(it->filters.isEmpty() ? sql.text : it->filters.variant(mask)));
    return {&sql, *run, values};
}

db::StatementResult EmbeddedDatabase::execute(const db::ParsedSql& sql,
                                              const QList<Variant>& values) {
    const ToRun run = toRun(sql, values);
    db::StatementResult result;
    for (qsizetype s = 0; s < run.resolved.steps.size(); ++s) {
        const RewrittenStep& step = run.resolved.statement->steps.at(s);
        Prepared& statement = *run.resolved.steps.at(s);
        sqlite3_stmt* stmt = statement.stmt;
        struct Reset {
            sqlite3_stmt* s;
            ~Reset() {
                sqlite3_reset(s);
                sqlite3_clear_bindings(s);
            }
        } reset{stmt};
        const int expected = sqlite3_bind_parameter_count(stmt);
        for (int i = 0; i < expected && step.firstParam + i < run.values.size(); ++i)
            bind(stmt, i + 1, run.values.at(step.firstParam + i));
        if (sqlite3_column_count(stmt) > 0) {
            collect(statement, *run.sql, result);
        } else {
            const int rc = sqlite3_step(stmt);
            if (rc != SQLITE_DONE && rc != SQLITE_ROW)
                fail(step.sql);
            result.rowsAffected += sqlite3_changes(db_);
        }
    }
    return result;
}

QStringList EmbeddedDatabase::queryPlan(const db::ParsedSql& sql, const QList<Variant>& values) {
    QStringList lines;
    for (const RewrittenStep& step : toRun(sql, values).resolved.statement->steps) {
        SqliteStatement plan(db_, QStringLiteral("EXPLAIN QUERY PLAN ") + step.sql);
        QHash<qint64, int> depth;
        while (plan.stepRow()) {
            const int level = depth.value(plan.columnInt(1), -1) + 1;
            depth.insert(plan.columnInt(0), level);
            lines.append(QString(level * 2, QLatin1Char(' ')) + plan.columnText(3));
        }
    }
    return lines;
}

void EmbeddedDatabase::setDailyLots(bool on) {
    useDailyLots_ = on && DailyLots::exists(db_);
}

void EmbeddedDatabase::setItemTotals(bool on) {
    useItemTotals_ = on && ItemTotals::exists(db_);
}

// Kept prepared: every box begins and commits one transaction.
void EmbeddedDatabase::begin(db::TransactionMode mode) {
    SqliteStatement(packageStatements_.get(), db_,
                    mode == db::TransactionMode::Immediate ? "BEGIN IMMEDIATE" : "BEGIN")
        .stepDone();
}

void EmbeddedDatabase::commit() {
    QString message;
    {
        SqliteStatement statement(packageStatements_.get(), db_, "COMMIT");
        try {
            statement.stepDone();
            return;
        } catch (const DatabaseError&) {
            message = SqliteStatement::errorMessage(db_);
        }
    }
    // SQLite keeps a transaction whose commit failed open; it is undone here.
    rollback();
    throw DatabaseError(message, QStringLiteral("COMMIT"));
}

void EmbeddedDatabase::rollback() {
    // Some errors (a full disk, an I/O error) have already rolled the transaction back.
    if (!sqlite3_get_autocommit(db_))
        SqliteStatement::exec(db_, "ROLLBACK");
    try {
        sequences_->restoreReservations();
    } catch (const DatabaseError& e) {
        qCWarning(lcHostDb).noquote()
            << "sequence reservations not written back yet:" << e.message();
    }
}

void EmbeddedDatabase::fail(const QString& statement) const {
    throw DatabaseError(SqliteStatement::errorMessage(db_), statement);
}

} // namespace korvo::hostdb
