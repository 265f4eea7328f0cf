/*
 * Builds a fresh plant for each station test and drives the station through its start button.
 * SetUp copies a database template, points the demo's label printer at a local server and creates
 * the controller on that data. Tests then pick a line, start it, feed its equipment and compare
 * the rows the cycles store. Waiting goes through esperar, which runs the Qt event loop on the
 * test's own thread, so sockets are served only while a test waits. TearDown stops the cycles
 * before it frees what they use.
 */
#include "CicloTeste.h"

#include "host/TDataModule_Library.h"
#include "hostdb/EmbeddedDatabase.h"
#include "platform/db/Query.h"
#include "station/TThreadLeitura.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTcpSocket>
#include <QThread>

using korvo::db::Connection;
using korvo::db::Query;
using korvo::host::DataModule_Library;
using korvo::host::TDataModule_Library;
using korvo::hostdb::EmbeddedDatabase;
using korvo::hostdb::SessionState;
using korvo::station::StationController;

namespace {

// The demo plant is built once per run and copied for every test.
const QString& demoModelo() {
    // Static, so the template outlives the single tests and its folder is removed when the process
    // ends.
    static QTemporaryDir pasta;
    static const QString caminho = [] {
        const QString arquivo = pasta.filePath(QStringLiteral("modelo.db"));
        SessionState sessao;
        // Noon of the day in kHoje; keep it equal to the session clock in SetUp, or the demo's
        // dates no longer fit the tests' today.
        sessao.clock = [] { return 46371.5; };
        EmbeddedDatabase::createDemo(arquivo, sessao);
        return arquivo;
    }();
    return caminho;
}

} // namespace

ImpressoraTeste::ImpressoraTeste() {
    QObject::connect(&servidor_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* cliente = servidor_.nextPendingConnection()) {
            // Both handlers share this buffer, which lives until the socket and its connections
            // are gone.
            auto recebido = std::make_shared<QByteArray>();
            QObject::connect(cliente, &QTcpSocket::readyRead, cliente,
                             [cliente, recebido] { recebido->append(cliente->readAll()); });
            // A label counts only once its sender disconnects, so labels are listed in the order
            // their connections close.
            QObject::connect(cliente, &QTcpSocket::disconnected, this, [this, cliente, recebido] {
                if (cliente->isOpen())
                    recebido->append(cliente->readAll());
                etiquetas_.append(*recebido);
                cliente->deleteLater();
            });
        }
    });
    // Port 0 lets the system pick a free port, which porta() then reports.
    servidor_.listen(QHostAddress::LocalHost, 0);
}

void CicloTeste::SetUpTestSuite() {
    if (!QCoreApplication::instance()) {
        // QCoreApplication keeps references to argc and argv, so they must last as long as it
        // does.
        static int argc = 1;
        static char name[] = "test_station";
        static char* argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
    }
}

void CicloTeste::SetUp() {
    ASSERT_TRUE(dir.isValid());
    qputenv("ClientName", "DEMO");
    qputenv("KORVO_WORK_FOLDER", dir.filePath(QStringLiteral("trabalho")).toLocal8Bit());
    const QString caminho = dir.filePath(QStringLiteral("demo.db"));
    ASSERT_TRUE(QFile::copy(demoModelo(), caminho));
    SessionState sessao;
    sessao.clock = [] { return kHoje + 0.5; };
    connection = std::make_unique<Connection>(std::make_unique<EmbeddedDatabase>(caminho, sessao));
    DataModule_Library = new TDataModule_Library;
    DataModule_Library->Database1.attach(connection.get());
    impressora = std::make_unique<ImpressoraTeste>();
    executarSql(QStringLiteral("UPDATE korvo_pcp.parametro_balanca SET porta_impressora_1 = "
                               "'tcp://127.0.0.1:%1'")
                    .arg(impressora->porta()));
    controller = std::make_unique<StationController>(DataModule_Library->Database1, avisos);
    controller->setPausaConfirmacao(std::chrono::milliseconds(0));
}

void CicloTeste::TearDown() {
    // A failed assertion in SetUp still leads here, possibly before the controller exists.
    if (controller) {
        controller->FormClose();
        esperar([this] { return controller->ciclosAtivos() == 0; });
        // The last label job may still be closing its connection.
        QThread::msleep(20);
        QCoreApplication::processEvents();
    }
    // Users go before what they use: the controller holds Database1, which in turn points to the
    // connection.
    controller.reset();
    delete DataModule_Library;
    DataModule_Library = nullptr;
    connection.reset();
    qunsetenv("KORVO_WORK_FOLDER");
}

void CicloTeste::escolherLinha(int linha) {
    // The controller is the context object, so the link ends with it; a test that replaces the
    // controller calls this method again.
    QObject::connect(controller.get(), &StationController::linhaMonitorada, controller.get(),
                     [this](const QString& texto) { monitorTotal.append(texto); });
    controller->FormShow();
    controller->setMonitorar(true);
    ASSERT_TRUE(controller->selecionarLinha(linha));
}

void CicloTeste::executarSql(const QString& sql) {
    Query q(*connection, sql);
    q.execSql();
}

bool CicloTeste::iniciar() {
    controller->btnInicioClick();
    return controller->executando();
}

void CicloTeste::parar() {
    // The same button starts and stops, so pressing it on a stopped station would start a cycle.
    if (controller->executando())
        controller->btnInicioClick();
    EXPECT_TRUE(esperar([this] { return controller->ciclosAtivos() == 0; }));
}

bool CicloTeste::esperar(const std::function<bool()>& condicao, int milissegundos) {
    QDeadlineTimer prazo(milissegundos);
    // The condition is tested before the deadline, so one that already holds succeeds even with 0
    // ms. One that is always false makes a pause that still handles events.
    while (!condicao()) {
        if (prazo.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}

QList<CicloTeste::Registro> CicloTeste::registros() const {
    Query q(*connection,
            QStringLiteral("SELECT mensagem_erro, id_pre_etiqueta, string_plc, id_lote_entrada "
                           "FROM korvo_pcp.producao_automatica ORDER BY id_producao_automatica"));
    q.open();
    QList<Registro> lista;
    for (; !q.eof(); q.next())
        lista.append({q.field(QStringLiteral("mensagem_erro")).asString(),
                      q.field(QStringLiteral("id_pre_etiqueta")).asString(),
                      q.field(QStringLiteral("string_plc")).asString(),
                      !q.field(QStringLiteral("id_lote_entrada")).isNull()});
    return lista;
}

bool CicloTeste::esperarRegistros(int quantidade, int milissegundos) {
    // More rows than asked for also pass; a test that needs an exact count checks the size itself.
    return esperar([&] { return registros().size() >= quantidade; }, milissegundos);
}

bool CicloTeste::monitorContem(const QString& trecho) const {
    for (const QString& linha : monitorTotal)
        if (linha.contains(trecho))
            return true;
    return false;
}

quint16 CicloTeste::portaLivre() {
    // The probe closes on return, which frees the port for the station to listen on.
    QTcpServer sonda;
    sonda.listen(QHostAddress::LocalHost, 0);
    return sonda.serverPort();
}

bool CicloTeste::esperarConexao(QTcpSocket& socket, quint16 porta) {
    return esperar([&] {
        if (socket.state() == QAbstractSocket::ConnectedState)
            return true;
        // A refused attempt falls back to this state and is retried on the next poll; one still
        // connecting is left alone.
        if (socket.state() == QAbstractSocket::UnconnectedState)
            socket.connectToHost(QHostAddress::LocalHost, porta);
        return false;
    });
}

std::string CicloTeste::diagnostico() const {
    QStringList linhas = controller->monitorLog();
    for (const korvo::RecordingNotifier::Call& aviso : avisos.calls())
        linhas.append(QStringLiteral("AVISO: ") + aviso.text);
    return linhas.join(QLatin1Char('\n')).toStdString();
}
