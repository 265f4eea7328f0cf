#include "ProducaoTeste.h"

#include "platform/db/Query.h"

using korvo::db::Query;

namespace {

using OrdemPadrao = ProducaoTeste;
using NumeroCaixaDoCiclo = ProducaoTeste;
using EtiquetaDaCaixa = ProducaoTeste;

// A box of line 4 weighed at 03:10 with a 05:00 day start belongs to yesterday, when no order
// of the line was programmed: only the company's default order 9000 (priority 9) or, failing it,
// the line's priority list (today's order 1004 first) can take it. The default order skips the
// started-order check only when production control is explicitly off.
TEST_F(OrdemPadrao, TheDefaultOrderSkipsTheStartedCheckOnlyWithControlOff) {
    struct Caso {
        const char* controle;
        const char* situacaoHistorico; // of order 9000's newest history row
        const char* ordem;
        double generica;
    } casos[] = {
        {"null", "A", "1004", 0}, // control null: the default order must be resumed ('S')
        {"null", "S", "9000", 1},
        {"0", "A", "9000", 1},
        {"1", "A", "1004", 0},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(std::string(caso.controle) + " " + caso.situacaoHistorico);
        reiniciar();
        estacao->escolherLinha(4);
        executar(QStringLiteral("update korvo_pcp.parametros set hora_inicio_dia = '05:00', "
                                "utiliza_controle_producao = %1")
                     .arg(QLatin1String(caso.controle)));
        executar(QStringLiteral("insert into korvo_pcp.historico_horas_tabela_pcp "
                                "(id_historico_horas_tabela_pcp, id_tabela_pcp, data_hora_inicio, "
                                "situacao_historico) values (99, 9000, %1, '%2')")
                     .arg(kHoje + 0.1)
                     .arg(QLatin1String(caso.situacaoHistorico)));
        agora = kHoje + (3 * 60 + 10) / 1440.0;
        lerCaixa(40001, QStringLiteral("04"), 20800);
        ciclo->BuscarDetalhesProduto(ciclo->FCodigoProduto);
        EXPECT_EQ(ciclo->vERRO, QString());
        EXPECT_EQ(ciclo->numero_op, QLatin1String(caso.ordem));
        EXPECT_EQ(ciclo->generica, caso.generica);
        EXPECT_DOUBLE_EQ(ciclo->data_producao.toDateTimeDays(), kHoje - 1);
    }
}

// The cycle's box number takes the factory code of the box's own line or none: a code read for
// an earlier box must not reach a box whose line cannot be read (its number is then empty, as
// the company prints the code).
TEST_F(NumeroCaixaDoCiclo, AFactoryCodeThatCannotBeReadIsNotTheEarlierBoxs) {
    ASSERT_TRUE(processar(10001, 4, 20800));
    ASSERT_TRUE(ciclo->ultimaEtiqueta);
    EXPECT_EQ(ciclo->ultimaEtiqueta->numeroCaixa, QStringLiteral("00000001007"));
    EXPECT_EQ(ciclo->ultimaEtiqueta->codigoFabricaCodBar, QStringLiteral("7"));

    lerCaixa(10002, QStringLiteral("04"), 20800);
    // The line's factory code can no longer be read; the line's company still can.
    executar(QStringLiteral("alter table korvo_pcp.linha_producao rename column codigo_fabrica "
                            "to codigo_fabrica_antigo"));
    ASSERT_TRUE(ciclo->ProcessarCaixa()) << ciclo->vERRO.toStdString();
    EXPECT_TRUE(
        valor(QStringLiteral(
                  "select numero_caixa from korvo_pcp.lote_entrada where id_lote_entrada = 2"))
            .isNull());
    EXPECT_EQ(ciclo->ultimaEtiqueta->codigoFabricaCodBar, QString());
    EXPECT_EQ(ciclo->ultimaEtiqueta->numeroCaixa, QString());
    EXPECT_TRUE(estacao->monitor().contains(QStringLiteral("Gerado Numero Caixa:")));
}

// A reclassification lot parameter: the label shows species "RCL" and the company's
// reclassification movement type, while the stored entry keeps the production movement.
TEST_F(EtiquetaDaCaixa, AReclassificationLotGivesRCL) {
    executar(QStringLiteral("insert into korvo_pcp.parametro_lote (id_parametro_lote, descricao, "
                            "numero_lote, operacao_lote) values (3, 'Reclassificação', '7001', "
                            "'RC')"));
    executar(QStringLiteral("update korvo_pcp.item_tabela_pcp set id_parametro_lote = 3 where "
                            "id_item_tabela_pcp = 10011"));
    struct Caso {
        const char* reclassificacao;
        double tipoMovimento;
    } casos[] = {{"3", 3}, {"null", 1}};
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.reclassificacao);
        executar(QStringLiteral("update korvo_pcp.parametros set reclassificacao = %1")
                     .arg(QLatin1String(caso.reclassificacao)));
        ASSERT_TRUE(processar(10001, 4, 20800)) << ciclo->vERRO.toStdString();
        const korvo::labels::TEtiqueta& etq = *ciclo->ultimaEtiqueta;
        EXPECT_EQ(etq.especieMovimento, QStringLiteral("RCL"));
        EXPECT_EQ(etq.tipoMovimento, caso.tipoMovimento);
        EXPECT_EQ(etq.numeroLote, 7001);
        EXPECT_EQ(etq.idParametroLote, 3);
    }
    Query entradas(*connection, QStringLiteral("select distinct especie_movimento, tipo_movimento "
                                               "from korvo_pcp.lote_entrada"));
    entradas.open();
    EXPECT_EQ(entradas.recordCount(), 1);
    EXPECT_EQ(entradas.field(QStringLiteral("especie_movimento")).asString(),
              QStringLiteral("PRD"));
    EXPECT_EQ(entradas.field(QStringLiteral("tipo_movimento")).asInteger(), 1);
}

// On a line of process "T" and for a reprocess operation ("RE") the label carries none of the
// order's slaughter data (slaughter date, freezing date, sex) and no lot parameter.
TEST_F(EtiquetaDaCaixa, NoOrderDataOnReprocessAndTLines) {
    const QString dadosDoItem =
        QStringLiteral("update korvo_pcp.item_tabela_pcp set sexo = 'M', dias_congelamento = 30, "
                       "data_abate = %1 where id_item_tabela_pcp = 10011")
            .arg(kHoje - 2);
    // A line of process "T" whose order is of origin "T".
    executar(dadosDoItem);
    executar(QStringLiteral(
        "update korvo_pcp.linha_producao set tipo_processo = 'T' where id_linha_producao = 1"));
    executar(
        QStringLiteral("update korvo_pcp.tabela_pcp set origem = 'T' where id_tabela_pcp = 1001"));
    ASSERT_TRUE(processar(10001, 4, 20800)) << ciclo->vERRO.toStdString();
    const korvo::labels::TEtiqueta linhaT = *ciclo->ultimaEtiqueta;
    EXPECT_EQ(linhaT.origemProcessoLinha, QStringLiteral("T"));
    EXPECT_TRUE(linhaT.dataAbate.isNull());
    EXPECT_TRUE(linhaT.dataCongelamento.isNull());
    EXPECT_TRUE(linhaT.sexo.isNull());
    EXPECT_EQ(linhaT.idParametroLote, 0);
    EXPECT_EQ(linhaT.numeroLote, 0);
    EXPECT_EQ(linhaT.especieMovimento, QStringLiteral("PRD"));

    // The same box's label on a process line, then for a reprocess operation: the order's data
    // and the item's layout are left out (the material's layout is used).
    reiniciar();
    executar(dadosDoItem);
    executar(QStringLiteral(
        "update korvo_pcp.item_tabela_pcp set id_layout_exp = 2 where id_item_tabela_pcp = 10011"));
    ASSERT_TRUE(processar(10001, 4, 20800)) << ciclo->vERRO.toStdString();
    const korvo::labels::TEtiqueta producao = *ciclo->ultimaEtiqueta;
    EXPECT_DOUBLE_EQ(producao.dataAbate.toDateTimeDays(), kHoje - 2);
    EXPECT_DOUBLE_EQ(producao.dataCongelamento.toDateTimeDays(), kHoje + 30);
    EXPECT_EQ(producao.sexo.toText(), QStringLiteral("M"));
    EXPECT_EQ(producao.idLayoutImpressao, 2);
    ciclo->Operacao = QStringLiteral("RE");
    ciclo->GerarEtiqueta(1, QStringLiteral("00000009007"));
    const korvo::labels::TEtiqueta reprocesso = *ciclo->ultimaEtiqueta;
    EXPECT_EQ(reprocesso.operacaoProcessoTela, QStringLiteral("RE"));
    EXPECT_TRUE(reprocesso.dataAbate.isNull());
    EXPECT_TRUE(reprocesso.dataCongelamento.isNull());
    EXPECT_TRUE(reprocesso.sexo.isNull());
    EXPECT_EQ(reprocesso.idLayoutImpressao, 1);
}

} // namespace
