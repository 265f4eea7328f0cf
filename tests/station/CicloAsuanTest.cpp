#include "CicloTeste.h"

#include "OpcUaTestServer.h"
#include "PlcTeste.h"
#include "production/TabelaErros.h"
#include "station/TThreadLeitura.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <algorithm>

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
    // Unused pre-labels of line 1 for the boxes of a test.
    void preEtiquetas(int primeira, int quantidade) {
        for (int id = primeira; id < primeira + quantidade; ++id)
            executarSql(QStringLiteral("INSERT INTO korvo_pcp.pre_etiqueta (id_pre_etiqueta, "
                                       "id_linha_producao, sequencial_produto, amostra, "
                                       "amostra_automatica, ultima_etiqueta_lote, data_criacao) "
                                       "VALUES (%1, 1, 1001, 'N', 0, 0, SYSDATE)")
                            .arg(id));
    }
    qsizetype linhas(const QString& trecho) const {
        return std::count_if(monitorTotal.begin(), monitorTotal.end(),
                             [&](const QString& linha) { return linha.contains(trecho); });
    }
    void tagsDaLinha(const QString& linha, const QString& dados) {
        executarSql(QStringLiteral("UPDATE korvo_pcp.parametro_balanca SET "
                                   "plc_tag_identificador = '%1.DTR', "
                                   "plc_tag_read_item1 = '%1.%2', plc_tag_write_item1 = '%1.DSR'")
                        .arg(linha, dados));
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
    // A wait writes its lines when it starts and when DTR changes, not per look at the PLC.
    esperar([] { return false; }, 300);
    EXPECT_EQ(linhas(QStringLiteral("Inicio GetValue")), 2) << diagnostico();
    EXPECT_LE(linhas(QStringLiteral("Valor DTR = ")), 4) << diagnostico();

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

// The PLC puts the next box into the data tags while DTR is still "1" over a box the station
// already handled: the station reads it whole (DTR and the 32 data tags in one request), never
// a mix of the old box and the new one, and takes every box.
TEST_F(CicloAsuan, ANextBoxWrittenWhileDataReadyStaysAtOneIsReadWhole) {
    preEtiquetas(10101, 4);
    escolherLinha(1);
    ASSERT_TRUE(iniciar()) << diagnostico();
    ASSERT_TRUE(pronto()) << diagnostico();
    plc.caixa(caixa(10101));
    ASSERT_TRUE(esperarRegistros(1)) << diagnostico();
    for (int n = 1; n <= 3; ++n) {
        ASSERT_TRUE(pronto()) << diagnostico();
        plc.caixa(caixa(10100 + n)); // the same box again: DTR stays "1"
        esperar([] { return false; }, 100);
        plc.carregar(caixa(10101 + n));
        ASSERT_TRUE(esperarRegistros(n + 1)) << diagnostico();
    }
    parar();
    const QList<Registro> r = registros();
    ASSERT_EQ(r.size(), 4) << diagnostico();
    for (int n = 0; n < 4; ++n) {
        EXPECT_EQ(r.at(n).stringPlc, caixa(10101 + n));
        EXPECT_EQ(r.at(n).mensagem, QStringLiteral("Gerado Lote Entrada"));
    }
}

// A PLC that exposes a box's data only as one array node: "Linha3.DADOS[i]" is element i.
TEST_F(CicloAsuan, ABoxFromAnArrayNodeIsRecorded) {
    tagsDaLinha(QStringLiteral("ns=1;s=Linha3"), QStringLiteral("DADOS"));
    PlcTeste linha3;
    ASSERT_TRUE(linha3.conectar(servidor.url(), "ns=1;s=Linha3", "DADOS"));
    preEtiquetas(10201, 1);
    escolherLinha(1);
    ASSERT_TRUE(iniciar()) << diagnostico();
    ASSERT_TRUE(esperar([&] { return linha3.dsr() == QLatin1String("1"); })) << diagnostico();
    linha3.caixa(caixa(10201));
    ASSERT_TRUE(esperarRegistros(1)) << diagnostico();
    EXPECT_EQ(registros().at(0).stringPlc, caixa(10201));
    EXPECT_EQ(registros().at(0).mensagem, QStringLiteral("Gerado Lote Entrada"));
    EXPECT_TRUE(esperar([&] { return linha3.dtr() == QLatin1String("0"); }));
    parar();
}

// The PLC goes away while the station waits: crashed (its process killed) or frozen (stopped
// by SIGSTOP). The station records the loss once, says so, records nothing more, and takes the
// next box by itself once the PLC is back; or it is stopped meanwhile, promptly.
TEST_F(CicloAsuan, APlcThatGoesAwayGivesOneRecordAndTheStationGoesOnWhenItIsBack) {
    struct Caso {
        const char* nome;
        bool congelar;
        bool pararDuranteAFalta;
    };
    const Caso casos[] = {{"crashed, then back", false, false},
                          {"frozen, then back", true, false},
                          {"crashed, stopped meanwhile", false, true},
                          {"frozen, stopped meanwhile", true, true}};
    const QString semComunicacao = QStringLiteral("PLC sem comunicação - reconectando...");
    QList<double> tempos;
    const QObject contexto;
    QObject::connect(controller.get(), &korvo::station::StationController::caixaRegistrada,
                     &contexto, [&](double ms) { tempos.append(ms); });
    preEtiquetas(10301, 6);
    escolherLinha(1);
    int preEtiqueta = 10300;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const qsizetype antes = registros().size();
        const qsizetype avisosAntes = linhas(semComunicacao);
        ASSERT_TRUE(iniciar()) << diagnostico();
        ASSERT_TRUE(pronto()) << diagnostico();
        plc.caixa(caixa(++preEtiqueta));
        ASSERT_TRUE(esperarRegistros(antes + 1)) << diagnostico();
        ASSERT_TRUE(pronto());
        // Some time passes before the loss: its record is timed from the loss, not the box.
        esperar([] { return false; }, 1500);
        tempos.clear();

        caso.congelar ? servidor.freeze() : servidor.kill();
        ASSERT_TRUE(esperarRegistros(antes + 2, 20000)) << diagnostico();
        EXPECT_EQ(registros().at(antes + 1).mensagem, texto(CodigoErro::ERROR_9996));
        ASSERT_TRUE(esperar([&] { return !tempos.isEmpty(); }));
        EXPECT_LT(tempos.at(0), 1000) << "timed from the box before the loss";
        EXPECT_TRUE(esperar([&] { return controller->edtprogresso() == semComunicacao; }));
        esperar([] { return false; }, 1500);
        EXPECT_EQ(registros().size(), antes + 2) << "one record for the whole loss";
        EXPECT_EQ(linhas(semComunicacao), avisosAntes + 1);

        std::string erro;
        if (caso.pararDuranteAFalta) {
            QElapsedTimer relogio;
            relogio.start();
            parar();
            // Generous: what it catches is a stop that waits for the PLC's time-outs.
            EXPECT_LT(relogio.elapsed(), 3000);
            caso.congelar ? servidor.resume() : (void)servidor.restart(&erro);
            EXPECT_EQ(registros().size(), antes + 2);
            continue;
        }
        if (caso.congelar)
            servidor.resume();
        else
            ASSERT_TRUE(servidor.restart(&erro)) << erro;
        ASSERT_TRUE(esperar(
            [&] { return monitorContem(QStringLiteral("Comunicação com o PLC restabelecida")); },
            20000))
            << diagnostico();
        ASSERT_TRUE(pronto()) << diagnostico();
        plc.caixa(caixa(++preEtiqueta));
        ASSERT_TRUE(esperarRegistros(antes + 3)) << diagnostico();
        EXPECT_EQ(registros().at(antes + 2).mensagem, QStringLiteral("Gerado Lote Entrada"));
        EXPECT_EQ(registros().at(antes + 2).stringPlc, caixa(preEtiqueta));
        parar();
        EXPECT_EQ(registros().size(), antes + 3);
        monitorTotal.clear();
    }
}

// The headless station program on the Asuan line, the test playing the conveyor's PLC.
TEST_F(CicloAsuan, HeadlessStationTakesABoxFromThePlc) {
    QProcess estacao;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ClientName"), QStringLiteral("DEMO"));
    estacao.setProcessEnvironment(env);
    const QStringList argumentos = {
        QStringLiteral("--database"), dir.filePath(QStringLiteral("demo.db")),
        QStringLiteral("--headless"), QStringLiteral("--line"),
        QStringLiteral("1"),          QStringLiteral("--stop-after"),
        QStringLiteral("1")};

    // Without tag names the cycle is not prepared: exit code 4, and the output says why.
    executarSql(QStringLiteral("UPDATE korvo_pcp.parametro_balanca SET plc_tag_read_item1 = NULL"));
    estacao.start(QStringLiteral(KORVO_STATION_PROGRAM), argumentos);
    ASSERT_TRUE(estacao.waitForFinished(30000));
    const QString falha = QString::fromUtf8(estacao.readAllStandardOutput());
    EXPECT_EQ(estacao.exitCode(), 4) << falha.toStdString();
    EXPECT_TRUE(falha.contains(texto(CodigoErro::ERROR_9994))) << falha.toStdString();
    EXPECT_TRUE(falha.contains(QStringLiteral("não pôde ser preparado"))) << falha.toStdString();
    tags(QString::fromStdString(servidor.url()), QStringLiteral("ns=1;s=Linha1.DTR"));
    const qsizetype antes = registros().size();

    estacao.start(QStringLiteral(KORVO_STATION_PROGRAM), argumentos);
    ASSERT_TRUE(estacao.waitForStarted());
    ASSERT_TRUE(pronto()) << estacao.readAllStandardOutput().toStdString();
    plc.caixa(caixa(10004));
    // The test's printer answers only while events run here.
    ASSERT_TRUE(esperar([&] { return estacao.state() == QProcess::NotRunning; }, 30000));
    const QString saida = QString::fromUtf8(estacao.readAllStandardOutput());
    EXPECT_EQ(estacao.exitCode(), 0) << saida.toStdString();
    ASSERT_EQ(registros().size(), antes + 1) << saida.toStdString();
    EXPECT_EQ(registros().last().mensagem, QStringLiteral("Gerado Lote Entrada"));
    EXPECT_TRUE(saida.contains(QStringLiteral("DSR: ns=1;s=Linha1.DSR = 1")));
    // Stopping leaves the line's ERP-ready tag at "0".
    EXPECT_EQ(plc.dsr(), QStringLiteral("0"));
}
