// The embedded database answers the cycle's question of how much an order item has produced
// from its summary of the items' stock entries: the statement's count and sum, whatever the
// entries hold and however they change.

#include "BancoDemoTeste.h"
#include "hostdb/EmbeddedDatabase.h"
#include "platform/db/ParsedSql.h"
#include "platform/db/Query.h"
#include "production/ProductionStatements.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using korvo::Variant;
using korvo::db::ParsedSql;
using korvo::db::Query;
using korvo::db::SqlStatement;
using korvo::production::ProductionStatements;
using namespace Qt::Literals::StringLiterals;

namespace {

// Order items of the demo plant and their products' codes.
const struct {
    int item;
    int codigo;
} kItens[] = {{10011, 100101}, {10012, 100102}, {10013, 100103}};

class ProducaoDoItem : public BancoDemoTeste {
protected:
    double produzida(const SqlStatement& statement, int item, int codigo, bool resumo) {
        banco->setItemTotals(resumo);
        Query q(*connection, statement);
        q.setParam(u"id_item_tabela_pcp"_s, item);
        q.setParam(u"codigo_produto"_s, codigo);
        q.open();
        banco->setItemTotals(true);
        EXPECT_EQ(q.recordCount(), 1);
        return q.field(u"quantidade_produzida"_s).asFloat();
    }

    // The summary's rows against a count of the stock entries, as "item caixas peso".
    void esperarResumoIgualContagem() {
        Query resumo(*connection, u"SELECT id_item_tabela_pcp, caixas, peso FROM "
                                  u"sys__producao_do_item ORDER BY 1"_s);
        Query contagem(*connection,
                       u"SELECT id_item_tabela_pcp, COUNT(*), TOTAL(peso) FROM "
                       u"korvo_pcp.lote_entrada WHERE id_item_tabela_pcp IS NOT NULL AND "
                       u"producao = 1 GROUP BY id_item_tabela_pcp ORDER BY 1"_s);
        resumo.open();
        contagem.open();
        ASSERT_EQ(resumo.recordCount(), contagem.recordCount());
        for (resumo.first(), contagem.first(); !resumo.eof(); resumo.next(), contagem.next()) {
            EXPECT_EQ(resumo.field(0).asFloat(), contagem.field(0).asFloat());
            EXPECT_EQ(resumo.field(1).asFloat(), contagem.field(1).asFloat());
            EXPECT_NEAR(resumo.field(2).asFloat(), contagem.field(2).asFloat(), 1e-6);
        }
    }
};

// With the summary neither statement reads the item's stock entries; without it both do.
TEST_F(ProducaoDoItem, WithTheSummaryTheStockEntriesAreNotRead) {
    const auto leEntradas = [&](const SqlStatement& statement) {
        return banco->queryPlan(ParsedSql::parse(statement.text()), {10011, 100101})
            .join(u'\n')
            .contains(u"lote_entrada"_s);
    };
    for (const SqlStatement* statement : {&ProductionStatements::QuantidadeProduzidaUnidades,
                                          &ProductionStatements::QuantidadeProduzidaPeso}) {
        EXPECT_FALSE(leEntradas(*statement)) << qPrintable(statement->name());
        banco->setItemTotals(false);
        EXPECT_TRUE(leEntradas(*statement)) << qPrintable(statement->name());
        banco->setItemTotals(true);
    }
}

// Entries of the items, of none, from production or not, with a weight or none, added,
// moved, reweighed and removed at random: after every round the summary is a recount and both
// statements answer as written.
TEST_F(ProducaoDoItem, TheSummaryAnswersAsTheStatementsWhateverTheEntriesDo) {
    std::mt19937 sorte(21);
    const auto qualquer = [&](int n) { return static_cast<int>(sorte() % n); };
    const auto itemAoAcaso = [&]() -> QString {
        const int k = qualquer(5);
        return k < 3 ? QString::number(kItens[k].item) : k == 3 ? u"NULL"_s : u"99999"_s;
    };
    const auto pesoAoAcaso = [&]() -> QString {
        return qualquer(6) == 0 ? u"NULL"_s : QString::number(10 + qualquer(2000) / 100.0, 'f', 2);
    };
    const auto producaoAoAcaso = [&]() -> QString {
        const int k = qualquer(6);
        return k == 0 ? u"NULL"_s : k == 1 ? u"0"_s : u"1"_s;
    };
    // First the entries without a weight: a box that adds no kilograms, also when it goes.
    executar(
        u"INSERT INTO korvo_pcp.lote_entrada (id_lote_entrada, numero_caixa, "
        u"sequencial_produto, peso, producao, id_item_tabela_pcp) VALUES "
        u"(899998, '899998', 1001, NULL, 1, 10011), (899999, '899999', 1001, 20.5, 1, 10011)"_s);
    esperarResumoIgualContagem();
    executar(u"DELETE FROM korvo_pcp.lote_entrada WHERE id_lote_entrada = 899998"_s);
    executar(u"UPDATE korvo_pcp.lote_entrada SET peso = NULL WHERE id_lote_entrada = 899999"_s);
    esperarResumoIgualContagem();
    int proximo = 900000;
    for (int rodada = 0; rodada < 40; ++rodada) {
        for (int n = 0; n < 1 + qualquer(8); ++n) {
            switch (qualquer(4)) {
            case 0:
            case 1:
                executar(u"INSERT INTO korvo_pcp.lote_entrada (id_lote_entrada, numero_caixa, "
                         u"sequencial_produto, peso, producao, id_item_tabela_pcp) VALUES "
                         u"(%1, '%1', 1001, %2, %3, %4)"_s.arg(proximo++)
                             .arg(pesoAoAcaso(), producaoAoAcaso(), itemAoAcaso()));
                break;
            case 2:
                executar(u"UPDATE korvo_pcp.lote_entrada SET %1 WHERE id_lote_entrada = %2"_s
                             .arg(qualquer(3) == 0   ? u"id_item_tabela_pcp = "_s + itemAoAcaso()
                                  : qualquer(2) == 0 ? u"producao = "_s + producaoAoAcaso()
                                                     : u"peso = "_s + pesoAoAcaso())
                             .arg(900000 + qualquer(std::max(1, proximo - 900000))));
                break;
            default:
                executar(u"DELETE FROM korvo_pcp.lote_entrada WHERE id_lote_entrada = %1"_s.arg(
                    900000 + qualquer(std::max(1, proximo - 900000))));
            }
        }
        esperarResumoIgualContagem();
        for (const auto& item : kItens) {
            EXPECT_EQ(produzida(ProductionStatements::QuantidadeProduzidaUnidades, item.item,
                                item.codigo, true),
                      produzida(ProductionStatements::QuantidadeProduzidaUnidades, item.item,
                                item.codigo, false));
            EXPECT_NEAR(produzida(ProductionStatements::QuantidadeProduzidaPeso, item.item,
                                  item.codigo, true),
                        produzida(ProductionStatements::QuantidadeProduzidaPeso, item.item,
                                  item.codigo, false),
                        1e-6);
        }
    }
    Query contagem(*connection, u"SELECT COUNT(*) FROM sys__producao_do_item"_s);
    contagem.open();
    EXPECT_GT(contagem.field(0).asInteger(), 0);
}

} // namespace
