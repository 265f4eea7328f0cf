#include "WeighingTestSupport.h"

#include "platform/db/Query.h"
#include "weighing/Rotinas.h"

#include <gtest/gtest.h>

using namespace korvo::weighing;
using korvo::weighing::test::DemoDatabase;

namespace {

class Loader : public ::testing::Test {
protected:
    void SetUp() override {
        // Station TESTE: its row, a default item without a port of its own, a network item
        // with a model that has no routine, and an item without a model.
        db.exec(QStringLiteral(
            "INSERT INTO korvo_pcp.balanca (id_balanca, descricao_balanca, nome_modelo_balanca, "
            "rotina, forma_envio_peso, posicao_inicio_seq_pesagem, tamanho_seq_pesagem) "
            "VALUES (2, 'Balança Prix', 'Prix', NULL, 4, 5, 6)"));
        db.exec(QStringLiteral(
            "INSERT INTO korvo_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, "
            "estacao, "
            "balanca, porta, sleep, caracter_estab, caracter_zerada, mascara_string_peso, "
            "utiliza_estabilizacao_balanca, utiliza_estabilizacao_balancao, tamanho_string, "
            "numero_decimais, inicio_string, fim_string, posicoes_peso, posicoes_estab, "
            "quantidade_verificacao_peso, variacao_verificacao_peso, bits_segundos, bits_dados, "
            "bits_parada, paridade, controle_fluxo, intervalo_peso, armazena_buffer, porta_leitor, "
            "tipo_leitor, string_inicio_leitor, string_fim_leitor, bits_segundos_leitor, "
            "bits_dados_leitor, bits_parada_leitor, paridade_leitor, controle_fluxo_leitor, "
            "usa_spool_impressao_etiqueta, terminal_sem_porta_serial, equip_clas_bits_parada, "
            "porta_impressora_1, terminal_dif) "
            "VALUES (10, 1, 'TESTE', 'Modelo Posto', 'com9', 10, 'ST', 'Z', '9999,999', 0, 2, 6, "
            "2, "
            "2, 13, 3, 9, 4, 2.7, 4800, 7, 1.5, 'ímpar', 'hardware', 5, 1, 'com1', 'SERIAL', '<', "
            "'>', 19200, 8, 2, 'Par', 'Software', 1, 0, 1.6, 'LPT1', 3)"));
        db.exec(QStringLiteral(
            "INSERT INTO korvo_pcp.parametro_balanca_item (id_parametro_balanca_item, "
            "id_parametro_balanca, id_balanca, padrao, comunicacao, porta, sleep, tamanho_buffer, "
            "detectar_porta_serial) VALUES (11, 10, 1, 1, 'S', NULL, 50, NULL, 1)"));
        db.exec(QStringLiteral(
            "INSERT INTO korvo_pcp.parametro_balanca_item (id_parametro_balanca_item, "
            "id_parametro_balanca, id_balanca, padrao, comunicacao, porta, ip, ip_porta, "
            "tamanho_buffer, paridade, controle_fluxo, comando_leitura_balanca, "
            "protocolo_captura_peso) "
            "VALUES (12, 10, 2, 0, 'I', 'com5', '10.0.0.5', 9100, 17, 'N', 'XON', 3, 1)"));
        db.exec(QStringLiteral(
            "INSERT INTO korvo_pcp.parametro_balanca_item (id_parametro_balanca_item, "
            "id_parametro_balanca, id_balanca, padrao) VALUES (13, 10, NULL, 0)"));
        db.exec(QStringLiteral("INSERT INTO korvo_pcp.parametro_balanca (id_parametro_balanca, "
                               "codigo_empresa, estacao, "
                               "porta) VALUES (20, 1, 'SEMITENS', 'COM4')"));
    }

    DemoDatabase db;
};

TEST_F(Loader, DefaultItemTakesTheStationsValuesWhereItsOwnAreNull) {
    const TParametrizacaoPeriferico p =
        Rotinas::BuscarParametrizacaoPeriferico(1, QStringLiteral("TESTE"), 0);
    EXPECT_TRUE(p.Parametrizado);
    EXPECT_EQ(p.id_parametro_balanca_item.toDouble(), 11);
    EXPECT_EQ(p.id_parametro_balanca_item.kind(), korvo::Variant::Kind::Double);
    EXPECT_EQ(p.id_parametro_balanca.toDouble(), 10);
    EXPECT_EQ(p.PortaComunicacao, QStringLiteral("COM9")); // the station's, upper case
    EXPECT_EQ(p.TempoEspera, 50);                          // the item's own
    EXPECT_EQ(p.TamanhoBuffer, 0);                         // null
    EXPECT_EQ(p.Balanca, QStringLiteral("GENÉRICA"));
    EXPECT_EQ(p.TipoRotinaBalanca, QStringLiteral("G"));
    EXPECT_EQ(p.CaracterEstab, QStringLiteral("S"));
    EXPECT_EQ(p.CaracterOsc, QStringLiteral("Z"));
    EXPECT_EQ(p.MascaraStringPeso, QStringLiteral("9999,999"));
    EXPECT_EQ(p.UtilizaEstabilizacaoBalanca, 0);
    EXPECT_EQ(p.UtilizaEstabilizacaoBalancao, 2);
    EXPECT_EQ(p.TamanhoString, 6);
    EXPECT_EQ(p.NumeroDecimais, 2);
    EXPECT_EQ(p.CaracterInicio, 2);
    EXPECT_EQ(p.CaracterFim, 13);
    EXPECT_EQ(p.PosicoesInicioPeso, 3);
    EXPECT_EQ(p.PosicoesInicioEstab, 9);
    EXPECT_EQ(p.QuantidadeVerificacaoPeso, 4);
    EXPECT_EQ(p.VariacaoVerificacaoPeso, 3); // a whole number
    EXPECT_EQ(p.BitsSegundos, 4800);
    EXPECT_EQ(p.BitsDados, 7);
    EXPECT_EQ(p.BitsParada, 1.5);
    EXPECT_EQ(p.Paridade, ppImpar);
    EXPECT_EQ(p.ControleFluxo, cfHardware);
    EXPECT_EQ(p.IntervaloPeso, 5);
    EXPECT_TRUE(p.ArmazenaBuffer);
    EXPECT_EQ(p.PortaComunicacaoLeitor, QStringLiteral("COM1"));
    EXPECT_EQ(p.TipoLeitor, QStringLiteral("SERIAL"));
    EXPECT_EQ(p.StringInicioLeitor, QStringLiteral("<"));
    EXPECT_EQ(p.StringFimLeitor, QStringLiteral(">"));
    EXPECT_EQ(p.BitsSegundosLeitor, 19200);
    EXPECT_EQ(p.BitsParadaLeitor, 2);
    EXPECT_EQ(p.ParidadeLeitor, ppPar);
    EXPECT_EQ(p.ControleFluxoLeitor, cfSoftware);
    EXPECT_TRUE(p.UsaSpoolImpressaoEtiqueta);
    EXPECT_EQ(p.EquipClasBitsParada, 2); // a whole number
    EXPECT_EQ(p.portaImpressora1, QStringLiteral("LPT1"));
    EXPECT_EQ(p.terminalDIF, 3);
    EXPECT_EQ(p.balancaComunicacao, QStringLiteral("S"));
    EXPECT_EQ(p.detectar_porta_serial, 1);
    EXPECT_EQ(p.protocoloBalancaPrix, 0);
    // The reader of item 2 and the pH reader are not configured: nulls read as nothing.
    EXPECT_EQ(p.PortaComunicacaoLeitor2, QString());
    EXPECT_EQ(p.ParidadeLeitor2, ppEspaco);
    EXPECT_EQ(p.ControleFluxoLeitorPH, cfNenhum);
}

TEST_F(Loader, ChosenItemWithItsOwnPortAndModel) {
    const TParametrizacaoPeriferico p =
        Rotinas::BuscarParametrizacaoPeriferico(1, QStringLiteral("TESTE"), 12);
    EXPECT_EQ(p.id_parametro_balanca_item.toDouble(), 12);
    EXPECT_EQ(p.PortaComunicacao, QStringLiteral("COM5"));
    EXPECT_EQ(p.TempoEspera, 10); // the station's
    EXPECT_EQ(p.TamanhoBuffer, 17);
    EXPECT_EQ(p.Balanca, QStringLiteral("PRIX"));
    EXPECT_EQ(p.TipoRotinaBalanca, QStringLiteral("G")); // the model has no routine
    EXPECT_EQ(p.Paridade, ppEspaco);                     // "N"
    EXPECT_EQ(p.ControleFluxo, cfNenhum);                // "XON"
    EXPECT_EQ(p.ComandoLeituraPrix, 3);
    EXPECT_EQ(p.protocoloBalancaPrix, 1);
    EXPECT_EQ(p.protocoloCapturaPeso, 1);
    EXPECT_EQ(p.balancaComunicacao, QStringLiteral("I"));
    EXPECT_EQ(p.balancaIP, QStringLiteral("10.0.0.5"));
    EXPECT_EQ(p.balancaIpPorta, 9100);
    EXPECT_EQ(p.FormaEnvioPeso, 4); // the model's
    EXPECT_EQ(p.PosicaoInicioIndicadorPesagem, 5);
    EXPECT_EQ(p.TamanhoIndicadorPesagem, 6);
    EXPECT_EQ(p.detectar_porta_serial, 0);
}

TEST_F(Loader, ItemWithoutModelTakesTheStationsScaleName) {
    const TParametrizacaoPeriferico p =
        Rotinas::BuscarParametrizacaoPeriferico(1, QStringLiteral("TESTE"), 13);
    EXPECT_EQ(p.Balanca, QStringLiteral("MODELO POSTO"));
    EXPECT_EQ(p.TipoRotinaBalanca, QStringLiteral("G"));
}

TEST_F(Loader, StationWithoutItemsStillLoads) {
    const TParametrizacaoPeriferico p =
        Rotinas::BuscarParametrizacaoPeriferico(1, QStringLiteral("SEMITENS"), 0);
    EXPECT_TRUE(p.Parametrizado);
    EXPECT_EQ(p.PortaComunicacao, QStringLiteral("COM4"));
    EXPECT_EQ(p.id_parametro_balanca_item.toDouble(), 0);
    EXPECT_EQ(p.id_parametro_balanca.toDouble(), 20);
    EXPECT_EQ(p.TipoRotinaBalanca, QStringLiteral("G"));
    EXPECT_EQ(p.UtilizaEstabilizacaoBalanca, 0); // null reads 0 once a row is found
    // An item that the station does not have finds nothing.
    EXPECT_FALSE(
        Rotinas::BuscarParametrizacaoPeriferico(1, QStringLiteral("SEMITENS"), 11).Parametrizado);
}

TEST_F(Loader, NoRowLeavesTheResetRecord) {
    for (const auto& [empresa, estacao] : {std::pair{1, "NINGUEM"}, std::pair{2, "TESTE"}}) {
        SCOPED_TRACE(estacao);
        const TParametrizacaoPeriferico p =
            Rotinas::BuscarParametrizacaoPeriferico(empresa, QString::fromLatin1(estacao), 0);
        EXPECT_FALSE(p.Parametrizado);
        EXPECT_EQ(p.UtilizaEstabilizacaoBalanca, 1);
        EXPECT_EQ(p.UtilizaEstabilizacaoBalancao, 1);
        EXPECT_EQ(p.id_parametro_balanca_item.toDouble(), 0);
        EXPECT_EQ(p.id_parametro_balanca.toDouble(), 0);
        EXPECT_EQ(p.PortaComunicacao, QString());
        EXPECT_EQ(p.Paridade, ppNenhum);
        EXPECT_EQ(p.ControleFluxo, cfNenhum);
    }
}

TEST_F(Loader, ParityAndFlowControlWords) {
    const struct {
        const char* word; // nullptr: Null
        TParidadePeriferico paridade;
        TControleFluxo fluxo;
    } cases[] = {
        {"NENHUM", ppNenhum, cfNenhum},     {"nenhum", ppNenhum, cfNenhum},
        {"Par", ppPar, cfNenhum},           {"ímpar", ppImpar, cfNenhum},
        {"ÍMPAR", ppImpar, cfNenhum},       {"impar", ppEspaco, cfNenhum},
        {"marca", ppMarca, cfNenhum},       {"N", ppEspaco, cfNenhum},
        {"Hardware", ppEspaco, cfHardware}, {"software", ppEspaco, cfSoftware},
        {"XON", ppEspaco, cfNenhum},        {"Nenhum ", ppEspaco, cfNenhum},
        {nullptr, ppEspaco, cfNenhum},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word ? c.word : "(null)");
        korvo::db::Query q(db.connection(),
                           QStringLiteral("UPDATE korvo_pcp.parametro_balanca SET paridade = :w, "
                                          "controle_fluxo = :w WHERE id_parametro_balanca = 20"));
        q.setParam(QStringLiteral("w"),
                   c.word ? korvo::Variant(QString::fromUtf8(c.word)) : korvo::Variant::null());
        q.execSql();
        const TParametrizacaoPeriferico p =
            Rotinas::BuscarParametrizacaoPeriferico(1, QStringLiteral("SEMITENS"), 0);
        EXPECT_EQ(p.Paridade, c.paridade);
        EXPECT_EQ(p.ControleFluxo, c.fluxo);
    }
}

TEST_F(Loader, DemoWorkstation) {
    const TParametrizacaoPeriferico p =
        Rotinas::BuscarParametrizacaoPeriferico(1, QStringLiteral("DEMO"), 0);
    EXPECT_TRUE(p.Parametrizado);
    EXPECT_EQ(p.id_parametro_balanca_item.toDouble(), 1);
    EXPECT_EQ(p.PortaComunicacao, QStringLiteral("COM2"));
    EXPECT_EQ(p.balancaComunicacao, QStringLiteral("S"));
    EXPECT_EQ(p.TamanhoBuffer, 8);
    EXPECT_EQ(p.TamanhoString, 7);
    EXPECT_EQ(p.NumeroDecimais, 3);
    EXPECT_EQ(p.CaracterEstab, QStringLiteral("S"));
    EXPECT_EQ(p.PosicoesInicioEstab, 8);
    EXPECT_EQ(p.PortaComunicacaoLeitor, QStringLiteral("COM1"));
    const TParametrizacaoPeriferico rede =
        Rotinas::BuscarParametrizacaoPeriferico(1, QStringLiteral("DEMO"), 2);
    EXPECT_EQ(rede.balancaComunicacao, QStringLiteral("I"));
    EXPECT_EQ(rede.balancaIP, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(rede.balancaIpPorta, 4001);
}

} // namespace
