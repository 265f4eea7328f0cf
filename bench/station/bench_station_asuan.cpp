// Figures of one station on the demo Asuan line against the simulated PLC (a node-opcua server
// on 127.0.0.1):
//   - the processor time and the resident memory growth of a station waiting for boxes (asleep
//     on its subscription to the data-ready tag) over the idle time, the monitor log on;
//   - the time from data ready to the box's committed records, seen by the PLC's side (from its
//     write of data ready) and measured by the station (from the moment it saw the data);
//   - a PLC outage: the server killed for the outage time and started again, then one box; the
//     records written meanwhile (one is expected) and the time to the next box's records;
//   - stopping the station while the PLC is away (crashed, or frozen before and after the
//     station noticed): how long the stop blocks the caller (the window) and how long until
//     the cycle has ended.
//
//   bench_station_asuan [boxes=50] [idle seconds=10] [outage seconds=10]
//
// For the figures of the README: bench_station_asuan 200 600 60

#include "BenchSupport.h"
#include "OpcUaTestServer.h"
#include "PlcTeste.h"
#include "host/TDataModule_Library.h"
#include "hostdb/EmbeddedDatabase.h"
#include "platform/HeadlessNotifier.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "station/StationController.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

using korvo::db::Connection;
using korvo::db::Query;
using korvo::host::DataModule_Library;
using korvo::host::TDataModule_Library;
using korvo::hostdb::EmbeddedDatabase;
using korvo::station::StationController;

using bench::cpuSegundos;
using bench::dormir;
using bench::esperar;
using bench::executar;
using bench::percentil;

namespace {

// First pre-label id of the run. main() inserts the ids from here up to this plus the number of
// boxes, and caixa() builds its strings from the same range.
constexpr int kPrimeiraPreEtiqueta = 1100000;

// The defaults hold for arguments left out on the command line. An outage of 0 seconds or less
// skips the outage measurement.
struct Parametros {
    int caixas = 50;
    int segundosOcioso = 10;
    int segundosFalta = 10;
};

// Resident memory of the process in kilobytes (Linux).
long residenteKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& linha : status.readAll().split('\n'))
        if (linha.startsWith("VmRSS:"))
            return linha.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// Box n as the station string the PLC hands over, its id zero-padded to ten digits: n = 7 gives
// 0001100007 after the fixed prefix. The %20 stays in the text as it is, because a single arg()
// replaces only the lowest marker, %1.
QString caixa(int n) {
    return QStringLiteral("000100101%1R1004%20800g")
        .arg(kPrimeiraPreEtiqueta + n, 10, 10, QLatin1Char('0'));
}

// Counts all rows, not just boxes: a lost PLC connection also writes one, and falta() and
// paradas() tell a recorded loss by this count going up.
int registros(Connection& connection) {
    Query q(connection, QStringLiteral("SELECT COUNT(*) n FROM korvo_pcp.producao_automatica"));
    q.open();
    return q.field(QStringLiteral("n")).asInteger();
}

// Runs the measurements in a fixed order on one station and one PLC side. DataModule_Library must
// exist before construction and until destruction, since the controller works on its Database1.
class Medicao {
public:
    Medicao(Connection& connection, OpcUaTestServer& servidor, const Parametros& p)
        : connection_(connection), servidor_(servidor), p_(p),
          controller_(DataModule_Library->Database1, avisos_) {}

    int executar() {
        // Set before the start button, because a cycle copies the pause when it is created.
        controller_.setPausaConfirmacao(std::chrono::milliseconds(0));
        // Runs once per recorded box and adds one value to each list. The station's own figure
        // comes with the signal; the PLC side's is the time since umaCaixa() started dadoPronto_.
        QObject::connect(&controller_, &StationController::caixaRegistrada, [this](double ms) {
            daEstacao_.append(ms);
            doPlc_.append(static_cast<double>(dadoPronto_.nsecsElapsed()) / 1e6);
        });
        // As the headless station runs: every monitor line kept (up to MonitorLines).
        controller_.FormShow();
        // Setting SEM_MONITOR to any non-empty value runs the station without the monitor log, to
        // compare its cost.
        controller_.setMonitorar(qEnvironmentVariableIsEmpty("SEM_MONITOR"));
        controller_.selecionarLinha(1);
        controller_.btnInicioClick();
        if (!controller_.executando() || !plc_.conectar(servidor_.url())) {
            std::fprintf(stderr, "the station or the PLC did not start\n");
            return 1;
        }
        esperar([&] { return plc_.dsr() == QLatin1String("1"); }, 10000);
        std::printf("station on the demo Asuan line, simulated PLC over OPC UA on 127.0.0.1\n");
        ocioso();
        caixas();
        falta();
        paradas();
        return 0;
    }

private:
    void ocioso() {
        // Lets the work of starting and connecting settle, so that it is not counted as idle use.
        dormir(2000);
        const long memoriaAntes = residenteKb();
        const double antes = cpuSegundos();
        QElapsedTimer relogio;
        relogio.start();
        dormir(p_.segundosOcioso * 1000);
        const double cpu = cpuSegundos() - antes;
        const double segundos = static_cast<double>(relogio.elapsed()) / 1000.0;
        std::printf("  idle: %.3f s of processor over %.1f s waiting = %.3f %% of one core\n", cpu,
                    segundos, 100.0 * cpu / segundos);
        std::printf("  idle: resident memory %ld kB before, %ld kB after: %+ld kB over %.0f s "
                    "(monitor log: %d lines)\n",
                    memoriaAntes, residenteKb(), residenteKb() - memoriaAntes, segundos,
                    static_cast<int>(controller_.monitorLog().size()));
    }

    // One handshake: waits until the station is ready (dsr at 1), loads the string, then raises
    // data ready. Gives false when either wait passes 20 s, so a failed box can take about 40 s.
    bool umaCaixa(int n) {
        if (!esperar([&] { return plc_.dsr() == QLatin1String("1"); }, 20000))
            return false;
        // The string goes in before data ready is raised, so the station finds it complete when it
        // wakes.
        plc_.carregar(caixa(n));
        // Both the count and the clock are taken before the write: a record arriving during
        // setDtr() still counts, and the time of the write itself is part of the figure.
        const qsizetype feitas = doPlc_.size();
        dadoPronto_.start();
        plc_.setDtr(QStringLiteral("1"));
        return esperar([&] { return doPlc_.size() > feitas; }, 20000);
    }

    // Stops at the first box that fails, so the printed count can be lower than the one asked for.
    // Both lists are emptied first to hold only this run's values.
    void caixas() {
        doPlc_.clear();
        daEstacao_.clear();
        int n = 0;
        while (n < p_.caixas && umaCaixa(n))
            ++n;
        std::printf("  data ready to committed records, seen by the PLC side (from its write of "
                    "data ready): %d boxes, median %.2f ms, p99 %.2f ms\n",
                    static_cast<int>(doPlc_.size()), percentil(doPlc_, 0.5),
                    percentil(doPlc_, 0.99));
        std::printf("  data seen to committed records, measured by the station: median %.2f ms, "
                    "p99 %.2f ms\n",
                    percentil(daEstacao_, 0.5), percentil(daEstacao_, 0.99));
    }

    void falta() {
        if (p_.segundosFalta <= 0)
            return;
        const int antes = registros(connection_);
        servidor_.kill();
        dormir(p_.segundosFalta * 1000);
        std::string erro;
        if (!servidor_.restart(&erro)) {
            std::fprintf(stderr, "the PLC did not start again: %s\n", erro.c_str());
            return;
        }
        // Counted once the server is back but before the next box is sent, so that box's own
        // record is not among them.
        const int durante = registros(connection_) - antes;
        QElapsedTimer volta;
        volta.start();
        // Box number p_.caixas is the first that caixas() did not use. The clock already runs, so
        // the time covers the station's reconnection and its wait to be ready as well as the box.
        const bool recebida = umaCaixa(p_.caixas);
        std::printf("  PLC outage of %d s (server killed, then started again): %d record(s) "
                    "written meanwhile; the next box %s %.1f s after the PLC was back\n",
                    p_.segundosFalta, durante, recebida ? "recorded" : "NOT recorded",
                    static_cast<double>(volta.elapsed()) / 1000.0);
    }

    // The stop button while the PLC is away; the station started again afterwards.
    void paradas() {
        // congelar chooses freeze and resume over kill and restart. esperarPerda chooses whether
        // the stop comes after the loss is in the database or only 300 ms after the PLC went away.
        struct Caso {
            const char* nome;
            bool congelar;
            bool esperarPerda;
        };
        const Caso casos[] = {{"crashed, loss recorded", false, true},
                              {"frozen, loss not yet noticed", true, false},
                              {"frozen, loss recorded", true, true}};
        for (const Caso& caso : casos) {
            // Each case ends with the station stopped, so from the second one on it has to be
            // started again; the first finds it running from executar().
            if (!controller_.executando()) {
                controller_.btnInicioClick();
                esperar([&] { return plc_.dsr() == QLatin1String("1"); }, 20000);
            }
            const int antes = registros(connection_);
            caso.congelar ? servidor_.freeze() : servidor_.kill();
            if (caso.esperarPerda)
                esperar([&] { return registros(connection_) > antes; }, 20000);
            else
                dormir(300);
            QElapsedTimer relogio;
            relogio.start();
            // The same button starts and stops. The first time is how long the click held the
            // caller; the second also covers the event loop running until no cycle is left.
            controller_.btnInicioClick();
            const double clique = static_cast<double>(relogio.nsecsElapsed()) / 1e6;
            esperar([&] { return controller_.ciclosAtivos() == 0; }, 30000);
            const double fim = static_cast<double>(relogio.nsecsElapsed()) / 1e6;
            std::printf("  stop with the PLC %s: the button returned in %.1f ms, the cycle ended "
                        "after %.0f ms\n",
                        caso.nome, clique, fim);
            // Brings the PLC back the way it was taken away, so the next case starts with it
            // running.
            std::string erro;
            if (caso.congelar)
                servidor_.resume();
            else
                servidor_.restart(&erro);
        }
    }

    Connection& connection_;
    OpcUaTestServer& servidor_;
    Parametros p_;
    // Declared before controller_, which takes it in its constructor: members are built in this
    // order and destroyed in reverse, so the notifier outlives the controller.
    korvo::HeadlessNotifier avisos_;
    StationController controller_;
    PlcTeste plc_;
    QList<double> daEstacao_;
    QList<double> doPlc_;
    // Started by umaCaixa() and read by the caixaRegistrada handler, so only one box may be under
    // way at a time.
    QElapsedTimer dadoPronto_;
};

} // namespace

int main(int argc, char** argv) {
    // Line buffering shows each figure as it is ready, even when the output goes to a file or a
    // pipe during a long run.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("korvo.*.info=false\nkorvo.*.warning=false"));
    Parametros p;
    p.caixas = argc > 1 ? std::atoi(argv[1]) : p.caixas;
    p.segundosOcioso = argc > 2 ? std::atoi(argv[2]) : p.segundosOcioso;
    p.segundosFalta = argc > 3 ? std::atoi(argv[3]) : p.segundosFalta;
    qputenv("ClientName", "DEMO");
    const std::string why = OpcUaTestServer::unavailableReason();
    if (!why.empty()) {
        std::fprintf(stderr, "no simulated PLC: %s (run scripts/ensure-opcua-server.sh)\n",
                     why.c_str());
        return 1;
    }
    // Started before the database is prepared, because its address is written into the station's
    // parameters below.
    OpcUaTestServer servidor;
    std::string erro;
    if (!servidor.start(KORVO_PLC_SCRIPT, {}, &erro)) {
        std::fprintf(stderr, "%s\n", erro.c_str());
        return 1;
    }
    // Declared before the connection, so the folder with the database and the label file is
    // removed only after the connection is gone.
    QTemporaryDir dir;
    const QString caminho = dir.filePath(QStringLiteral("bench.db"));
    EmbeddedDatabase::createDemo(caminho);
    Connection connection(std::make_unique<EmbeddedDatabase>(caminho));
    // A quantity far above what the run produces, so the orders do not fill up halfway.
    executar(connection, QStringLiteral("UPDATE korvo_pcp.item_tabela_pcp SET "
                                        "quantidade_produzir = 1000000000"));
    // Both values go in with one arg() call, so a percent sign in the address is not taken for a
    // marker.
    executar(connection, QStringLiteral("UPDATE korvo_pcp.parametro_balanca SET "
                                        "plc_tag_server = '%1', porta_impressora_1 = '%2'")
                             .arg(QString::fromStdString(servidor.url()),
                                  dir.filePath(QStringLiteral("etiquetas.prn"))));
    Query insere(connection,
                 QStringLiteral("INSERT INTO korvo_pcp.pre_etiqueta (id_pre_etiqueta, "
                                "id_linha_producao, sequencial_produto, amostra, "
                                "amostra_automatica, ultima_etiqueta_lote, data_criacao) "
                                "VALUES (:id, 1, 1001, 'N', 0, 0, SYSDATE)"));
    // One pre-label more than the boxes, for the box sent after the outage: 50 boxes give 51 rows,
    // 1100000 to 1100050.
    for (int i = 0; i <= p.caixas; ++i) {
        insere.setParam(QStringLiteral("id"), kPrimeiraPreEtiqueta + i);
        insere.execSql();
    }
    DataModule_Library = new TDataModule_Library;
    DataModule_Library->Database1.attach(&connection);
    int resultado = 0;
    {
        // The block destroys the station before the data module it uses is deleted.
        Medicao medicao(connection, servidor, p);
        resultado = medicao.executar();
    }
    delete DataModule_Library;
    DataModule_Library = nullptr;
    return resultado;
}
