// The station as a plant runs it: korvo-station --headless and the korvo-sim equipment and
// printer simulators as separate processes on one embedded database file, over real sockets
// and pseudo-terminals.

#include "OpcUaTestServer.h"
#include "hostdb/EmbeddedDatabase.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

using korvo::db::Connection;
using korvo::db::Query;
using korvo::hostdb::EmbeddedDatabase;

namespace {

// Both paths come from macros that must expand to string literals when this test is compiled,
// since QStringLiteral accepts nothing else.
const QString kStation = QStringLiteral(KORVO_STATION_PROGRAM);
const QString kSim = QStringLiteral(KORVO_SIM_PROGRAM);

// What each kind of box the simulator sends must leave in the station's log table.
QString esperado(const QString& tipo) {
    // The values are prefixes of the stored message, not whole texts: "ERROR_0004" matches
    // whatever wording follows it. "zero" and "silent" share ERROR_0002, so the record alone does
    // not tell those two apart. A kind newly used in a --faults list needs its entry here, because
    // value() has no result of its own for a missing key.
    static const QHash<QString, QString> codigos{
        {QStringLiteral("valid"), QStringLiteral("Gerado Lote Entrada")},
        {QStringLiteral("unknown"), QStringLiteral("ERROR_0004")},
        {QStringLiteral("used"), QStringLiteral("ERROR_0005")},
        {QStringLiteral("zero"), QStringLiteral("ERROR_0002")},
        {QStringLiteral("silent"), QStringLiteral("ERROR_0002")},
        {QStringLiteral("short"), QStringLiteral("ERROR_0019")},
        {QStringLiteral("noleido"), QStringLiteral("ERROR_0023")},
        {QStringLiteral("erro1"), QStringLiteral("ERROR_0024")},
        {QStringLiteral("erro2"), QStringLiteral("ERROR_0025")},
        {QStringLiteral("erro3"), QStringLiteral("ERROR_0026")},
        {QStringLiteral("erro4"), QStringLiteral("ERROR_0027")},
        {QStringLiteral("pieces00"), QStringLiteral("ERROR_0010")}};
    return codigos.value(tipo);
}

class StationLinks : public ::testing::Test {
protected:
    // The order matters: --init-demo has to finish writing the database file before the connection
    // opens it, and the connection has to exist before iniciarImpressora stores the printer's
    // address through it.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        db = dir.filePath(QStringLiteral("plant.db"));
        QProcess init;
        init.start(kStation, {QStringLiteral("--init-demo"), db});
        ASSERT_TRUE(init.waitForFinished(60000));
        ASSERT_EQ(init.exitCode(), 0);
        connection = std::make_unique<Connection>(std::make_unique<EmbeddedDatabase>(db));
        iniciarImpressora();
    }
    // The printer simulator has no other stop in the fixture, so it is ended here. The station is
    // still running only when a test returned early. Waiting after kill() makes sure neither
    // process is using the temporary directory when it is removed.
    void TearDown() override {
        for (QProcess* p : {&station, &printer}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
    }

    // Runs one statement on the fixture's own connection. The tests use it to write ports and
    // addresses into the database before they start the station that has to find them there.
    void sql(const QString& texto) {
        Query q(*connection, texto);
        q.execSql();
    }
    // Polls until the file has content and returns it trimmed, or an empty string once the tries
    // run out. The default of 10000 ms gives 200 tries, 50 ms apart.
    QString lerArquivo(const QString& caminho, int milissegundos = 10000) {
        for (int i = 0; i < milissegundos / 50; ++i) {
            QFile f(caminho);
            // The size check keeps a file that has been created but not yet written from being
            // taken as the answer; the next turn opens it again.
            if (f.open(QIODevice::ReadOnly) && f.size() > 0)
                return QString::fromUtf8(f.readAll()).trimmed();
            QThread::msleep(50);
        }
        return {};
    }
    // An ASSERT in this helper leaves only the helper, not the SetUp that called it, which is why
    // it stays the last step there.
    void iniciarImpressora() {
        const QString pronto = dir.filePath(QStringLiteral("printer.ready"));
        // Port 0 leaves the choice of port to the system, so parallel runs do not collide. The
        // simulator reports the port it got through the ready file.
        printer.start(kSim,
                      {QStringLiteral("printer"), QStringLiteral("--port"), QStringLiteral("0"),
                       QStringLiteral("--out"), dir.filePath(QStringLiteral("labels")),
                       QStringLiteral("--ready-file"), pronto});
        const QString porta = lerArquivo(pronto);
        ASSERT_FALSE(porta.isEmpty()) << "printer simulator did not start";
        sql(QStringLiteral("UPDATE korvo_pcp.parametro_balanca SET porta_impressora_1 = "
                           "'tcp://127.0.0.1:%1'")
                .arg(porta));
    }
    // Returns as soon as the process has started, which does not mean that its line is ready.
    // Settings the station needs must already be in the database, and a caller that depends on a
    // later state has to wait for it in the output.
    void iniciarEstacao(int linha, int caixas, const QStringList& extra = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ClientName"), QStringLiteral("DEMO"));
        // The serial test hands this same folder to the simulator as --work-folder; the two paths
        // must stay equal for the processes to find each other.
        env.insert(QStringLiteral("KORVO_WORK_FOLDER"), dir.filePath(QStringLiteral("work")));
        station.setProcessEnvironment(env);
        station.start(kStation,
                      QStringList{QStringLiteral("--database"), db, QStringLiteral("--headless"),
                                  QStringLiteral("--line"), QString::number(linha),
                                  QStringLiteral("--stop-after"), QString::number(caixas)} +
                          extra);
        ASSERT_TRUE(station.waitForStarted());
    }
    // Runs the equipment simulator to its end; returns its output.
    QString simular(const QStringList& args) {
        // EXPECT is used instead of ASSERT because GoogleTest allows fatal assertions only in
        // functions returning void. The output is therefore returned even after a failure, and the
        // caller's checks still run on it.
        QProcess sim;
        sim.start(kSim, args);
        EXPECT_TRUE(sim.waitForFinished(180000));
        const QString saida = QString::fromUtf8(sim.readAllStandardOutput());
        EXPECT_EQ(sim.exitCode(), 0)
            << saida.toStdString() << sim.readAllStandardError().toStdString();
        return saida;
    }
    // Waits for the station to end by itself, so call it before looking at exitCode(). Reading
    // consumes the output: a second call would return only what had not been read yet.
    QString saidaEstacao() {
        EXPECT_TRUE(station.waitForFinished(60000));
        return QString::fromUtf8(station.readAllStandardOutput());
    }
    QStringList mensagens() {
        // Sorting by the key puts the records in the order they were numbered, which lets
        // verificarRegistros and the reply check pair record i with box i + 1.
        Query q(*connection,
                QStringLiteral("SELECT mensagem_erro FROM korvo_pcp.producao_automatica "
                               "ORDER BY id_producao_automatica"));
        q.open();
        QStringList lista;
        for (; !q.eof(); q.next())
            lista.append(q.field(0).asString());
        return lista;
    }
    // Counts the label files the printer simulator wrote; a folder that does not exist counts as
    // 0. The tests expect one label per box sent, so a refused box must produce a label as well.
    int etiquetas() {
        QThread::msleep(500); // the last label's connection
        return static_cast<int>(QDir(dir.filePath(QStringLiteral("labels")))
                                    .entryList({QStringLiteral("label-*.zpl")}, QDir::Files)
                                    .size());
    }
    // Every box sent has exactly one record, with the outcome of its kind, in order.
    void verificarRegistros(const QString& simulacao) {
        // MultilineOption lets ^ match at the start of each output line and not just the first. A
        // line beginning "SENT 2 unknown " yields "unknown" as its second capture.
        static const QRegularExpression enviado(QStringLiteral("^SENT (\\d+) (\\w+) "),
                                                QRegularExpression::MultilineOption);
        QStringList tipos;
        for (auto m = enviado.globalMatch(simulacao); m.hasNext();)
            tipos.append(m.next().captured(2));
        // The expected kinds come from what the simulator reports having sent, so the check does
        // not depend on where it places the faults. The size must be asserted before the loop,
        // because at(i) on a shorter list would be out of range.
        const QStringList registros = mensagens();
        ASSERT_EQ(registros.size(), tipos.size()) << simulacao.toStdString();
        for (qsizetype i = 0; i < tipos.size(); ++i)
            EXPECT_TRUE(registros.at(i).startsWith(esperado(tipos.at(i))))
                << "box " << i + 1 << " " << tipos.at(i).toStdString() << ": "
                << registros.at(i).toStdString();
    }

    // Members are destroyed in reverse order, so dir, declared first, goes last: both processes
    // and the connection are gone before the directory with the database is deleted.
    QTemporaryDir dir;
    QString db;
    std::unique_ptr<Connection> connection;
    QProcess printer;
    QProcess station;
};

quint16 portaLivre() {
    // Listening on port 0 makes the system assign a free port. The socket closes when sonda goes
    // out of scope, which releases the number for use by the processes under test. This serves the
    // tests where no ready file reports a port.
    QTcpServer sonda;
    sonda.listen(QHostAddress::LocalHost, 0);
    return sonda.serverPort();
}

} // namespace

TEST_F(StationLinks, TorfresmaBoxesGetTheirRecordsRepliesAndLabels) {
    const QString porta = QString::number(portaLivre());
    sql(QStringLiteral("UPDATE korvo_pcp.linha_producao SET port_automatizacao = %1 "
                       "WHERE id_linha_producao = 3")
            .arg(porta));
    const int caixas = 9;
    iniciarEstacao(3, caixas);
    // simular blocks until the simulator has ended, so the station's output is collected only
    // after the whole exchange.
    const QString simulacao = simular(
        {QStringLiteral("torfresma"), QStringLiteral("--port"), porta, QStringLiteral("--count"),
         QString::number(caixas), QStringLiteral("--faults"),
         QStringLiteral("unknown=1,used=1,zero=1,erro2=1,erro4=1"), QStringLiteral("--database"),
         db, QStringLiteral("--line"), QStringLiteral("3"), QStringLiteral("--await")});
    const QString log = saidaEstacao();
    EXPECT_EQ(station.exitCode(), 0) << log.toStdString();
    verificarRegistros(simulacao);
    // One reply per box: "200" for an entry, "400: " and the record's text for a refusal.
    const QStringList registros = mensagens();
    for (qsizetype i = 0; i < registros.size(); ++i) {
        // Box numbers start at 1 while the list starts at 0: record 0 accepted must appear as
        // "REPLY 1 200: Transação OK". The newline in the searched text makes the reply end
        // exactly where the record's message ends, so extra text after it fails the check.
        const QString resposta = registros.at(i) == QLatin1String("Gerado Lote Entrada")
                                     ? QStringLiteral("200: Transação OK")
                                     : QStringLiteral("400: ") + registros.at(i);
        EXPECT_TRUE(simulacao.contains(QStringLiteral("REPLY %1 %2\n").arg(i + 1).arg(resposta)))
            << "box " << i + 1;
    }
    EXPECT_EQ(etiquetas(), caixas);
    EXPECT_TRUE(log.contains(QStringLiteral("RESUMO: caixas=%1").arg(caixas)));
}

TEST_F(StationLinks, AplipackMessagesGetTheirRecords) {
    const QString pronto = dir.filePath(QStringLiteral("aplipack.ready"));
    QProcess sim;
    const int caixas = 6;
    sim.start(kSim, {QStringLiteral("aplipack"), QStringLiteral("--port"), QStringLiteral("0"),
                     QStringLiteral("--ready-file"), pronto, QStringLiteral("--count"),
                     QString::number(caixas), QStringLiteral("--faults"),
                     QStringLiteral("noleido=1,unknown=1,used=1"), QStringLiteral("--database"), db,
                     QStringLiteral("--line"), QStringLiteral("2"), QStringLiteral("--await")});
    const QString porta = lerArquivo(pronto);
    ASSERT_FALSE(porta.isEmpty());
    sql(QStringLiteral("UPDATE korvo_pcp.linha_producao SET host_automatizacao = '127.0.0.1', "
                       "port_automatizacao = %1 WHERE id_linha_producao = 2")
            .arg(porta));
    iniciarEstacao(2, caixas);
    // The simulator is waited for before the station, and its output is read only after it has
    // ended, so the SENT lines are complete when the records are compared with them.
    ASSERT_TRUE(sim.waitForFinished(120000));
    const QString simulacao = QString::fromUtf8(sim.readAllStandardOutput());
    EXPECT_EQ(sim.exitCode(), 0) << simulacao.toStdString();
    EXPECT_EQ(saidaEstacao().contains(QStringLiteral("RESUMO")), true);
    EXPECT_EQ(station.exitCode(), 0);
    verificarRegistros(simulacao);
    EXPECT_EQ(etiquetas(), caixas);
}

TEST_F(StationLinks, SerialReaderAndScaleBoxesGetTheirRecords) {
    sql(QStringLiteral("UPDATE korvo_pcp.linha_producao SET timeout_pesagem = 600 "
                       "WHERE id_linha_producao = 4"));
    const QString pronto = dir.filePath(QStringLiteral("serial.ready"));
    QProcess sim;
    const int caixas = 6;
    // No port is involved. The simulator and the station meet in the shared work folder, which
    // iniciarEstacao passes as KORVO_WORK_FOLDER.
    sim.start(kSim, {QStringLiteral("serial"),
                     QStringLiteral("--work-folder"),
                     dir.filePath(QStringLiteral("work")),
                     QStringLiteral("--ready-file"),
                     pronto,
                     QStringLiteral("--start-delay"),
                     QStringLiteral("1500"),
                     QStringLiteral("--scale-repeat"),
                     QStringLiteral("3"),
                     QStringLiteral("--scale-interval"),
                     QStringLiteral("100"),
                     QStringLiteral("--count"),
                     QString::number(caixas),
                     QStringLiteral("--faults"),
                     QStringLiteral("short=1,silent=1,unknown=1"),
                     QStringLiteral("--database"),
                     db,
                     QStringLiteral("--line"),
                     QStringLiteral("4"),
                     QStringLiteral("--await")});
    // Only the arrival of the ready file counts here, its content is not used: the station must
    // not start before the simulator has reported itself ready.
    ASSERT_FALSE(lerArquivo(pronto).isEmpty());
    iniciarEstacao(4, caixas);
    ASSERT_TRUE(sim.waitForFinished(180000));
    const QString simulacao = QString::fromUtf8(sim.readAllStandardOutput());
    EXPECT_EQ(sim.exitCode(), 0) << simulacao.toStdString()
                                 << sim.readAllStandardError().toStdString();
    const QString log = saidaEstacao();
    EXPECT_EQ(station.exitCode(), 0) << log.toStdString();
    verificarRegistros(simulacao);
    EXPECT_EQ(etiquetas(), caixas);
}

TEST_F(StationLinks, SigtermWhileWaitingStopsWithoutRecord) {
    sql(QStringLiteral("UPDATE korvo_pcp.linha_producao SET port_automatizacao = %1 "
                       "WHERE id_linha_producao = 3")
            .arg(portaLivre()));
    // With a count of 0 the test relies on the station not stopping by itself, so that the signal
    // is what ends it.
    iniciarEstacao(3, 0);
    QString saida;
    // At most 200 waits of up to 50 ms, about 10 seconds. Output is gathered in saida because each
    // read consumes it and the marker may arrive in pieces. Signalling before the marker appears
    // would test the start-up and not the wait.
    for (int i = 0; i < 200 && !saida.contains(QStringLiteral("Inicio GetValue")); ++i) {
        station.waitForReadyRead(50);
        saida += QString::fromUtf8(station.readAllStandardOutput());
    }
    ASSERT_TRUE(saida.contains(QStringLiteral("Inicio GetValue"))) << saida.toStdString();
    ::kill(static_cast<pid_t>(station.processId()), SIGTERM);
    // Adds only what was printed after the loop's last read; the closing message is then searched
    // in the joined text.
    saida += saidaEstacao();
    // A process ended by the default action of SIGTERM is reported as CrashExit, so NormalExit
    // shows that the station handled the signal and returned by itself. The exit code has a
    // meaning only in that case.
    EXPECT_EQ(station.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(station.exitCode(), 0) << saida.toStdString();
    EXPECT_TRUE(saida.contains(QStringLiteral("Finally do execute \"Terminate\"")));
    EXPECT_TRUE(mensagens().isEmpty());
}

TEST_F(StationLinks, AsuanBoxesFromTheSimulatedPlcGetTheirRecords) {
    // An empty reason means the simulated PLC can run; otherwise the test is skipped with the
    // reason, not failed.
    const std::string why = OpcUaTestServer::unavailableReason();
    if (!why.empty())
        GTEST_SKIP() << "no simulated PLC: " << why;
    const QString pronto = dir.filePath(QStringLiteral("plc.ready"));
    QProcess sim;
    const int caixas = 5;
    sim.start(kSim, {QStringLiteral("asuan"), QStringLiteral("--plc-port"), QStringLiteral("0"),
                     QStringLiteral("--ready-file"), pronto, QStringLiteral("--count"),
                     QString::number(caixas), QStringLiteral("--faults"),
                     QStringLiteral("pieces00=1,unknown=1"), QStringLiteral("--database"), db,
                     QStringLiteral("--line"), QStringLiteral("1"), QStringLiteral("--await")});
    // The ready file holds the server's whole opc.tcp address here, not just a port, and gets 60
    // seconds instead of the default 10 to appear.
    const QString url = lerArquivo(pronto, 60000);
    ASSERT_TRUE(url.startsWith(QStringLiteral("opc.tcp://")))
        << sim.readAllStandardError().toStdString();
    sql(QStringLiteral("UPDATE korvo_pcp.parametro_balanca SET plc_tag_server = '%1'").arg(url));
    iniciarEstacao(1, caixas);
    ASSERT_TRUE(sim.waitForFinished(120000));
    const QString simulacao = QString::fromUtf8(sim.readAllStandardOutput());
    EXPECT_EQ(sim.exitCode(), 0) << simulacao.toStdString()
                                 << sim.readAllStandardError().toStdString();
    const QString log = saidaEstacao();
    EXPECT_EQ(station.exitCode(), 0) << log.toStdString();
    verificarRegistros(simulacao);
    EXPECT_EQ(etiquetas(), caixas);
}

// The same Torfresma run through the ODBC backend (Debian's SQLite ODBC driver on a copy of the
// demo database) records the same rows as through the embedded one.
TEST_F(StationLinks, TorfresmaOverOdbcRecordsTheSameRowsAsEmbedded) {
    QString driver;
    // The driver sits in a folder named after the machine's architecture, such as
    // x86_64-linux-gnu, so each matching folder is tried.
    for (const QString& pasta :
         QDir(QStringLiteral("/usr/lib")).entryList({QStringLiteral("*-linux-gnu")}, QDir::Dirs))
        if (QFile::exists(QStringLiteral("/usr/lib/%1/odbc/libsqlite3odbc.so").arg(pasta)))
            driver = QStringLiteral("/usr/lib/%1/odbc/libsqlite3odbc.so").arg(pasta);
    if (driver.isEmpty())
        GTEST_SKIP() << "no SQLite ODBC driver (libsqliteodbc)";
    const QString copia = dir.filePath(QStringLiteral("odbc.db"));
    // The connection is closed while the file is copied and then opened again on the original. The
    // copy is taken before either run, so both start from the same rows, including the printer
    // address stored by SetUp.
    connection.reset();
    ASSERT_TRUE(QFile::copy(db, copia));
    connection = std::make_unique<Connection>(std::make_unique<EmbeddedDatabase>(db));

    QStringList resultados[2];
    for (int rodada = 0; rodada < 2; ++rodada) {
        const bool odbc = rodada == 1;
        const QString base = odbc ? copia : db;
        const QString porta = QString::number(portaLivre());
        {
            // The inner block closes this connection before the station opens the same file.
            Connection c(std::make_unique<EmbeddedDatabase>(base));
            Query q(c, QStringLiteral("UPDATE korvo_pcp.linha_producao SET port_automatizacao = %1 "
                                      "WHERE id_linha_producao = 3")
                           .arg(porta));
            q.execSql();
        }
        const int caixas = 5;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ClientName"), QStringLiteral("DEMO"));
        // Each round has its own process object instead of the fixture's station. If an assertion
        // leaves the test early, its destructor kills the process.
        QProcess estacao;
        estacao.setProcessEnvironment(env);
        estacao.start(kStation,
                      {QStringLiteral("--database"),
                       odbc ? QStringLiteral("odbc:Driver=%1;Database=%2").arg(driver, base) : base,
                       QStringLiteral("--headless"), QStringLiteral("--line"), QStringLiteral("3"),
                       QStringLiteral("--stop-after"), QString::number(caixas)});
        ASSERT_TRUE(estacao.waitForStarted());
        simular({QStringLiteral("torfresma"), QStringLiteral("--port"), porta,
                 QStringLiteral("--count"), QString::number(caixas), QStringLiteral("--faults"),
                 QStringLiteral("unknown=1,zero=1"), QStringLiteral("--database"), base,
                 QStringLiteral("--line"), QStringLiteral("3"), QStringLiteral("--await")});
        ASSERT_TRUE(estacao.waitForFinished(60000));
        EXPECT_EQ(estacao.exitCode(), 0) << estacao.readAllStandardOutput().toStdString();
        // Both rounds are read back through the embedded backend, so the station's own access is
        // the only thing that differs between them.
        Connection c(std::make_unique<EmbeddedDatabase>(base));
        // Sorting by message and label id, not by record key, makes the comparison independent of
        // the order in which the rows were written.
        Query q(c, QStringLiteral("SELECT mensagem_erro, id_pre_etiqueta, string_plc "
                                  "FROM korvo_pcp.producao_automatica ORDER BY 1, 2"));
        q.open();
        for (; !q.eof(); q.next())
            resultados[rodada].append(q.field(0).asString() + QLatin1Char('|') +
                                      q.field(1).asString() + QLatin1Char('|') +
                                      q.field(2).asString());
    }
    // Without this size check two empty results would count as equal.
    EXPECT_EQ(resultados[0].size(), 5);
    EXPECT_EQ(resultados[1], resultados[0]);
}
