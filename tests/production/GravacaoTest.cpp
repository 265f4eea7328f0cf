#include "ProducaoTeste.h"

#include "platform/db/Query.h"
#include "production/TabelaErros.h"

#include <QDir>
#include <QTcpServer>

using korvo::Variant;
using korvo::db::Query;
using korvo::production::CicloProducao;
using korvo::production::CodigoErro;
using korvo::production::TabelaErros;

namespace {

using Gravacao = ProducaoTeste;

// The row a statement returns, column by column, in the plant's text form.
QMap<QString, Variant> linha(korvo::db::Connection& connection, const QString& sql) {
    Query q(connection, sql);
    q.open();
    QMap<QString, Variant> valores;
    for (qsizetype i = 0; i < q.columns().size(); ++i)
        valores.insert(q.columns().at(i).name.toLower(), q.field(i).value());
    return valores;
}

TEST_F(Gravacao, AnAcceptedBoxIsStoredLoggedAndLabelled) {
    estacao->setCodigoSIF(1234);
    agora = kHoje + 0.625; // 15:00
    ASSERT_TRUE(processar(10001, 4, 20800)) << ciclo->vERRO.toStdString();
    EXPECT_EQ(ciclo->vERRO, QString());

    const auto entrada = linha(*connection, QStringLiteral("select * from korvo_pcp.lote_entrada"));
    const QMap<QString, double> numeros = {
        {"id_lote_entrada", 1},
        {"data_producao", kHoje},
        {"sequencial_produto", 1001},
        {"peso", 20},
        {"tipo_movimento", 1},
        {"data_validade", kHoje + 90},
        {"quantidade", 4},
        {"tara_total", 0.8},
        {"estorno", 0},
        {"segunda_via", 0},
        {"reprocessamento", 0},
        {"reimpressao", 0},
        {"producao", 1},
        {"liberado", 0},
        {"codigo_almoxarifado", 10},
        {"tara_embalagem", 0.8},
        {"tara_caixa", 0.8},
        {"data_etiqueta", kHoje + 0.625},
        {"id_idioma", 14},
        {"data_impressa", kHoje},
        {"id_tabela_pcp", 1001},
        {"id_item_tabela_pcp", 10011},
        {"id_parametro_lote", 1},
        {"id_linha_producao", 1},
        {"codigo_sif", 1234},
        {"utiliza_processo_producao", 0},
        {"peso_recipiente", 0},
        {"qtde_vara", 0},
        {"tara_total_vara", 0},
        {"data_abate", kHoje},
    };
    for (auto it = numeros.begin(); it != numeros.end(); ++it)
        EXPECT_NEAR(entrada.value(it.key()).toDouble(), it.value(), 1e-9) << it.key().toStdString();
    EXPECT_EQ(entrada.value(QStringLiteral("numero_caixa")).toText(),
              QStringLiteral("00000001007"));
    EXPECT_EQ(entrada.value(QStringLiteral("especie_movimento")).toText(), QStringLiteral("PRD"));
    EXPECT_EQ(entrada.value(QStringLiteral("tipo_embalagem")).toText(), QStringLiteral("1"));
    EXPECT_EQ(entrada.value(QStringLiteral("usuario_criacao")).toText(), QStringLiteral("KORVO"));
    EXPECT_EQ(entrada.value(QStringLiteral("origem")).toText(), QStringLiteral("P"));
    EXPECT_EQ(entrada.value(QStringLiteral("nome_terminal")).toText(), QStringLiteral("DEMO"));
    for (const char* nulo : {"sexo", "id_ordem_venda", "peso_padrao_real", "id_processo"})
        EXPECT_TRUE(entrada.value(QLatin1String(nulo)).isNull()) << nulo;

    const auto registro =
        linha(*connection, QStringLiteral("select * from korvo_pcp.producao_automatica"));
    EXPECT_EQ(registro.value(QStringLiteral("id_producao_automatica")).toInt64(), 1);
    EXPECT_EQ(registro.value(QStringLiteral("id_linha_producao")).toInt64(), 1);
    EXPECT_EQ(registro.value(QStringLiteral("id_pre_etiqueta")).toInt64(), 10001);
    EXPECT_EQ(registro.value(QStringLiteral("id_lote_entrada")).toInt64(), 1);
    EXPECT_DOUBLE_EQ(registro.value(QStringLiteral("data_producao")).toDouble(), kHoje);
    EXPECT_DOUBLE_EQ(registro.value(QStringLiteral("data_criacao")).toDouble(), kHoje + 0.625);
    EXPECT_EQ(registro.value(QStringLiteral("usuario_criacao")).toText(), QStringLiteral("KORVO"));
    EXPECT_EQ(registro.value(QStringLiteral("string_plc")).toText(),
              QStringLiteral("0001001010000010001R1004%20800g"));
    EXPECT_EQ(registro.value(QStringLiteral("mensagem_erro")).toText(),
              QStringLiteral("Gerado Lote Entrada"));
    EXPECT_EQ(registro.value(QStringLiteral("id_tabela_pcp")).toInt64(), 1001);
    EXPECT_EQ(registro.value(QStringLiteral("origem_automatica")).toInt64(), 1);

    EXPECT_EQ(estacao->monitor(),
              (QStringList{QStringLiteral("Gerando Numero Caixa"),
                           QStringLiteral("Gerado Numero Caixa:00000001007"),
                           QStringLiteral("Inicio TGeraEtiquetaTesteira.CriarEtq(etq)"),
                           QStringLiteral("Fim TGeraEtiquetaTesteira.CriarEtq(etq)")}));
    EXPECT_TRUE(etiquetasImpressas().contains("Cx 00000001007"));
    EXPECT_TRUE(avisos.calls().isEmpty());
}

TEST_F(Gravacao, TheLabelRecordOfAnAcceptedBox) {
    executar(QStringLiteral("update korvo_pcp.item_tabela_pcp set id_parametro_lote = 2, sexo = "
                            "'M', dias_congelamento = 30, "
                            "data_abate = %1 where id_item_tabela_pcp = 10011")
                 .arg(kHoje - 2));
    ASSERT_TRUE(processar(10001, 4, 20800));
    ASSERT_TRUE(ciclo->ultimaEtiqueta);
    const korvo::labels::TEtiqueta& etq = *ciclo->ultimaEtiqueta;
    EXPECT_TRUE(etq.imprimeTesteira);
    EXPECT_FALSE(etq.geraLoteEntrada || etq.validaTesteira || etq.usaSpoolImpressora ||
                 etq.validaPeso);
    EXPECT_EQ(etq.qtdEtiquetas, 1);
    EXPECT_EQ(etq.numeroCaixa, QStringLiteral("00000001007"));
    EXPECT_TRUE(etq.imprimeCodigoFabricaCodBar);
    EXPECT_EQ(etq.codigoFabricaCodBar, QStringLiteral("7"));
    // A reprocess lot parameter: species "REP" with the company's reprocess movement type.
    EXPECT_EQ(etq.especieMovimento, QStringLiteral("REP"));
    EXPECT_EQ(etq.tipoMovimento, 2);
    EXPECT_EQ(etq.numeroLote, 9001);
    EXPECT_EQ(etq.idParametroLote, 2);
    EXPECT_DOUBLE_EQ(etq.pesoLiquido, 20);
    EXPECT_DOUBLE_EQ(etq.pesoBruto, 20);
    EXPECT_DOUBLE_EQ(etq.tara, 0.8);
    EXPECT_DOUBLE_EQ(etq.dataProducao, kHoje);
    EXPECT_DOUBLE_EQ(etq.dataValidade, kHoje + 90);
    EXPECT_DOUBLE_EQ(etq.dataAbate.toDateTimeDays(), kHoje - 2);
    EXPECT_DOUBLE_EQ(etq.dataCongelamento.toDateTimeDays(), kHoje + 30);
    EXPECT_EQ(etq.sexo.toText(), QStringLiteral("M"));
    EXPECT_EQ(etq.idLayoutImpressao, 1);
    EXPECT_EQ(etq.portaImpressora, arquivoEtiquetas);
    EXPECT_EQ(etq.idTabelaPcp.toDouble(), 1001);
    EXPECT_EQ(etq.idItemTabelaPcp.toDouble(), 10011);
    EXPECT_EQ(etq.codigoProduto, QStringLiteral("100101"));
    EXPECT_EQ(etq.qtdPcMinima, 1);
    EXPECT_EQ(etq.qtdPcMaxima, 20);
    EXPECT_EQ(etq.unidadeMedidaProduto, QStringLiteral("U"));
    EXPECT_EQ(etq.idLinhaProducao, 1);
    EXPECT_EQ(etq.nomeTerminal, QStringLiteral("DEMO"));
    EXPECT_TRUE(etq.idLoteAnteriorRep.isNull());
    EXPECT_TRUE(etq.codigoCliente.isNull());
    // The stored entry keeps the production movement.
    EXPECT_EQ(
        valor(QStringLiteral("select especie_movimento from korvo_pcp.lote_entrada")).toText(),
        QStringLiteral("PRD"));
}

// The bag of a plastic-packed box stays on the product: the label shows it in the gross weight.
TEST_F(Gravacao, TheLabelOfAPlasticPackedBox) {
    ASSERT_TRUE(processar(10007, 4, 21000)) << ciclo->vERRO.toStdString();
    const korvo::labels::TEtiqueta& etq = *ciclo->ultimaEtiqueta;
    EXPECT_NEAR(etq.pesoLiquido, 20.75, 1e-9);
    EXPECT_NEAR(etq.pesoBruto, 21.95, 1e-9);
    EXPECT_NEAR(etq.tara, 1.4, 1e-9);
    EXPECT_NEAR(etq.taraCaixa, 1.2, 1e-9);
}

TEST_F(Gravacao, LabelLayoutOfTheItemOrOfTheMaterial) {
    struct Caso {
        const char* preparo;
        double layout;
    } casos[] = {
        {nullptr, 1},
        // An item without a layout of its own prints none, whatever its material has.
        {"update korvo_pcp.item_tabela_pcp set id_layout_exp = null where id_item_tabela_pcp = "
         "10011",
         0},
        // The reprocess layout when the company asks for it on reprocess lines.
        {"update korvo_pcp.item_tabela_pcp set id_layout_exp_reprocesso = 2 where "
         "id_item_tabela_pcp = 10011; "
         "update korvo_pcp.parametros set informar_layout_reprocesso = 1; "
         "update korvo_pcp.linha_producao set tipo_processo = 'RP' where id_linha_producao = 1",
         2},
        {"update korvo_pcp.item_tabela_pcp set id_layout_exp_reprocesso = 2 where "
         "id_item_tabela_pcp = 10011",
         1},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.preparo ? caso.preparo : "");
        reiniciar();
        // The origin an earlier box left: a reprocess line does not change it.
        ciclo->Origem = QStringLiteral("P");
        if (caso.preparo) {
            for (const QString& sql : QString::fromLatin1(caso.preparo).split(QStringLiteral("; ")))
                executar(sql);
        }
        lerCaixa(10001, QStringLiteral("04"), 20800);
        ciclo->BuscarDetalhesProduto(ciclo->FCodigoProduto);
        ASSERT_EQ(ciclo->vERRO, QString());
        EXPECT_EQ(ciclo->BuscarLayoutImpressao(), caso.layout);
    }
    // Without product details, the material's layout while it is active.
    reiniciar();
    lerCaixa(10001, QStringLiteral("04"), 20800);
    EXPECT_EQ(ciclo->BuscarLayoutImpressao(), 1);
    executar(QStringLiteral("update korvo_ven.layout_exp set ativo = 0 where id_layout_exp = 1"));
    EXPECT_EQ(ciclo->BuscarLayoutImpressao(), 0);
}

TEST_F(Gravacao, BoxNumbersFollowTheCompanysMask) {
    struct Caso {
        const char* mascara;
        int imprimeEmpresa;
        const char* codigoFabrica;
        int sequencia;
        const char* numero;
    } casos[] = {
        {"'000000'", 0, "'7'", 4521, "004521"},
        {"'000000'", 1, "'7'", 4521, "004521007"},
        {"'000000'", 0, "'7'", 1234567, "1234567"}, // the mask is a minimum width
        {"null", 0, "'7'", 5, "00000005"},
        {"'000000'", 1, "null", 4521, ""}, // no factory code to append
        {"'000000'", 1, "'7A'", 4521, ""},
        {"'CX-000000'", 0, "'7'", 4521, "CX-004521"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.numero);
        reiniciar();
        executar(QStringLiteral("update korvo_pcp.parametro_numero_etiqueta set "
                                "formato_numero_caixa = %1, imprime_empresa = %2")
                     .arg(QLatin1String(caso.mascara))
                     .arg(caso.imprimeEmpresa));
        executar(QStringLiteral("update korvo_pcp.linha_producao set codigo_fabrica = %1 where "
                                "id_linha_producao = 1")
                     .arg(QLatin1String(caso.codigoFabrica)));
        executar(QStringLiteral("update sys__sequence set next_value = %1 where name = "
                                "'korvo_pcp__sq_numero_caixa'")
                     .arg(caso.sequencia));
        // An empty number is no reason to refuse the box: it is stored without one.
        ASSERT_TRUE(processar(10001, 4, 20800)) << ciclo->vERRO.toStdString();
        EXPECT_EQ(valor(QStringLiteral("select numero_caixa from korvo_pcp.lote_entrada")).toText(),
                  QLatin1String(caso.numero));
        EXPECT_TRUE(estacao->monitor().contains(QStringLiteral("Gerado Numero Caixa:") +
                                                QLatin1String(caso.numero)));
    }
}

TEST_F(Gravacao, RefusedBoxesAreLogged) {
    struct Caso {
        const char* nome;
        int linhaEscolhida;
        int linhaCaixa;
        const char* preEtiqueta;
        QString erro;
        CicloProducao::Registro registro;
        const char* linhaGravada;
        const char* preEtiquetaGravada; // null: none
        const char* ordemGravada;
    } casos[] = {
        {"weight", 1, 1, "0000010001", TabelaErros::texto(CodigoErro::ERROR_0008),
         CicloProducao::Registro::Caixa, "1", "10001", "1001"},
        {"unknown pre-label", 4, 0, "0000099999", TabelaErros::texto(CodigoErro::ERROR_0004),
         CicloProducao::Registro::Caixa, "4", nullptr, nullptr},
        {"no pre-label read", 1, 0, "", TabelaErros::texto(CodigoErro::ERROR_0001),
         CicloProducao::Registro::Caixa, "1", nullptr, nullptr},
        {"the \"TODAS\" line", 0, 0, "0000010001", TabelaErros::texto(CodigoErro::ERROR_0014),
         CicloProducao::Registro::Caixa, "0", "10001", nullptr},
        {"a reader text that is no number", 1, 0, "00000ABCDE",
         TabelaErros::texto(CodigoErro::ERROR_0014), CicloProducao::Registro::Caixa, "1", nullptr,
         nullptr},
        {"the cycle's general error", 4, 0, "0000010001", QString(),
         CicloProducao::Registro::FalhaCiclo, "0", "10001", nullptr},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        reiniciar();
        estacao->escolherLinha(caso.linhaEscolhida);
        if (caso.linhaCaixa > 0) {
            EXPECT_FALSE(processar(10001, 4, 7000));
        } else {
            ciclo->LimparLeitura();
            ciclo->FNumeroCaixa = QLatin1String(caso.preEtiqueta);
            ciclo->FRetorno =
                QStringLiteral("000100101") + ciclo->FNumeroCaixa + QStringLiteral("R1004%20800g");
            ciclo->vERRO = caso.erro;
            ciclo->RegistrarErroProducao(caso.registro);
        }
        const auto registro =
            linha(*connection, QStringLiteral("select * from korvo_pcp.producao_automatica"));
        EXPECT_EQ(registro.value(QStringLiteral("mensagem_erro")).toText(), caso.erro);
        EXPECT_EQ(registro.value(QStringLiteral("id_linha_producao")).toText(),
                  caso.linhaGravada ? QLatin1String(caso.linhaGravada) : QString());
        EXPECT_EQ(registro.value(QStringLiteral("id_pre_etiqueta")).toText(),
                  caso.preEtiquetaGravada ? QLatin1String(caso.preEtiquetaGravada) : QString());
        EXPECT_EQ(registro.value(QStringLiteral("id_tabela_pcp")).toText(),
                  caso.ordemGravada ? QLatin1String(caso.ordemGravada) : QString());
        EXPECT_TRUE(registro.value(QStringLiteral("id_lote_entrada")).isNull());
        EXPECT_EQ(registro.value(QStringLiteral("string_plc")).toText(), ciclo->FRetorno);
        if (caso.linhaCaixa > 0)
            EXPECT_DOUBLE_EQ(registro.value(QStringLiteral("data_producao")).toDouble(), kHoje);
        else
            EXPECT_TRUE(registro.value(QStringLiteral("data_producao")).isNull());
        EXPECT_EQ(contar(QStringLiteral("select count(*) from korvo_pcp.lote_entrada")), 0);
    }
}

// A label that never reached its printer: the job could not start, the port is a folder, a
// network printer's port on 127.0.0.1 refuses the connection, or one takes the label and never
// confirms it. The box stays stored, a row records the label error and the cycle's refusal step
// records it once more, so the grid shows the box without its label.
TEST_F(Gravacao, ALabelThatNeverReachedThePrinter) {
    enum class Porta { Arquivo, Pasta, Recusa, Muda };
    struct Caso {
        const char* nome;
        bool naoInicia;
        Porta porta;
        QString aviso; // what the job showed; its port in %1
    };
    const Caso casos[] = {
        {"job not started", true, Porta::Arquivo, {}},
        {"port is a folder", false, Porta::Pasta,
         QStringLiteral("Problemas ao abrir a porta %1 da impressora !")},
        {"network port refused", false, Porta::Recusa,
         QStringLiteral("Problemas ao abrir a porta %1 da impressora !")},
        {"network printer silent", false, Porta::Muda,
         QStringLiteral("Problemas ao fechar a conexão com a impressora !")},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        reiniciar();
        avisos.clear();
        ciclo->falharCriacaoEtiqueta = caso.naoInicia;
        // Listening with no one accepting: the kernel takes the label, nothing ever answers.
        QTcpServer muda;
        QString porta = arquivoEtiquetas;
        if (caso.porta == Porta::Pasta) {
            ASSERT_TRUE(QDir().mkpath(arquivoEtiquetas));
        } else if (caso.porta != Porta::Arquivo) {
            ASSERT_TRUE(muda.listen(QHostAddress::LocalHost));
            porta = QStringLiteral("tcp://127.0.0.1:%1").arg(muda.serverPort());
            if (caso.porta == Porta::Recusa)
                muda.close();
            executar(QStringLiteral("UPDATE korvo_pcp.parametro_balanca SET porta_impressora_1 = "
                                    "'%1'")
                         .arg(porta));
            estacao->escolherLinha(1);
        }
        EXPECT_TRUE(processar(10001, 4, 20800));
        EXPECT_EQ(ciclo->vERRO, TabelaErros::texto(CodigoErro::ERROR_9992));
        EXPECT_EQ(contar(QStringLiteral("select count(*) from korvo_pcp.lote_entrada")), 1);
        Query registros(
            *connection,
            QStringLiteral("select mensagem_erro, id_pre_etiqueta, id_lote_entrada, id_tabela_pcp, "
                           "id_linha_producao, data_producao from korvo_pcp.producao_automatica "
                           "order by id_producao_automatica"));
        registros.open();
        ASSERT_EQ(registros.recordCount(), 3);
        EXPECT_EQ(registros.field(QStringLiteral("mensagem_erro")).asString(),
                  QStringLiteral("Gerado Lote Entrada"));
        for (int i = 0; i < 2; ++i) {
            registros.next();
            EXPECT_EQ(registros.field(QStringLiteral("mensagem_erro")).asString(),
                      TabelaErros::texto(CodigoErro::ERROR_9992));
            EXPECT_EQ(registros.field(QStringLiteral("id_pre_etiqueta")).asInteger(), 10001);
            EXPECT_EQ(registros.field(QStringLiteral("id_lote_entrada")).asInteger(), 1);
            EXPECT_EQ(registros.field(QStringLiteral("id_tabela_pcp")).asInteger(), 1001);
            EXPECT_EQ(registros.field(QStringLiteral("id_linha_producao")).asInteger(), 1);
            EXPECT_DOUBLE_EQ(registros.field(QStringLiteral("data_producao")).asFloat(), kHoje);
        }
        EXPECT_TRUE(estacao->monitor().contains(
            QStringLiteral("Inicio TGeraEtiquetaTesteira.CriarEtq(etq)")));
        EXPECT_EQ(
            estacao->monitor().contains(QStringLiteral("Fim TGeraEtiquetaTesteira.CriarEtq(etq)")),
            !caso.naoInicia);
        // The job still shows the operator why, as before.
        ASSERT_EQ(avisos.calls().size(), caso.aviso.isEmpty() ? 0 : 1);
        if (!caso.aviso.isEmpty()) {
            EXPECT_EQ(avisos.calls().first().text,
                      QString(caso.aviso).replace(QStringLiteral("%1"), porta));
        }
        EXPECT_TRUE(etiquetasImpressas().isEmpty());
    }
}

TEST_F(Gravacao, ABoxWithoutProductCodeGetsNoLabel) {
    ASSERT_TRUE(processar(10001, 4, 20800));
    const QByteArray antes = etiquetasImpressas();
    ciclo->FCodigoProduto = QStringLiteral("  ");
    ciclo->GerarEtiqueta(1, QStringLiteral("123"));
    EXPECT_EQ(etiquetasImpressas(), antes);
}

TEST_F(Gravacao, PerBoxStateIsClearedAndTheRestKept) {
    ASSERT_TRUE(processar(10001, 4, 20800));
    ciclo->utiliza_rendimento = Variant(1);
    const int limpezas = estacao->limpezasSerial;
    ciclo->LimparLeitura();
    EXPECT_EQ(estacao->limpezasSerial, limpezas + 1);
    for (const QString* texto :
         {&ciclo->vERRO, &ciclo->FCodigoProduto, &ciclo->FNumeroCaixa, &ciclo->FPecas,
          &ciclo->FPeso, &ciclo->FSequencialProduto, &ciclo->FRetorno, &ciclo->numero_op})
        EXPECT_TRUE(texto->isEmpty());
    EXPECT_TRUE(ciclo->data_producao.isNull());
    EXPECT_TRUE(ciclo->data_Validade.isNull());
    EXPECT_TRUE(ciclo->data_abate.isNull());
    EXPECT_EQ(ciclo->vIdLoteEntrada, 0);
    EXPECT_EQ(ciclo->vEmpresa, 0);
    EXPECT_TRUE(ciclo->layout_padrao);
    EXPECT_EQ(ciclo->utiliza_rendimento.toDouble(), 1);
    EXPECT_EQ(ciclo->vLinhaProducao, 1); // the line stays until the next box is read
}

} // namespace
