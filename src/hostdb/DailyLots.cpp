#include "hostdb/DailyLots.h"

#include "hostdb/SqliteStatement.h"
#include "hostdb/SummaryTriggers.h"
#include "platform/db/SqlName.h"
#include "platform/db/SqlStatement.h"
#include "platform/db/SqlTokenizer.h"

#include <sqlite3.h>

#include <cmath>

namespace korvo::hostdb {

using db::SqlToken;

namespace {

// The statement of the lot step that the summary answers.
constexpr QLatin1String kStatementName("PreEtiquetaLote");

// A pre-label that the statement can return on some day: one with an order, a product, a lot
// and a creation date that is a number (a text never falls inside a day's range).
QString placed(const char* row) {
    return QStringLiteral("%1.id_lote_separacao IS NOT NULL AND %1.id_tabela_pcp IS NOT NULL AND "
                          "%1.sequencial_produto IS NOT NULL AND "
                          "typeof(%1.data_criacao) IN ('integer', 'real')")
        .arg(QLatin1String(row));
}

// The day of a creation date inside [day, day + 1) for every whole day of the calendar.
QString dayOf(const char* row) {
    return QStringLiteral("CAST(%1.data_criacao AS INTEGER)").arg(QLatin1String(row));
}

const char kColumns[] = "(id_tabela_pcp, sequencial_produto, dia, id_lote_separacao, "
                        "sequencia_lote, pre_etiquetas)";

// Counts a pre-label in, when its lot is there with a sequence.
QString countIn(const char* row) {
    return QStringLiteral("INSERT INTO sys__lotes_do_dia %1 "
                          "SELECT %2.id_tabela_pcp, %2.sequencial_produto, %3, "
                          "%2.id_lote_separacao, s.sequencia_lote, 1 "
                          "FROM korvo_pcp__lote_separacao s "
                          "WHERE s.id_lote_separacao = %2.id_lote_separacao "
                          "AND s.sequencia_lote IS NOT NULL "
                          "ON CONFLICT DO UPDATE SET pre_etiquetas = pre_etiquetas + 1;")
        .arg(QLatin1String(kColumns), QLatin1String(row), dayOf(row));
}

QString countOut(const char* row) {
    const QString key = QStringLiteral("id_tabela_pcp = %1.id_tabela_pcp AND "
                                       "sequencial_produto = %1.sequencial_produto AND dia = %2 "
                                       "AND id_lote_separacao = %1.id_lote_separacao")
                            .arg(QLatin1String(row), dayOf(row));
    return QStringLiteral("UPDATE sys__lotes_do_dia SET pre_etiquetas = pre_etiquetas - 1 WHERE "
                          "%1; DELETE FROM sys__lotes_do_dia WHERE %1 AND pre_etiquetas <= 0;")
        .arg(key);
}

// Counts in the pre-labels that already name a lot that has just been given its id or sequence.
QString countLotIn() {
    return QStringLiteral("INSERT INTO sys__lotes_do_dia %1 "
                          "SELECT t.id_tabela_pcp, t.sequencial_produto, %2, "
                          "new.id_lote_separacao, new.sequencia_lote, COUNT(*) "
                          "FROM korvo_pcp__pre_etiqueta t "
                          "WHERE t.id_lote_separacao = new.id_lote_separacao "
                          "AND new.sequencia_lote IS NOT NULL AND %3 "
                          "GROUP BY 1, 2, 3 "
                          "ON CONFLICT DO UPDATE SET "
                          "pre_etiquetas = pre_etiquetas + excluded.pre_etiquetas;")
        .arg(QLatin1String(kColumns), dayOf("t"), placed("t"));
}

const char kLotOut[] =
    "DELETE FROM sys__lotes_do_dia WHERE id_lote_separacao = old.id_lote_separacao;";

// The lot step's case: the statement's own select list, joins and order, driven from the
// summary's newest lot of the order's day into that lot's pre-labels (the lot's index: the
// unary plus keeps SQLite from reading the order's day instead; the values are numbers, so it
// compares them as the statement does).
const char kFormWhere[] =
    " WHERE r.id_tabela_pcp = :ID_TABELA_PCP\n"
    "   AND r.sequencial_produto = :SEQUENCIAL_PRODUTO\n"
    "   AND r.dia = :DATA_PRODUCAO\n"
    "   AND r.sequencia_lote = (SELECT MAX(m.sequencia_lote) FROM sys__lotes_do_dia m\n"
    "                            WHERE m.id_tabela_pcp = :ID_TABELA_PCP\n"
    "                              AND m.sequencial_produto = :SEQUENCIAL_PRODUTO\n"
    "                              AND m.dia = :DATA_PRODUCAO)\n"
    "   AND S.sequencia_lote = r.sequencia_lote\n"
    "   AND +T.data_criacao >= :DATA_PRODUCAO\n"
    "   AND +T.data_criacao < :DATA_PRODUCAO + 1\n"
    "   AND +T.sequencial_produto = :SEQUENCIAL_PRODUTO\n"
    "   AND +T.id_tabela_pcp = :ID_TABELA_PCP\n";

// The statement's text cut at its top-level FROM, first JOIN, WHERE and ORDER BY; the form
// keeps all but the WHERE and starts from the summary. Empty when the text is not so built.
QString formOf(const QString& statement) {
    const QList<SqlToken> tokens = db::SqlTokenizer::tokenize(statement);
    qsizetype from = -1, join = -1, where = -1, order = -1;
    int depth = 0;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const SqlToken& t = tokens.at(i);
        depth += t.isSymbol(QLatin1String("(")) ? 1 : t.isSymbol(QLatin1String(")")) ? -1 : 0;
        if (depth != 0 || t.type != SqlToken::Type::Word)
            continue;
        if (from < 0 && t.isWord(QLatin1String("FROM")))
            from = i;
        else if (from >= 0 && join < 0 && t.isWord(QLatin1String("JOIN")))
            join = i;
        else if (join >= 0 && where < 0 && t.isWord(QLatin1String("WHERE")))
            where = i;
        else if (where >= 0 && order < 0 && t.isWord(QLatin1String("ORDER")))
            order = i;
    }
    if (order < 0)
        return {};
    const QString firstTable = db::SqlTokenizer::join(tokens.mid(from + 1, join - from - 1));
    if (firstTable.simplified() != QLatin1String("korvo_pcp.pre_etiqueta T"))
        return {};
    // Every row's lot is its summary row's, and the summary's index delivers the rows lot by
    // lot: partitioned by the summary's column, the windows need no sort of their own.
    QString select = db::SqlTokenizer::join(tokens.mid(0, from));
    select.replace(QLatin1String("PARTITION BY +T.id_lote_separacao"),
                   QLatin1String("PARTITION BY r.id_lote_separacao"));
    return select +
           QStringLiteral("FROM sys__lotes_do_dia r\n"
                          "  CROSS JOIN korvo_pcp.pre_etiqueta T ON T.id_lote_separacao = "
                          "r.id_lote_separacao\n  ") +
           db::SqlTokenizer::join(tokens.mid(join, where - join)).trimmed() + QLatin1Char('\n') +
           QLatin1String(kFormWhere) + db::SqlTokenizer::join(tokens.mid(order));
}

bool isNumber(const Variant& v) {
    return v.isNumeric() || v.kind() == Variant::Kind::DateTime;
}

// Day numbers of the calendar's years 1900 to 9999.
bool isWholeDay(const Variant& v) {
    const double day = v.toDouble();
    return isNumber(v) && day == std::floor(day) && day >= 1 && day <= 2958465;
}

} // namespace

void DailyLots::create(sqlite3* db) {
    SqliteStatement::exec(
        db, QStringLiteral("CREATE TABLE sys__lotes_do_dia (id_tabela_pcp NUMBER NOT NULL, "
                           "sequencial_produto NUMBER NOT NULL, dia NUMBER NOT NULL, "
                           "id_lote_separacao NUMBER NOT NULL, sequencia_lote NUMBER NOT NULL, "
                           "pre_etiquetas NUMBER NOT NULL, PRIMARY KEY (id_tabela_pcp, "
                           "sequencial_produto, dia, id_lote_separacao)) WITHOUT ROWID"));
    SqliteStatement::exec(
        db, QStringLiteral("CREATE INDEX sys__lotes_do_dia_sequencia ON sys__lotes_do_dia "
                           "(id_tabela_pcp, sequencial_produto, dia, sequencia_lote)"));
    SqliteStatement::exec(db,
                          QStringLiteral("CREATE INDEX sys__lotes_do_dia_lote ON sys__lotes_do_dia "
                                         "(id_lote_separacao)"));
    SummaryTriggers::create(
        db, QStringLiteral("sys__lotes_do_dia_pre_etiqueta"),
        QStringLiteral("korvo_pcp__pre_etiqueta"),
        QStringLiteral("id_tabela_pcp, sequencial_produto, data_criacao, id_lote_separacao"),
        placed, countIn, countOut);
    SqliteStatement::exec(db,
                          QStringLiteral("CREATE TRIGGER sys__lotes_do_dia_lote_i AFTER INSERT ON "
                                         "korvo_pcp__lote_separacao BEGIN %1 END")
                              .arg(countLotIn()));
    SqliteStatement::exec(db,
                          QStringLiteral("CREATE TRIGGER sys__lotes_do_dia_lote_d AFTER DELETE ON "
                                         "korvo_pcp__lote_separacao BEGIN %1 END")
                              .arg(QLatin1String(kLotOut)));
    SqliteStatement::exec(
        db, QStringLiteral("CREATE TRIGGER sys__lotes_do_dia_lote_u AFTER UPDATE OF "
                           "id_lote_separacao, sequencia_lote ON korvo_pcp__lote_separacao "
                           "BEGIN %1 %2 END")
                .arg(QLatin1String(kLotOut), countLotIn()));
    SqliteStatement::exec(
        db, QStringLiteral("INSERT INTO sys__lotes_do_dia %1 "
                           "SELECT t.id_tabela_pcp, t.sequencial_produto, %2, "
                           "s.id_lote_separacao, s.sequencia_lote, COUNT(*) "
                           "FROM korvo_pcp__pre_etiqueta t JOIN korvo_pcp__lote_separacao s "
                           "ON s.id_lote_separacao = t.id_lote_separacao "
                           "WHERE s.sequencia_lote IS NOT NULL AND %3 GROUP BY 1, 2, 3, 4")
                .arg(QLatin1String(kColumns), dayOf("t"), placed("t")));
}

bool DailyLots::exists(sqlite3* db) {
    return SummaryTriggers::exists(db, "sys__lotes_do_dia");
}

bool DailyLots::findStatement() {
    if (!statementText_.isEmpty())
        return true;
    for (const db::SqlStatement* s : db::SqlStatement::catalog()) {
        if (s->name() != kStatementName)
            continue;
        const QString form = formOf(s->text());
        if (form.isEmpty())
            return false;
        const db::ParsedSql statement = db::ParsedSql::parse(s->text());
        form_ = db::ParsedSql::parse(form);
        // Where each value the form and the guard need sits among the statement's values.
        const auto position = [&statement](const QString& name) {
            for (qsizetype i = 0; i < statement.names.size(); ++i) {
                if (db::SqlName::equal(statement.names.at(i), name))
                    return i;
            }
            return qsizetype(-1);
        };
        formPositions_.clear();
        for (const QString& name : std::as_const(form_.names))
            formPositions_.append(position(name));
        produto_ = position(QStringLiteral("SEQUENCIAL_PRODUTO"));
        ordem_ = position(QStringLiteral("ID_TABELA_PCP"));
        preEtiqueta_ = position(QStringLiteral("ID_PRE_ETIQUETA"));
        dia_ = position(QStringLiteral("DATA_PRODUCAO"));
        statementText_ = statement.text;
        return true;
    }
    return false;
}

bool DailyLots::serves(const db::ParsedSql& sql) {
    return findStatement() && sql.text == statementText_;
}

Variant DailyLots::value(const QList<Variant>& values, qsizetype position) {
    return position >= 0 && position < values.size() ? values.at(position) : Variant();
}

std::optional<DailyLots::Form> DailyLots::form(const QList<Variant>& values) const {
    const Variant produto = value(values, produto_);
    const Variant ordem = value(values, ordem_);
    const Variant preEtiqueta = value(values, preEtiqueta_);
    const Variant dia = value(values, dia_);
    if (!isNumber(produto) || produto.toDouble() == 0 || !isNumber(ordem) ||
        ordem.toDouble() == 0 || !isNumber(preEtiqueta) || preEtiqueta.toDouble() != 0 ||
        !isWholeDay(dia))
        return std::nullopt;
    QList<Variant> formValues;
    formValues.reserve(formPositions_.size());
    for (qsizetype position : formPositions_)
        formValues.append(value(values, position));
    return Form{form_, std::move(formValues)};
}

} // namespace korvo::hostdb
