#include "hostdb/ItemTotals.h"

#include "hostdb/SqliteStatement.h"
#include "hostdb/SummaryTriggers.h"
#include "platform/db/SqlStatement.h"
#include "platform/db/SqlTokenizer.h"

#include <sqlite3.h>

namespace korvo::hostdb {

using db::SqlToken;

namespace {

// The statements that ask for an item's production, and the summary's column each reads.
const struct {
    const char* statement;
    const char* column;
} kStatements[] = {
    {"QuantidadeProduzidaUnidades", "caixas"},
    {"QuantidadeProduzidaPeso", "peso"},
};

// A stock entry that the statements count: of an item, from production.
QString counted(const char* row) {
    return QStringLiteral("%1.id_item_tabela_pcp IS NOT NULL AND %1.producao = 1")
        .arg(QLatin1String(row));
}

QString countIn(const char* row) {
    return QStringLiteral("INSERT INTO sys__producao_do_item (id_item_tabela_pcp, caixas, peso) "
                          "VALUES (%1.id_item_tabela_pcp, 1, COALESCE(%1.peso, 0)) "
                          "ON CONFLICT DO UPDATE SET caixas = caixas + 1, "
                          "peso = peso + excluded.peso;")
        .arg(QLatin1String(row));
}

QString countOut(const char* row) {
    return QStringLiteral("UPDATE sys__producao_do_item SET caixas = caixas - 1, "
                          "peso = peso - COALESCE(%1.peso, 0) "
                          "WHERE id_item_tabela_pcp = %1.id_item_tabela_pcp; "
                          "DELETE FROM sys__producao_do_item "
                          "WHERE id_item_tabela_pcp = %1.id_item_tabela_pcp AND caixas <= 0;")
        .arg(QLatin1String(row));
}

// The statement with its subquery on the stock entries replaced by the item's row of the
// summary (none: nothing produced, 0 as the count and the sum give). Empty when the statement
// has no such subquery.
QString summaryForm(const QString& statement, const char* column) {
    const QList<SqlToken> tokens = db::SqlTokenizer::tokenize(statement);
    for (qsizetype open = 0; open < tokens.size(); ++open) {
        if (!tokens.at(open).isSymbol(QLatin1String("(")))
            continue;
        qsizetype next = open + 1;
        while (next < tokens.size() && !tokens.at(next).isSignificant())
            ++next;
        if (next >= tokens.size() || !tokens.at(next).isWord(QLatin1String("SELECT")))
            continue;
        int depth = 0;
        qsizetype close = open;
        for (; close < tokens.size(); ++close) {
            depth += tokens.at(close).isSymbol(QLatin1String("("))   ? 1
                     : tokens.at(close).isSymbol(QLatin1String(")")) ? -1
                                                                     : 0;
            if (depth == 0)
                break;
        }
        const QString subquery = db::SqlTokenizer::join(tokens.mid(open, close - open + 1));
        if (close >= tokens.size() ||
            !subquery.contains(QLatin1String("korvo_pcp.lote_entrada le"), Qt::CaseInsensitive))
            continue;
        return db::SqlTokenizer::join(tokens.mid(0, open)) +
               QStringLiteral("NVL((SELECT s.%1 FROM sys__producao_do_item s "
                              "WHERE s.id_item_tabela_pcp = i.id_item_tabela_pcp), 0)")
                   .arg(QLatin1String(column)) +
               db::SqlTokenizer::join(tokens.mid(close + 1));
    }
    return {};
}

} // namespace

void ItemTotals::create(sqlite3* db) {
    SqliteStatement::exec(
        db,
        QStringLiteral("CREATE TABLE sys__producao_do_item (id_item_tabela_pcp NUMBER "
                       "PRIMARY KEY, caixas NUMBER NOT NULL, peso NUMBER NOT NULL) WITHOUT ROWID"));
    SummaryTriggers::create(
        db, QStringLiteral("sys__producao_do_item"), QStringLiteral("korvo_pcp__lote_entrada"),
        QStringLiteral("id_item_tabela_pcp, producao, peso"), counted, countIn, countOut);
    SqliteStatement::exec(
        db, QStringLiteral("INSERT INTO sys__producao_do_item (id_item_tabela_pcp, caixas, peso) "
                           "SELECT t.id_item_tabela_pcp, COUNT(*), TOTAL(t.peso) "
                           "FROM korvo_pcp__lote_entrada t WHERE %1 GROUP BY 1")
                .arg(counted("t")));
}

bool ItemTotals::exists(sqlite3* db) {
    return SummaryTriggers::exists(db, "sys__producao_do_item");
}

void ItemTotals::findStatements() {
    if (found_)
        return;
    found_ = true;
    for (const db::SqlStatement* s : db::SqlStatement::catalog()) {
        for (const auto& known : kStatements) {
            if (s->name() != QLatin1String(known.statement))
                continue;
            const QString form = summaryForm(s->text(), known.column);
            if (!form.isEmpty())
                forms_.insert(db::ParsedSql::parse(s->text()).text,
                              db::ParsedSql::parse(form).text);
        }
    }
}

QString ItemTotals::formOf(const db::ParsedSql& sql) {
    findStatements();
    return forms_.value(sql.text);
}

} // namespace korvo::hostdb
