// The embedded database answers the lot step's pre-label statement from its summary of the
// lots that each order's pre-labels joined per day: the same rows as the statement as written,
// whatever the pre-labels and lots hold and however they change.

#include "BancoDemoTeste.h"
#include "hostdb/EmbeddedDatabase.h"
#include "platform/db/ParsedSql.h"
#include "platform/db/Query.h"
#include "production/ProductionStatements.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <random>

using korvo::Variant;
using korvo::db::ParsedSql;
using korvo::db::Query;
using korvo::production::ProductionStatements;
using namespace Qt::Literals::StringLiterals;

namespace {

class ResumoLotesDia : public BancoDemoTeste {
protected:
    void SetUp() override {
        BancoDemoTeste::SetUp();
        // A second item of order 1004 for the product: every pre-label of it comes back twice.
        executar(QStringLiteral(
            "INSERT INTO korvo_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, "
            "sequencial_produto, situacao, id_ordem_venda) VALUES (10046, 1004, 1006, 'A', 1)"));
    }

    // The statement's rows for these values, each as one text that starts with the row's
    // SEQUENCIA_ETIQUETA, in the order they came.
    QStringList preEtiquetas(double produto, double preEtiqueta, double ordem, double dia,
                             bool resumo) {
        banco->setDailyLots(resumo);
        Query q(*connection, ProductionStatements::PreEtiquetaLote);
        q.setParam(QStringLiteral("SEQUENCIAL_PRODUTO"), produto);
        q.setParam(QStringLiteral("ID_PRE_ETIQUETA"), preEtiqueta);
        q.setParam(QStringLiteral("ID_TABELA_PCP"), ordem);
        q.setParam(QStringLiteral("DATA_PRODUCAO"), Variant::dateTime(dia));
        q.open();
        banco->setDailyLots(true);
        QStringList linhas;
        for (q.first(); !q.eof(); q.next()) {
            QStringList valores{q.field(u"SEQUENCIA_ETIQUETA"_s).asString()};
            for (qsizetype c = 0; c < q.columns().size(); ++c)
                valores.append(q.field(c).asString());
            linhas.append(valores.join(QLatin1Char('|')));
        }
        return linhas;
    }

    QStringList linhas(const QString& sql) {
        Query q(*connection, sql);
        q.open();
        QStringList out;
        for (q.first(); !q.eof(); q.next()) {
            QStringList valores;
            for (qsizetype c = 0; c < q.columns().size(); ++c)
                valores.append(q.field(c).asString());
            out.append(valores.join(QLatin1Char('|')));
        }
        return out;
    }

    QStringList plano(double preEtiqueta, double dia) {
        const ParsedSql sql = ParsedSql::parse(ProductionStatements::PreEtiquetaLote);
        QList<Variant> valores;
        for (const QString& nome : sql.names) {
            if (nome.compare(QLatin1String("DATA_PRODUCAO"), Qt::CaseInsensitive) == 0)
                valores.append(Variant::dateTime(dia));
            else if (nome.compare(QLatin1String("ID_PRE_ETIQUETA"), Qt::CaseInsensitive) == 0)
                valores.append(Variant(preEtiqueta));
            else
                valores.append(Variant(nome.contains(QLatin1String("PRODUTO")) ? 1006.0 : 1003.0));
        }
        return banco->queryPlan(sql, valores);
    }
};

bool usaResumo(const QStringList& plano) {
    return plano.join(QLatin1Char('\n')).contains(QLatin1String("sys__lotes_do_dia"));
}

// The lot step's values (one order and product, every pre-label, a whole day) are answered
// from the summary; every other case runs the statement as written.
TEST_F(ResumoLotesDia, OnlyTheLotStepsCaseIsAnsweredFromTheSummary) {
    EXPECT_TRUE(usaResumo(plano(0, kHoje)));
    EXPECT_FALSE(usaResumo(plano(170001, kHoje)));
    EXPECT_FALSE(usaResumo(plano(0, kHoje + 0.25)));
    banco->setDailyLots(false);
    EXPECT_FALSE(usaResumo(plano(0, kHoje)));
}

// Random pre-labels and lots, changed in every way the plant's programs can change them: the
// summary stays what the rows give, and the statement's answer is the same from the summary
// and as written for every order, product and day, including orders whose item has no sales
// order, an order with two items of the product, lots of another day or product with the same
// sequence, lots without a sequence, pre-labels naming a lot that does not exist (yet), creation
// times at the edges of a day and creation dates that are not numbers.
TEST_F(ResumoLotesDia, AnswersAsTheStatementWhateverThePreLabelsAndLotsHold) {
    std::mt19937 gerador(20261217);
    auto sorteio = [&gerador](int de, int ate) {
        return std::uniform_int_distribution<int>(de, ate)(gerador);
    };
    auto qualquer = [&sorteio](const QStringList& opcoes) {
        return opcoes.at(sorteio(0, static_cast<int>(opcoes.size()) - 1));
    };
    const QStringList ordens{u"1003"_s, u"1004"_s, u"1001"_s, u"NULL"_s};
    const QStringList produtos{u"1006"_s, u"1001"_s, u"NULL"_s};
    const QStringList lotes{u"NULL"_s, u"1"_s, u"2"_s, u"3"_s,  u"4"_s, u"5"_s,
                            u"6"_s,    u"7"_s, u"8"_s, u"13"_s, u"14"_s};
    const QStringList sequencias{u"NULL"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s};
    auto criacao = [&]() {
        const double dia = kHoje + sorteio(-1, 1);
        switch (sorteio(0, 6)) {
        case 0:
            return QString::number(dia, 'f', 1);
        case 1:
            return QString::number(dia + 1 - 1e-9, 'f', 10);
        case 2:
            return u"'sem data'"_s;
        case 3:
            return u"NULL"_s;
        default:
            return QString::number(dia + sorteio(1, 999) / 1000.0, 'f', 3);
        }
    };
    auto novaPreEtiqueta = [&](int id) {
        executar(QStringLiteral("INSERT INTO korvo_pcp.pre_etiqueta (id_pre_etiqueta, "
                                "id_linha_producao, sequencial_produto, id_tabela_pcp, "
                                "amostra, amostra_automatica, peso_liquido, id_lote_separacao, "
                                "sequencia_etiqueta, data_criacao) VALUES (%1, 3, %2, %3, "
                                "'N', %4, %5, %6, %7, %8)")
                     .arg(id)
                     .arg(qualquer(produtos), qualquer(ordens))
                     .arg(sorteio(0, 1))
                     .arg(sorteio(150, 250) / 10.0)
                     .arg(qualquer(lotes))
                     .arg(sorteio(1, 6))
                     .arg(criacao()));
    };
    auto novoLote = [&](const QString& id) {
        executar(QStringLiteral("INSERT INTO korvo_pcp.lote_separacao (id_lote_separacao, "
                                "codigo_empresa, data_lote, sequencial_produto, sequencia_lote, "
                                "peso_limite_lote, peso_produzido, total_amostras, situacao) "
                                "VALUES (%1, 1, %2, %3, %4, 200, 0, 0, 'A')")
                     .arg(id)
                     .arg(kHoje + sorteio(-1, 1))
                     .arg(sorteio(0, 1) ? 1006 : 1001)
                     .arg(qualquer(sequencias)));
    };
    for (int id = 1; id <= 8; ++id)
        novoLote(QString::number(id));
    int proximaPreEtiqueta = 700001;
    for (; proximaPreEtiqueta <= 700080; ++proximaPreEtiqueta)
        novaPreEtiqueta(proximaPreEtiqueta);

    const QString resumo = u"SELECT id_tabela_pcp, sequencial_produto, dia, id_lote_separacao, "
                           "sequencia_lote, pre_etiquetas FROM sys__lotes_do_dia "
                           "ORDER BY 1, 2, 3, 4"_s;
    const QString recontado =
        u"SELECT t.id_tabela_pcp, t.sequencial_produto, CAST(t.data_criacao AS INTEGER), "
        "s.id_lote_separacao, s.sequencia_lote, COUNT(*) FROM korvo_pcp.pre_etiqueta t "
        "JOIN korvo_pcp.lote_separacao s ON s.id_lote_separacao = t.id_lote_separacao "
        "WHERE s.sequencia_lote IS NOT NULL AND t.id_tabela_pcp IS NOT NULL "
        "AND t.sequencial_produto IS NOT NULL AND typeof(t.data_criacao) IN ('integer', 'real') "
        "GROUP BY 1, 2, 3, 4 ORDER BY 1, 2, 3, 4"_s;
    int comLinhas = 0;
    for (int rodada = 0; rodada < 40; ++rodada) {
        for (int mudanca = 0; mudanca < 8; ++mudanca) {
            const int alvo = sorteio(700001, proximaPreEtiqueta - 1);
            const QString lote = qualquer(lotes);
            const QString outroLote = qualquer(lotes.mid(1));
            switch (sorteio(0, 9)) {
            case 0:
                executar(QStringLiteral("DELETE FROM korvo_pcp.pre_etiqueta WHERE "
                                        "id_pre_etiqueta = %1")
                             .arg(alvo));
                break;
            case 1:
                novaPreEtiqueta(proximaPreEtiqueta++);
                break;
            case 2:
                executar(QStringLiteral("UPDATE korvo_pcp.lote_separacao SET sequencia_lote = %1 "
                                        "WHERE id_lote_separacao = %2")
                             .arg(qualquer(sequencias), lote));
                break;
            case 3:
                executar(QStringLiteral("UPDATE korvo_pcp.lote_separacao SET id_lote_separacao "
                                        "= %1 WHERE id_lote_separacao = %2 AND NOT EXISTS "
                                        "(SELECT 1 FROM korvo_pcp.lote_separacao WHERE "
                                        "id_lote_separacao = %1)")
                             .arg(outroLote, lote));
                break;
            case 4:
                executar(QStringLiteral("DELETE FROM korvo_pcp.lote_separacao WHERE "
                                        "id_lote_separacao = %1")
                             .arg(lote));
                break;
            case 5:
                if (lote != QLatin1String("NULL") &&
                    linhas(QStringLiteral("SELECT 1 FROM korvo_pcp.lote_separacao WHERE "
                                          "id_lote_separacao = %1")
                               .arg(lote))
                        .isEmpty())
                    novoLote(lote);
                break;
            case 6:
                // A change of a column the summary does not hold.
                executar(QStringLiteral("UPDATE korvo_pcp.pre_etiqueta SET peso_liquido = 21.5 "
                                        "WHERE id_pre_etiqueta = %1")
                             .arg(alvo));
                break;
            default:
                // As the lot step places a box, or as a plant program moves one.
                executar(QStringLiteral("UPDATE korvo_pcp.pre_etiqueta SET id_lote_separacao = "
                                        "%1, data_criacao = %2, id_tabela_pcp = %3, "
                                        "sequencial_produto = %4 WHERE id_pre_etiqueta = %5")
                             .arg(lote, criacao(), qualquer(ordens), qualquer(produtos))
                             .arg(alvo));
                break;
            }
        }
        ASSERT_EQ(linhas(resumo), linhas(recontado)) << "round " << rodada;
        for (const double ordem : {1003.0, 1004.0, 1001.0}) {
            for (const double produto : {1006.0, 1001.0}) {
                for (int dia = -1; dia <= 1; ++dia) {
                    const QStringList escrito = preEtiquetas(produto, 0, ordem, kHoje + dia, false);
                    const QStringList doResumo = preEtiquetas(produto, 0, ordem, kHoje + dia, true);
                    comLinhas += escrito.isEmpty() ? 0 : 1;
                    // Rows of equal sequence may come in either order, as the statement allows.
                    QStringList a = escrito, b = doResumo;
                    a.sort();
                    b.sort();
                    ASSERT_EQ(a, b) << "round " << rodada << " order " << ordem << " product "
                                    << produto << " day " << dia;
                    for (qsizetype i = 0; i < escrito.size(); ++i)
                        ASSERT_EQ(escrito.at(i).section(QLatin1Char('|'), 0, 0),
                                  doResumo.at(i).section(QLatin1Char('|'), 0, 0));
                }
            }
        }
    }
    // The cases were not all empty.
    EXPECT_GT(comLinhas, 50);
}

} // namespace
