#include "ProducaoTeste.h"

#include "platform/Error.h"
#include "platform/db/Query.h"
#include "production/PosicoesAmostra.h"
#include "production/TabelaErros.h"

using korvo::production::CodigoErro;
using korvo::production::PosicoesAmostra;
using korvo::production::TabelaErros;

namespace {

QString erro(CodigoErro codigo) {
    return TabelaErros::texto(codigo);
}

// Patinho for export on line 3: order 1003, item 10035, destination 2 (separation lots). The
// boxes weigh 20.8 kg with a 0.8 kg tare; each test sets the destination's rules it needs.
class LoteSeparacao : public ProducaoTeste {
protected:
    void SetUp() override {
        ProducaoTeste::SetUp();
        executar(QStringLiteral(
            "update korvo_pcp.item_tabela_pcp set limite_minimo_peso = 1, limite_maximo_peso = 100 "
            "where id_item_tabela_pcp = 10035"));
        // No sampling unless a test asks for it.
        destino(QStringLiteral(
            "utiliza_coleta_lote = 0, coleta_primeira_caixa_lote = 0, coleta_ultima_caixa_lote = "
            "0, "
            "coleta_aleatoria_caixa_lote = 0, qtde_caixa_coleta_lote = 0, tempo_parada_lote = 0.5, "
            "qtde_maxima_kg_lote = 1000"));
    }

    void destino(const QString& valores) {
        executar(QStringLiteral("update korvo_pec.destino_abate set %1 where id_destino_abate = 2")
                     .arg(valores));
    }
    void lote(int id, int sequencia, double limite, double produzido, const char* situacao = "A",
              double data = kHoje, int produto = 1006, int amostras = 0) {
        executar(QStringLiteral("insert into korvo_pcp.lote_separacao (id_lote_separacao, "
                                "codigo_empresa, data_lote, "
                                "sequencial_produto, sequencia_lote, peso_limite_lote, "
                                "peso_produzido, total_amostras, "
                                "situacao) values (%1, 1, %2, %3, %4, %5, %6, %7, '%8')")
                     .arg(id)
                     .arg(data)
                     .arg(produto)
                     .arg(sequencia)
                     .arg(limite)
                     .arg(produzido)
                     .arg(amostras)
                     .arg(QLatin1String(situacao)));
    }
    // quantas boxes of this order already placed in a lot, sequences 1.., the newest created at
    // criacao.
    void caixasNoLote(int idLote, int quantas, double peso, double criacao, int ordem = 1003,
                      int primeiroId = 170001, int ultima = 0) {
        for (int i = 0; i < quantas; ++i)
            executar(
                QStringLiteral(
                    "insert into korvo_pcp.pre_etiqueta (id_pre_etiqueta, id_linha_producao, "
                    "sequencial_produto, id_tabela_pcp, amostra, amostra_automatica, peso_liquido, "
                    "id_lote_separacao, sequencia_etiqueta, ultima_etiqueta_lote, data_criacao) "
                    "values (%1, 3, 1006, %2, 'N', 0, %3, %4, %5, %6, %7)")
                    .arg(primeiroId + i)
                    .arg(ordem)
                    .arg(peso)
                    .arg(idLote)
                    .arg(i + 1)
                    .arg(ultima)
                    .arg(QString::number(criacao - (quantas - 1 - i) / 1440.0, 'f', 10)));
    }
    QString preEtiqueta(int id, const char* coluna) {
        return valor(QStringLiteral(
                         "select %1 from korvo_pcp.pre_etiqueta where id_pre_etiqueta = %2")
                         .arg(QLatin1String(coluna))
                         .arg(id))
            .toText();
    }
    korvo::Variant doLote(const char* coluna, const char* filtro) {
        return valor(QStringLiteral("select %1 from korvo_pcp.lote_separacao where %2")
                         .arg(QLatin1String(coluna), QLatin1String(filtro)));
    }
    int lotes() { return contar(QStringLiteral("select count(*) from korvo_pcp.lote_separacao")); }
    int entradas() { return contar(QStringLiteral("select count(*) from korvo_pcp.lote_entrada")); }
};

TEST_F(LoteSeparacao, TheFirstBoxOfTheDayOpensTheNextLotOfTheDateAndIsItsFirstSample) {
    lote(50, 4, 1000, 300, "A", kHoje, 1001); // another product's lot of the same date
    lote(51, 9, 1000, 300, "A", kHoje - 1);   // another date
    destino(QStringLiteral(
        "utiliza_coleta_lote = 1, coleta_primeira_caixa_lote = 1, coleta_ultima_caixa_lote = 1, "
        "qtde_caixa_coleta_lote = 2, coleta_aleatoria_caixa_lote = 1, qtde_maxima_kg_lote = 200"));
    agora = kHoje + 0.4;
    EXPECT_FALSE(processar(30031, 4, 20800));
    EXPECT_EQ(ciclo->vERRO, erro(CodigoErro::ERROR_0020));
    ASSERT_EQ(lotes(), 3);
    const char* novo = "sequencial_produto = 1006 and data_lote = 46371";
    EXPECT_EQ(doLote("sequencia_lote", novo).toInt64(), 5);
    EXPECT_DOUBLE_EQ(doLote("peso_produzido", novo).toDouble(), 20);
    EXPECT_DOUBLE_EQ(doLote("peso_limite_lote", novo).toDouble(), 200);
    EXPECT_EQ(doLote("total_amostras", novo).toInt64(), 4);
    EXPECT_EQ(doLote("situacao", novo).toText(), QStringLiteral("A"));
    EXPECT_EQ(doLote("codigo_empresa", novo).toInt64(), 1);
    const QString idLote = doLote("id_lote_separacao", novo).toText();
    // The pre-label keeps the box although it is not stored as production.
    EXPECT_EQ(preEtiqueta(30031, "id_lote_separacao"), idLote);
    EXPECT_EQ(preEtiqueta(30031, "sequencia_etiqueta"), QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(
        valor(QStringLiteral(
                  "select peso_liquido from korvo_pcp.pre_etiqueta where id_pre_etiqueta = 30031"))
            .toDouble(),
        20);
    EXPECT_DOUBLE_EQ(
        valor(
            QStringLiteral("select tara from korvo_pcp.pre_etiqueta where id_pre_etiqueta = 30031"))
            .toDouble(),
        0.8);
    EXPECT_EQ(preEtiqueta(30031, "pecas"), QStringLiteral("4"));
    EXPECT_EQ(preEtiqueta(30031, "amostra"), QStringLiteral("S"));
    EXPECT_EQ(preEtiqueta(30031, "amostra_automatica"), QStringLiteral("1"));
    EXPECT_EQ(preEtiqueta(30031, "user_separacao_amostra"), QStringLiteral("KORVO"));
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("select data_separacao_amostra from "
                                          "korvo_pcp.pre_etiqueta where id_pre_etiqueta = 30031"))
                         .toDouble(),
                     agora);
    EXPECT_DOUBLE_EQ(
        valor(QStringLiteral(
                  "select data_criacao from korvo_pcp.pre_etiqueta where id_pre_etiqueta = 30031"))
            .toDouble(),
        agora);
    EXPECT_EQ(preEtiqueta(30031, "id_tabela_pcp"), QStringLiteral("1003"));
    EXPECT_EQ(preEtiqueta(30031, "ultima_etiqueta_lote"), QStringLiteral("0"));
    EXPECT_EQ(entradas(), 0);
    EXPECT_EQ(
        valor(QStringLiteral("select mensagem_erro from korvo_pcp.producao_automatica")).toText(),
        erro(CodigoErro::ERROR_0020));
    EXPECT_EQ(valor(QStringLiteral("select id_pre_etiqueta from korvo_pcp.producao_automatica"))
                  .toInt64(),
              30031);
}

TEST_F(LoteSeparacao, WeightPauseAndJoining) {
    struct Caso {
        const char* nome;
        int caixas;     // of this order already in lot 60
        double peso;    // each
        double tempo;   // the destination's pause, days
        double hora;    // now
        double criacao; // when the newest of them was weighed
        const char* situacao;
        int gramas; // the new box
        bool abre;
        const char* situacaoDepois; // of lot 60
    } casos[] = {
        {"990 + 12 reaches 1000", 45, 22, 0.5, kHoje + 0.5, kHoje + 0.49, "A", 12800, true, "F"},
        {"960 + 25 joins, no room left", 48, 20, 0.5, kHoje + 0.5, kHoje + 0.49, "A", 25800, false,
         "F"},
        {"a lighter box reopens a closed lot", 48, 20, 0.5, kHoje + 0.5, kHoje + 0.49, "F", 15800,
         false, "A"},
        {"13 hours since the last box", 10, 20, 0.5, kHoje + 0.9, kHoje + 0.9 - 13.0 / 24, "A",
         20800, true, "F"},
        {"no pause allowed", 10, 20, 0, kHoje + 0.5, kHoje + 0.4999, "A", 20800, true, "F"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        reiniciar();
        agora = caso.hora;
        destino(QStringLiteral("tempo_parada_lote = %1").arg(caso.tempo));
        lote(60, 1, 1000, caso.caixas * caso.peso, caso.situacao);
        caixasNoLote(60, caso.caixas, caso.peso, caso.criacao);
        ASSERT_TRUE(processar(30031, 4, caso.gramas)) << ciclo->vERRO.toStdString();
        EXPECT_EQ(lotes(), caso.abre ? 2 : 1);
        EXPECT_EQ(doLote("situacao", "id_lote_separacao = 60").toText(),
                  QLatin1String(caso.situacaoDepois));
        const double peso = caso.gramas / 1000.0 - 0.8;
        if (caso.abre) {
            EXPECT_NEAR(doLote("peso_produzido", "id_lote_separacao <> 60").toDouble(), peso, 1e-9);
            EXPECT_EQ(doLote("sequencia_lote", "id_lote_separacao <> 60").toInt64(), 2);
            EXPECT_EQ(preEtiqueta(30031, "sequencia_etiqueta"), QStringLiteral("1"));
            EXPECT_EQ(preEtiqueta(30031, "id_lote_separacao"),
                      doLote("id_lote_separacao", "id_lote_separacao <> 60").toText());
        } else {
            EXPECT_NEAR(doLote("peso_produzido", "id_lote_separacao = 60").toDouble(),
                        caso.caixas * caso.peso + peso, 1e-9);
            EXPECT_EQ(preEtiqueta(30031, "sequencia_etiqueta"), QString::number(caso.caixas + 1));
            EXPECT_EQ(preEtiqueta(30031, "id_lote_separacao"), QStringLiteral("60"));
        }
        EXPECT_EQ(preEtiqueta(30031, "amostra"), QStringLiteral("N"));
        EXPECT_EQ(entradas(), 1);
    }
}

// The product's newest lot of the day holds another order's boxes: this order has none there,
// so its first box opens a lot of its own.
TEST_F(LoteSeparacao, TheFirstBoxOfAnOrderOpensItsOwnLot) {
    executar(
        QStringLiteral(
            "insert into korvo_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao, "
            "data_programacao, situacao, prioridade, operacao, origem) values (1103, 1, 3, %1, "
            "'A', 5, 'P', 'P')")
            .arg(kHoje));
    executar(QStringLiteral("insert into korvo_pcp.item_tabela_pcp (id_item_tabela_pcp, "
                            "id_tabela_pcp, sequencial_produto, "
                            "situacao, quantidade_produzir, tipo_unidade_medida, id_ordem_venda) "
                            "values (11035, 1103, 1006, 'A', 2000, 'P', 1)"));
    lote(60, 1, 1000, 100);
    caixasNoLote(60, 5, 20, kHoje + 0.49, 1103);
    ASSERT_TRUE(processar(30031, 4, 20800));
    EXPECT_EQ(lotes(), 2);
    EXPECT_EQ(doLote("situacao", "id_lote_separacao = 60").toText(), QStringLiteral("F"));
}

TEST_F(LoteSeparacao, SamplesFirstLastAndRandom) {
    // 200 kg lots of a 20 kg product: 10 boxes; the first, the last and two drawn in between.
    // Boxes of 21 kg: the ninth leaves no room for another and is the last.
    destino(QStringLiteral(
        "utiliza_coleta_lote = 1, coleta_primeira_caixa_lote = 1, coleta_ultima_caixa_lote = 1, "
        "coleta_aleatoria_caixa_lote = 1, qtde_caixa_coleta_lote = 2, qtde_maxima_kg_lote = 200"));
    QList<int> amostras;
    for (int caixa = 1; caixa <= 9; ++caixa) {
        agora += 1.0 / 1440;
        processar(30030 + caixa, 4, 21800);
        if (ciclo->vERRO == erro(CodigoErro::ERROR_0020))
            amostras.append(caixa);
        else
            EXPECT_EQ(ciclo->vERRO, QString()) << caixa;
        EXPECT_EQ(preEtiqueta(30030 + caixa, "sequencia_etiqueta"), QString::number(caixa));
    }
    const QList<int> sorteadas = ciclo->posicoesAmostra.posicoes();
    ASSERT_EQ(sorteadas.size(), 2);
    EXPECT_GE(sorteadas.at(0), 2);
    EXPECT_LE(sorteadas.at(0), 6);
    QList<int> esperadas = {1, sorteadas.at(0), sorteadas.at(1), 9};
    esperadas.removeIf([](int p) { return p > 9; });
    esperadas.erase(std::unique(esperadas.begin(), esperadas.end()), esperadas.end());
    EXPECT_EQ(amostras, esperadas);
    EXPECT_EQ(lotes(), 1);
    EXPECT_EQ(
        contar(QStringLiteral("select count(*) from korvo_pcp.pre_etiqueta where amostra = 'S' "
                              "and id_pre_etiqueta between 30031 and 30039")),
        amostras.size());
    EXPECT_EQ(entradas(), 9 - amostras.size());
    EXPECT_EQ(doLote("situacao", "1 = 1").toText(), QStringLiteral("F"));
    EXPECT_NEAR(doLote("peso_produzido", "1 = 1").toDouble(), 9 * 21, 1e-9);
}

TEST_F(LoteSeparacao, WithoutRandomSamplesEveryOtherBoxIsRefusedAsNotSampled) {
    destino(QStringLiteral(
        "utiliza_coleta_lote = 1, coleta_primeira_caixa_lote = 1, qtde_maxima_kg_lote = 200"));
    EXPECT_FALSE(processar(30031, 4, 20800));
    EXPECT_EQ(ciclo->vERRO, erro(CodigoErro::ERROR_0020));
    EXPECT_FALSE(processar(30032, 4, 20800));
    EXPECT_EQ(ciclo->vERRO, erro(CodigoErro::ERROR_0018));
    // The pre-label is placed in the lot all the same.
    EXPECT_EQ(preEtiqueta(30032, "sequencia_etiqueta"), QStringLiteral("2"));
    EXPECT_EQ(preEtiqueta(30032, "amostra"), QStringLiteral("N"));
    EXPECT_EQ(entradas(), 0);
}

TEST_F(LoteSeparacao, TheBoxThatCompletesTheOrderIsASample) {
    executar(QStringLiteral("update korvo_pcp.item_tabela_pcp set quantidade_produzir = 60 where "
                            "id_item_tabela_pcp = 10035"));
    destino(QStringLiteral(
        "utiliza_coleta_lote = 1, coleta_ultima_caixa_lote = 1, coleta_aleatoria_caixa_lote = 1, "
        "qtde_caixa_coleta_lote = 0"));
    EXPECT_TRUE(processar(30031, 4, 20800));
    agora += 1.0 / 1440;
    EXPECT_TRUE(processar(30032, 4, 20800)); // 20 + 20 < 60
    EXPECT_EQ(preEtiqueta(30032, "ultima_etiqueta_lote"), QStringLiteral("0"));
    agora += 1.0 / 1440;
    EXPECT_FALSE(processar(30033, 4, 20800)); // 40 + 20 >= 60
    EXPECT_EQ(ciclo->vERRO, erro(CodigoErro::ERROR_0020));
    EXPECT_EQ(preEtiqueta(30033, "ultima_etiqueta_lote"), QStringLiteral("1"));
    EXPECT_EQ(preEtiqueta(30033, "amostra"), QStringLiteral("S"));
}

TEST_F(LoteSeparacao, OrderWeightIsEnforcedPerOrder) {
    struct Caso {
        const char* nome;
        const char* preparo;
        QString erro;
    } casos[] = {
        // The order's boxes of the day in lot 60 (40 kg) plus this one pass its 50 kg.
        {"over the order's quantity",
         "update korvo_pcp.item_tabela_pcp set quantidade_produzir = 50 where id_item_tabela_pcp = "
         "10035",
         erro(CodigoErro::ERROR_0021)},
        // The order's 190 kg in lots (today's and yesterday's) fill the destination's 190.
        {"over what the destination's lot still takes",
         "update korvo_pec.destino_abate set qtde_maxima_kg_lote = 190",
         erro(CodigoErro::ERROR_0021)},
        // Order 1103 started (100 kg in lots) and still lacks 1100 kg.
        {"another order must be finished first",
         "insert into korvo_pcp.pre_etiqueta (id_pre_etiqueta, id_linha_producao, "
         "sequencial_produto, id_tabela_pcp, peso_liquido, id_lote_separacao, sequencia_etiqueta, "
         "ultima_etiqueta_lote, "
         "data_criacao) values (180001, 3, 1006, 1103, 100, 61, 1, 0, 46370.5)",
         QStringLiteral("ERROR_0022: Operação não permitida! A O.P ( 1103 ), falta pesar 1.100,00 "
                        "Kg, é necessário concluir a mesma!")},
        // An order whose last lot label was printed is finished.
        {"a finished order does not hold the others",
         "insert into korvo_pcp.pre_etiqueta (id_pre_etiqueta, id_linha_producao, "
         "sequencial_produto, id_tabela_pcp, peso_liquido, id_lote_separacao, sequencia_etiqueta, "
         "ultima_etiqueta_lote, "
         "data_criacao) values (180001, 3, 1006, 1103, 100, 61, 1, 1, 46370.5)",
         QString()},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        reiniciar();
        destino(QStringLiteral("controle_lote_por_op = 1, qtde_maxima_kg_lote = 1200"));
        executar(QStringLiteral("insert into korvo_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, "
                                "id_linha_producao, "
                                "data_programacao, situacao, prioridade, operacao, origem) values "
                                "(1103, 1, 3, %1, 'A', 5, 'P', 'P')")
                     .arg(kHoje));
        executar(QStringLiteral("insert into korvo_pcp.item_tabela_pcp (id_item_tabela_pcp, "
                                "id_tabela_pcp, sequencial_produto, "
                                "situacao, quantidade_produzir, tipo_unidade_medida, "
                                "id_ordem_venda) values (11035, 1103, 1006, 'A', 2000, 'P', 1)"));
        lote(60, 1, 2000, 40);
        lote(61, 1, 2000, 150, "F", kHoje - 1);
        caixasNoLote(60, 2, 20, kHoje + 0.49);
        caixasNoLote(61, 3, 50, kHoje - 0.5, 1003, 170101);
        executar(QString::fromLatin1(caso.preparo));
        processar(30031, 4, 20800);
        EXPECT_EQ(ciclo->vERRO, caso.erro);
        if (!caso.erro.isEmpty()) {
            // Neither the lots nor the pre-label were touched.
            EXPECT_EQ(lotes(), 2);
            EXPECT_DOUBLE_EQ(doLote("peso_produzido", "id_lote_separacao = 60").toDouble(), 40);
            EXPECT_EQ(preEtiqueta(30031, "id_lote_separacao"), QString());
        }
    }
}

// A destination without random samples, or whose product has no box weight, must not leave a
// lot behind for a box that is never stored.
TEST_F(LoteSeparacao, LotsOfDestinationsWithoutRandomSamplesOrBoxWeight) {
    destino(QStringLiteral(
        "utiliza_coleta_lote = 1, coleta_aleatoria_caixa_lote = 1, qtde_caixa_coleta_lote = null"));
    EXPECT_TRUE(processar(30031, 4, 20800));
    EXPECT_EQ(lotes(), 1);
    EXPECT_TRUE(ciclo->posicoesAmostra.posicoes().isEmpty());

    reiniciar();
    destino(QStringLiteral("qtde_caixa_coleta_lote = 2"));
    executar(QStringLiteral(
        "update korvo_ven.produto set peso_liquido = 0 where sequencial_produto = 1006"));
    lerCaixa(30031, QStringLiteral("04"), 20800);
    EXPECT_THROW(ciclo->ProcessarCaixa(), korvo::Error);
    EXPECT_EQ(lotes(), 0);
    EXPECT_EQ(preEtiqueta(30031, "id_lote_separacao"), QString());
    EXPECT_EQ(entradas(), 0);
}

// The box's pre-label is marked as its lot's last label when every sample the lot plans was
// taken, or when what the pre-label already weighed in an earlier lot and this box pass the
// lot's limit.
TEST_F(LoteSeparacao, TheLotsLastLabelBySamplesTakenOrByTheEarlierWeight) {
    struct Caso {
        const char* nome;
        int amostrasDoLote;  // total_amostras of lot 60
        bool amostraTomada;  // one of its boxes is a sample
        double pesoAnterior; // of pre-label 30031 in today's earlier lot 59; 0: none
        const char* ultima;
    } casos[] = {
        {"every planned sample taken", 1, true, 0, "1"},
        {"a sample still due", 2, true, 0, "0"},
        {"earlier weight and this box pass the limit", 1, false, 985, "1"},
        {"earlier weight and this box within the limit", 1, false, 975, "0"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        reiniciar();
        lote(59, 1, 1000, caso.pesoAnterior);
        lote(60, 2, 1000, 40, "A", kHoje, 1006, caso.amostrasDoLote);
        caixasNoLote(60, 2, 20, kHoje + 0.49);
        if (caso.amostraTomada)
            executar(QStringLiteral(
                "update korvo_pcp.pre_etiqueta set amostra = 'S' where id_pre_etiqueta = 170001"));
        if (caso.pesoAnterior > 0)
            executar(QStringLiteral("update korvo_pcp.pre_etiqueta set id_lote_separacao = 59, "
                                    "sequencia_etiqueta = 1, peso_liquido = %1, id_tabela_pcp = "
                                    "1003, data_criacao = %2 where id_pre_etiqueta = 30031")
                         .arg(caso.pesoAnterior)
                         .arg(kHoje + 0.3));
        ASSERT_TRUE(processar(30031, 4, 20800)) << ciclo->vERRO.toStdString();
        EXPECT_EQ(preEtiqueta(30031, "id_lote_separacao"), QStringLiteral("60"));
        EXPECT_EQ(preEtiqueta(30031, "sequencia_etiqueta"), QStringLiteral("3"));
        EXPECT_EQ(preEtiqueta(30031, "ultima_etiqueta_lote"), QLatin1String(caso.ultima));
    }
}

// Several other orders of the product, destination and day: one not started, one that lacks
// less than an average box, and one that must be finished first, which the refusal names.
TEST_F(LoteSeparacao, AnotherStartedOrderIsNamedAmongSeveral) {
    destino(QStringLiteral("controle_lote_por_op = 1, qtde_maxima_kg_lote = 1200"));
    for (int ordem : {1103, 1104, 1105}) {
        executar(QStringLiteral("insert into korvo_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, "
                                "id_linha_producao, data_programacao, situacao, prioridade, "
                                "operacao, origem) values (%1, 1, 3, %2, 'A', 5, 'P', 'P')")
                     .arg(ordem)
                     .arg(kHoje));
        executar(QStringLiteral("insert into korvo_pcp.item_tabela_pcp (id_item_tabela_pcp, "
                                "id_tabela_pcp, sequencial_produto, situacao, quantidade_produzir, "
                                "tipo_unidade_medida, id_ordem_venda) values (%1, %2, 1006, 'A', "
                                "2000, 'P', 1)")
                     .arg(ordem * 10 + 5)
                     .arg(ordem));
    }
    lote(60, 1, 2000, 40);
    lote(61, 1, 2000, 1290, "F", kHoje - 1);
    caixasNoLote(60, 2, 20, kHoje + 0.49);
    caixasNoLote(61, 1, 1190, kHoje - 0.5, 1104, 180001); // lacks 10 kg, less than a box
    caixasNoLote(61, 1, 100, kHoje - 0.5, 1105, 180002);  // lacks 1100 kg
    EXPECT_FALSE(processar(30031, 4, 20800));
    EXPECT_EQ(ciclo->vERRO,
              QStringLiteral("ERROR_0022: Operação não permitida! A O.P ( 1105 ), falta pesar "
                             "1.100,00 Kg, é necessário concluir a mesma!"));
    EXPECT_EQ(preEtiqueta(30031, "id_lote_separacao"), QString());
    EXPECT_EQ(lotes(), 2);
}

// A destination without a pause set closes the running lot with every box, as a pause of 0.
TEST_F(LoteSeparacao, ANullPauseOpensALotForEveryBox) {
    destino(QStringLiteral("tempo_parada_lote = null"));
    lote(60, 1, 1000, 200);
    caixasNoLote(60, 10, 20, kHoje + 0.4999);
    ASSERT_TRUE(processar(30031, 4, 20800)) << ciclo->vERRO.toStdString();
    EXPECT_EQ(lotes(), 2);
    EXPECT_EQ(doLote("situacao", "id_lote_separacao = 60").toText(), QStringLiteral("F"));
    EXPECT_EQ(preEtiqueta(30031, "sequencia_etiqueta"), QStringLiteral("1"));
}

TEST(PosicoesAmostraTeste, EachPositionIsDrawnInItsWindow) {
    // A lot of 50 boxes with 2 random samples after a first-box sample: windows of 25 boxes.
    int menor = 100;
    int maior = 0;
    for (std::uint32_t semente = 1; semente <= 400; ++semente) {
        PosicoesAmostra posicoes;
        posicoes.semear(semente);
        posicoes.sortear(1, 25, 2);
        ASSERT_EQ(posicoes.posicoes().size(), 2);
        const int primeira = posicoes.posicoes().at(0);
        const int segunda = posicoes.posicoes().at(1);
        EXPECT_GE(primeira, 2);
        EXPECT_LE(primeira, 26);
        EXPECT_GE(segunda, primeira + 2);
        EXPECT_LE(segunda, primeira + 26);
        EXPECT_TRUE(posicoes.contem(primeira));
        EXPECT_FALSE(posicoes.contem(primeira + 1));
        menor = std::min(menor, primeira);
        maior = std::max(maior, primeira);
    }
    EXPECT_EQ(menor, 2);
    EXPECT_EQ(maior, 26);

    // An empty window gives its first box; the same seed gives the same lot.
    PosicoesAmostra estreito;
    estreito.sortear(0, 0, 3);
    EXPECT_EQ(estreito.posicoes(), (QList<int>{1, 3, 5}));
    PosicoesAmostra a;
    PosicoesAmostra b;
    a.semear(42);
    b.semear(42);
    a.sortear(1, 25, 2);
    b.sortear(1, 25, 2);
    EXPECT_EQ(a.posicoes(), b.posicoes());
}

} // namespace
