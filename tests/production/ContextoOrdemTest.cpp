#include "ProducaoTeste.h"

#include "platform/Error.h"
#include "platform/db/Query.h"
#include "production/TabelaErros.h"

using korvo::production::CodigoErro;
using korvo::production::TabelaErros;

namespace {

using ContextoOrdem = ProducaoTeste;

constexpr double hora(int h, int m) {
    return (h * 60 + m) / 1440.0;
}

// The serial line has the company's default order (no programming date, priority 9) and today's
// order 1004 (priority 1); its boxes belong to process 1.
TEST_F(ContextoOrdem, ProductionDayFollowsTheCompanysDayStart) {
    struct Caso {
        const char* inicioDia; // null: no day start
        double hora;
        double dia;
        const char* ordem;
    } casos[] = {
        {"05:00", hora(3, 10), kHoje - 1, "9000"}, // before the day start: yesterday, default order
        {"05:00", hora(4, 59), kHoje - 1, "9000"},
        {"05:00", hora(5, 0), kHoje, "1004"}, // equal texts are not lower
        {"05:00", hora(12, 0), kHoje, "1004"},
        {nullptr, hora(3, 10), kHoje, "1004"},
    };
    estacao->escolherLinha(4);
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.inicioDia ? caso.inicioDia : "null");
        SCOPED_TRACE(caso.hora);
        executar(caso.inicioDia
                     ? QStringLiteral("update korvo_pcp.parametros set hora_inicio_dia = '%1'")
                           .arg(QString::fromLatin1(caso.inicioDia))
                     : QStringLiteral("update korvo_pcp.parametros set hora_inicio_dia = null"));
        agora = kHoje + caso.hora;
        lerCaixa(40001, QStringLiteral("04"), 20800);
        ciclo->BuscarDetalhesProduto(ciclo->FCodigoProduto);
        EXPECT_EQ(ciclo->vERRO, QString());
        EXPECT_EQ(ciclo->numero_op, QString::fromLatin1(caso.ordem));
        EXPECT_DOUBLE_EQ(ciclo->data_producao.toDateTimeDays(), caso.dia);
        EXPECT_DOUBLE_EQ(ciclo->p_data, caso.dia);
        EXPECT_EQ(ciclo->data_producao.kind(), korvo::Variant::Kind::DateTime);
    }
}

TEST_F(ContextoOrdem, TheItemsOwnDatesOverrideTheComputedOnes) {
    struct Caso {
        const char* producao;
        const char* etiqueta;
        const char* abate;
        double dataProducao;
        double dataImpressa;
        double dataAbate;
    } casos[] = {
        {"kHoje - 3", "kHoje - 2", "kHoje - 5", kHoje - 3, kHoje - 2, kHoje - 5},
        {"kHoje - 3", "null", "null", kHoje - 3, kHoje - 3, kHoje + 0.5},
        {"null", "null", "null", kHoje, kHoje, kHoje + 0.5},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.producao);
        auto data = [](const char* texto) {
            return QString::fromLatin1(texto).replace(QStringLiteral("kHoje"),
                                                      QString::number(kHoje));
        };
        executar(QStringLiteral(
                     "update korvo_pcp.item_tabela_pcp set data_producao = %1, data_etiqueta = %2, "
                     "data_abate = %3 where id_item_tabela_pcp = 10011")
                     .arg(data(caso.producao), data(caso.etiqueta), data(caso.abate)));
        lerCaixa(10001, QStringLiteral("04"), 20800);
        ciclo->BuscarDetalhesProduto(ciclo->FCodigoProduto);
        ASSERT_EQ(ciclo->vERRO, QString());
        EXPECT_DOUBLE_EQ(ciclo->data_producao.toDateTimeDays(), caso.dataProducao);
        EXPECT_DOUBLE_EQ(ciclo->data_impressa.toDateTimeDays(), caso.dataImpressa);
        EXPECT_DOUBLE_EQ(ciclo->data_abate.toDateTimeDays(), caso.dataAbate);
    }
}

TEST_F(ContextoOrdem, ExpiryFromTheLabelDateTheDaysOrTheProduct) {
    struct Caso {
        const char* itemEtiqueta;
        const char* itemDias;
        const char* produtoDias;
        double validade; // 0: none
    } casos[] = {
        {"46370", "10", "90", 46380},     // the item's label date + its days
        {"null", "10", "90", kHoje + 10}, // production date + the item's days
        {"null", "null", "90", kHoje + 90},
        {"null", "null", "null", 0},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.itemDias);
        executar(
            QStringLiteral(
                "update korvo_pcp.item_tabela_pcp set data_etiqueta = %1, dias_validade = %2 "
                "where id_item_tabela_pcp = 10011")
                .arg(QString::fromLatin1(caso.itemEtiqueta), QString::fromLatin1(caso.itemDias)));
        executar(
            QStringLiteral(
                "update korvo_ven.produto set dias_validade = %1 where sequencial_produto = 1001")
                .arg(QString::fromLatin1(caso.produtoDias)));
        lerCaixa(10001, QStringLiteral("04"), 20800);
        ciclo->BuscarDetalhesProduto(ciclo->FCodigoProduto);
        ASSERT_EQ(ciclo->vERRO, QString());
        if (caso.validade == 0)
            EXPECT_TRUE(ciclo->data_Validade.isNull());
        else
            EXPECT_DOUBLE_EQ(ciclo->data_Validade.toDateTimeDays(), caso.validade);
    }
}

// Without an expiry date the box cannot be stored: the cycle's general error path takes it,
// before anything of the box is written.
TEST_F(ContextoOrdem, ABoxWithoutExpiryDateEndsTheCycleUnstored) {
    executar(QStringLiteral("update korvo_pcp.item_tabela_pcp set dias_validade = null where "
                            "id_item_tabela_pcp = 10011"));
    executar(QStringLiteral(
        "update korvo_ven.produto set dias_validade = null where sequencial_produto = 1001"));
    lerCaixa(10001, QStringLiteral("04"), 20800);
    EXPECT_THROW(ciclo->ProcessarCaixa(), korvo::Error);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from korvo_pcp.lote_entrada")), 0);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from korvo_pcp.producao_automatica")), 0);
}

// A product whose details do not come back (its order is of another origin) keeps the previous
// box's limits and has no product key: the first step that needs the key ends the cycle, and
// nothing of the box is written.
TEST_F(ContextoOrdem, AProductWithoutDetailsEndsTheCycle) {
    ASSERT_TRUE(processar(10001, 4, 20800));
    executar(
        QStringLiteral("update korvo_pcp.tabela_pcp set origem = 'T' where id_tabela_pcp = 1001"));
    lerCaixa(10002, QStringLiteral("04"), 20800);
    try {
        ciclo->ProcessarCaixa();
        FAIL() << "the box went through: " << ciclo->vERRO.toStdString();
    } catch (const korvo::Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("'' is not a valid floating point value"));
    }
    EXPECT_EQ(ciclo->FSequencialProduto, QString());
    EXPECT_EQ(ciclo->peso_minimo, 18);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from korvo_pcp.lote_entrada")), 1);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from korvo_pcp.producao_automatica")), 1);
}

TEST_F(ContextoOrdem, OrderByDefaultProgrammedDateAndPriority) {
    // A second order of line 1 programmed for yesterday, first in priority, origin "I".
    executar(QStringLiteral(
                 "insert into korvo_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, descricao, "
                 "id_linha_producao, data_programacao, situacao, prioridade, operacao, origem) "
                 "values (1101, 1, 'OP de ontem', 1, %1, 'A', 0, 'P', 'I')")
                 .arg(kHoje - 1));
    executar(QStringLiteral(
        "insert into korvo_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, "
        "sequencial_produto, situacao, prioridade_producao, quantidade_produzir, "
        "tipo_unidade_medida, qtd_minima_pecas, qtd_maxima_pecas, limite_minimo_peso, "
        "limite_maximo_peso, tara_embalagem) "
        "values (11011, 1101, 1001, 'A', 1, 500, 'U', 1, 20, 18, 22.5, 0.8)"));
    executar(QStringLiteral(
                 "insert into korvo_pcp.historico_horas_tabela_pcp (id_historico_horas_tabela_pcp, "
                 "id_tabela_pcp, data_hora_inicio, situacao_historico) values (11, 1101, %1, 'S')")
                 .arg(kHoje - 1));
    struct Caso {
        int linha;
        int preEtiqueta;
        const char* tipoProcesso;
        const char* preparo;
        const char* ordem;
        double generica;
    } casos[] = {
        // Today's order of line 4 comes before the company's default order (priority 1 < 9).
        {4, 40001, "D", nullptr, "1004", 0},
        // Without it, the default order, which has no programming date.
        {4, 40001, "D",
         "update korvo_pcp.tabela_pcp set data_programacao = data_programacao - 1 where "
         "id_tabela_pcp = 1004",
         "9000", 1},
        // Line 1 has no default order: the one programmed for today.
        {1, 10001, "D", nullptr, "1001", 0},
        // A line of process type "I" takes the order of highest priority whatever its date.
        {1, 10001, "I", nullptr, "1101", 0},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.ordem);
        if (caso.preparo)
            executar(QString::fromLatin1(caso.preparo));
        executar(QStringLiteral("update korvo_pcp.linha_producao set tipo_processo = '%1' where "
                                "id_linha_producao = %2")
                     .arg(QString::fromLatin1(caso.tipoProcesso))
                     .arg(caso.linha));
        estacao->escolherLinha(caso.linha);
        lerCaixa(caso.preEtiqueta, QStringLiteral("04"), 20800);
        ciclo->BuscarDetalhesProduto(ciclo->FCodigoProduto);
        EXPECT_EQ(ciclo->vERRO, QString());
        EXPECT_EQ(ciclo->numero_op, QString::fromLatin1(caso.ordem));
        EXPECT_EQ(ciclo->generica, caso.generica);
        EXPECT_EQ(
            contar(QStringLiteral(
                       "select count(*) from korvo.clausula_in where chave = 9 and numero = %1")
                       .arg(QString::fromLatin1(caso.ordem))),
            1);
    }
}

TEST_F(ContextoOrdem, NoOrderRefusesTheBox) {
    struct Caso {
        const char* preparo;
    } casos[] = {
        {"update korvo_pcp.item_tabela_pcp set situacao = 'C' where id_item_tabela_pcp = 10011"},
        // Production control on and the order paused.
        {"insert into korvo_pcp.historico_horas_tabela_pcp (id_historico_horas_tabela_pcp, "
         "id_tabela_pcp, "
         "data_hora_inicio, situacao_historico) values (99, 1001, 46371.25, 'P')"},
        // A line whose process is reprocessing searches no order.
        {"update korvo_pcp.linha_producao set tipo_processo = 'RE' where id_linha_producao = 1"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.preparo);
        reiniciar();
        executar(QString::fromLatin1(caso.preparo));
        EXPECT_FALSE(processar(10001, 4, 20800));
        EXPECT_EQ(ciclo->vERRO, TabelaErros::texto(CodigoErro::ERROR_0006));
        EXPECT_EQ(contar(QStringLiteral("select count(*) from korvo_pcp.lote_entrada")), 0);
        EXPECT_EQ(valor(QStringLiteral("select mensagem_erro from korvo_pcp.producao_automatica"))
                      .toText(),
                  TabelaErros::texto(CodigoErro::ERROR_0006));
    }
}

TEST_F(ContextoOrdem, LotParameterOfTheItem) {
    lerCaixa(10001, QStringLiteral("04"), 20800);
    ciclo->BuscarDetalhesProduto(ciclo->FCodigoProduto);
    EXPECT_EQ(ciclo->parametro_lote, 1);
    EXPECT_EQ(ciclo->numero_lote, QStringLiteral("2401"));
    EXPECT_EQ(ciclo->operacao_lote, QStringLiteral("PR"));
    // The next box's item has none: cleared.
    lerCaixa(10007, QStringLiteral("04"), 21000);
    ciclo->BuscarDetalhesProduto(ciclo->FCodigoProduto);
    EXPECT_EQ(ciclo->parametro_lote, 0);
    EXPECT_EQ(ciclo->numero_lote, QString());
}

} // namespace
