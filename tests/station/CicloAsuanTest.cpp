#include "CicloTeste.h"

#include "OpcUaTestServer.h"
#include "PlcTeste.h"
#include "production/TabelaErros.h"
#include "station/TThreadLeitura.h"

#include <QCoreApplication>
#include <QProcess>
#include <QThread>

using korvo::production::CodigoErro;
using korvo::production::TabelaErros;

namespace {

QString texto(CodigoErro codigo) {
    return TabelaErros::texto(codigo);
}

QString caixa(int preEtiqueta, const char* pecas = "04") {
    return QStringLiteral("000100101%1R10%2%20800g")
        .arg(preEtiqueta, 10, 10, QLatin1Char('0'))
        .arg(QLatin1String(pecas));
}

} // namespace

// The Asuan line of the demo plant, its tags on a simulated PLC started for each test.
class CicloAsuan : public CicloTeste {
protected:
    void SetUp() override {
        const std::string why = OpcUaTestServer::unavailableReason();
        if (!why.empty())
            GTEST_SKIP() << "no simulated PLC: " << why;
        CicloTeste::SetUp();
        std::string error;
        ASSERT_TRUE(servidor.start(WTCLIENT_TEST_SERVER_SCRIPT, {}, &error)) << error;
        tags(QString::fromStdString(servidor.url()), QStringLiteral("ns=1;s=Linha1.DTR"));
        ASSERT_TRUE(plc.conectar(servidor.url()));
    }
    void tags(const QString& servidorTags, const QString& identificador) {
        executarSql(QStringLiteral("UPDATE korvo_pcp.parametro_balanca SET plc_tag_server = '%1', "
                                   "plc_tag_identificador = '%2', "
                                   "plc_tag_read_item1 = 'ns=1;s=Linha1.DATA', "
                                   "plc_tag_write_item1 = 'ns=1;s=Linha1.DSR'")
                        .arg(servidorTags, identificador));
    }
    bool pronto() {
        return esperar([&] { return plc.dsr() == QLatin1String("1"); });
    }

    OpcUaTestServer servidor;
    PlcTeste plc;
};

TEST_F(CicloAsuan, ABoxPlacedByThePlcIsRecordedAndTheHandshakeRuns) {
    escolherLinha(1);
    ASSERT_TRUE(iniciar()) << diagnostico();
    ASSERT_TRUE(pronto()) << diagnostico();
    plc.caixa(caixa(10001));
    ASSERT_TRUE(esperarRegistros(1)) << diagnostico();
    EXPECT_EQ(registros().at(0).mensagem, QStringLiteral("Gerado Lote Entrada"));
    EXPECT_EQ(registros().at(0).stringPlc, caixa(10001));
    // The station took the box (DTR and DSR back to "0"), then is ready again.
    EXPECT_TRUE(esperar([&] { return plc.dtr() == QLatin1String("0"); }));
    ASSERT_TRUE(pronto());
    EXPECT_TRUE(monitorContem(QStringLiteral("DTR: ns=1;s=Linha1.DTR = 0")));
    EXPECT_TRUE(monitorContem(QStringLiteral("\"GetValue myitemdata0\" : valor retornado 48")));

    // The same 32 characters with data ready again are the same box: nothing is recorded.
    plc.setDtr(QStringLiteral("1"));
    esperar([] { return false; }, 300);
    EXPECT_EQ(registros().size(), 1);

    // Pieces "00" are refused on an Asuan line.
    plc.caixa(caixa(10002, "00"));
    ASSERT_TRUE(esperarRegistros(2)) << diagnostico();
    EXPECT_EQ(registros().at(1).mensagem, texto(CodigoErro::ERROR_0010));

    parar();
    EXPECT_EQ(plc.dsr(), QStringLiteral("0"));
    EXPECT_EQ(registros().size(), 2);
}

TEST_F(CicloAsuan, PreparationFailuresLeaveTheStationStopped) {
    escolherLinha(1);
    // No tag library where the station looks for it.
    controller->setPastasBibliotecaTags({dir.filePath(QStringLiteral("vazia"))});
    EXPECT_FALSE(iniciar());
    ASSERT_EQ(registros().size(), 1);
    EXPECT_EQ(registros().at(0).mensagem, texto(CodigoErro::ERROR_9994));
    ASSERT_FALSE(avisos.calls().isEmpty());
    EXPECT_TRUE(avisos.calls().last().text.startsWith(
        QStringLiteral("Ocorreu uma falha na carga da biblioteca dinâmica \"")));
    EXPECT_TRUE(controller->vErroThread);
    controller->setPastasBibliotecaTags({});

    // A data-ready tag the PLC does not have.
    tags(QString::fromStdString(servidor.url()), QStringLiteral("ns=1;s=Linha1.NAO_EXISTE"));
    EXPECT_FALSE(iniciar());
    ASSERT_EQ(registros().size(), 2);
    EXPECT_EQ(registros().at(1).mensagem, texto(CodigoErro::ERROR_9996));

    // No tag server: a warning, no record.
    tags(QStringLiteral("opc.tcp://127.0.0.1:%1").arg(OpcUaTestServer::freePort()),
         QStringLiteral("ns=1;s=Linha1.DTR"));
    avisos.clear();
    EXPECT_FALSE(iniciar());
    EXPECT_EQ(registros().size(), 2);
    ASSERT_FALSE(avisos.calls().isEmpty());
    EXPECT_EQ(avisos.calls().last().text, texto(CodigoErro::ERROR_9995));
    EXPECT_FALSE(controller->executando());
    EXPECT_EQ(controller->ciclosAtivos(), 0);
}

// The periodic rebuild stops the cycle and starts a new one; nothing is recorded for it and
// the next box is taken by the new cycle.
TEST_F(CicloAsuan, RebuildingTheTagLinkLeavesNoRecord) {
    escolherLinha(1);
    controller->setIntervaloTimerThread(std::chrono::milliseconds(300));
    ASSERT_TRUE(iniciar());
    EXPECT_TRUE(controller->timerThreadAtivo());
    esperar([] { return false; }, 1500);
    EXPECT_TRUE(registros().isEmpty()) << diagnostico();
    EXPECT_TRUE(controller->executando());
    controller->setIntervaloTimerThread(std::chrono::minutes(25));
    ASSERT_TRUE(esperar([&] { return controller->ciclosAtivos() == 1; }));
    ASSERT_TRUE(pronto());
    plc.caixa(caixa(10003));
    ASSERT_TRUE(esperarRegistros(1)) << diagnostico();
    EXPECT_EQ(registros().at(0).mensagem, QStringLiteral("Gerado Lote Entrada"));
    parar();
    EXPECT_FALSE(controller->timerThreadAtivo());
}

// The headless station program on the Asuan line, the test playing the conveyor's PLC.
TEST_F(CicloAsuan, HeadlessStationTakesABoxFromThePlc) {
    QProcess estacao;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ClientName"), QStringLiteral("DEMO"));
    estacao.setProcessEnvironment(env);
    estacao.start(QStringLiteral(KORVO_STATION_PROGRAM),
                  {QStringLiteral("--database"), dir.filePath(QStringLiteral("demo.db")),
                   QStringLiteral("--headless"), QStringLiteral("--line"), QStringLiteral("1"),
                   QStringLiteral("--stop-after"), QStringLiteral("1")});
    ASSERT_TRUE(estacao.waitForStarted());
    ASSERT_TRUE(pronto()) << estacao.readAllStandardOutput().toStdString();
    plc.caixa(caixa(10004));
    ASSERT_TRUE(estacao.waitForFinished(30000));
    const QString saida = QString::fromUtf8(estacao.readAllStandardOutput());
    EXPECT_EQ(estacao.exitCode(), 0) << saida.toStdString();
    ASSERT_EQ(registros().size(), 1) << saida.toStdString();
    EXPECT_EQ(registros().at(0).mensagem, QStringLiteral("Gerado Lote Entrada"));
    EXPECT_TRUE(saida.contains(QStringLiteral("DSR: ns=1;s=Linha1.DSR = 1")));
    // Stopping leaves the line's ERP-ready tag at "0".
    EXPECT_EQ(plc.dsr(), QStringLiteral("0"));
}
