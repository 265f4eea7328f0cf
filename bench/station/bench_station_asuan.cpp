// Figures of one station on the demo Asuan line against the simulated PLC (a node-opcua server
// on 127.0.0.1): the processor time a waiting station uses over 10 s while it polls the
// data-ready tag, and the time from the PLC setting data ready to the box's committed records.
//
//   bench_station_asuan [boxes=50] [idle seconds=10]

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
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>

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

constexpr int kPrimeiraPreEtiqueta = 1100000;

int medir(const std::string& url, int caixas, int segundosOcioso) {
    korvo::HeadlessNotifier avisos;
    StationController controller(DataModule_Library->Database1, avisos);
    controller.setPausaConfirmacao(std::chrono::milliseconds(0));
    QList<double> daEstacao;
    QList<double> doPlc;
    QElapsedTimer dadoPronto;
    QObject::connect(&controller, &StationController::caixaRegistrada, [&](double ms) {
        daEstacao.append(ms);
        doPlc.append(static_cast<double>(dadoPronto.nsecsElapsed()) / 1e6);
    });
    controller.FormShow();
    controller.selecionarLinha(1);
    controller.btnInicioClick();
    PlcTeste plc;
    if (!controller.executando() || !plc.conectar(url)) {
        std::fprintf(stderr, "the station or the PLC did not start\n");
        return 1;
    }
    esperar([&] { return plc.dsr() == QLatin1String("1"); }, 10000);

    dormir(500);
    const double antes = cpuSegundos();
    QElapsedTimer relogio;
    relogio.start();
    dormir(segundosOcioso * 1000);
    const double ocioso = cpuSegundos() - antes;
    const double segundos = static_cast<double>(relogio.elapsed()) / 1000.0;

    for (int n = 0; n < caixas; ++n) {
        if (!esperar([&] { return plc.dsr() == QLatin1String("1"); }, 10000))
            break;
        const QString estacao = QStringLiteral("000100101%1R1004%20800g")
                                    .arg(kPrimeiraPreEtiqueta + n, 10, 10, QLatin1Char('0'));
        plc.escreverDados(estacao);
        const qsizetype feitas = doPlc.size();
        dadoPronto.start();
        plc.setDtr(QStringLiteral("1"));
        esperar([&] { return doPlc.size() > feitas; }, 10000);
    }
    controller.btnInicioClick();
    esperar([&] { return controller.ciclosAtivos() == 0; }, 30000);

    std::printf("station on the demo Asuan line, simulated PLC over OPC UA on 127.0.0.1\n");
    std::printf("  idle: %.3f s of processor over %.1f s waiting (data-ready tag polled every "
                "10 ms) = %.2f %% of one core\n",
                ocioso, segundos, 100.0 * ocioso / segundos);
    std::printf("  data ready to committed records (seen by the PLC side): %d boxes, median "
                "%.2f ms, p99 %.2f ms\n",
                static_cast<int>(doPlc.size()), percentil(doPlc, 0.5), percentil(doPlc, 0.99));
    std::printf("  data read to committed records (measured by the station): median %.2f ms, "
                "p99 %.2f ms\n",
                percentil(daEstacao, 0.5), percentil(daEstacao, 0.99));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("korvo.*.info=false"));
    const int caixas = argc > 1 ? std::atoi(argv[1]) : 50;
    const int segundosOcioso = argc > 2 ? std::atoi(argv[2]) : 10;
    qputenv("ClientName", "DEMO");
    const std::string why = OpcUaTestServer::unavailableReason();
    if (!why.empty()) {
        std::fprintf(stderr, "no simulated PLC: %s (run scripts/ensure-opcua-server.sh)\n",
                     why.c_str());
        return 1;
    }
    OpcUaTestServer servidor;
    std::string erro;
    if (!servidor.start(KORVO_PLC_SCRIPT, {}, &erro)) {
        std::fprintf(stderr, "%s\n", erro.c_str());
        return 1;
    }
    QTemporaryDir dir;
    const QString caminho = dir.filePath(QStringLiteral("bench.db"));
    EmbeddedDatabase::createDemo(caminho);
    Connection connection(std::make_unique<EmbeddedDatabase>(caminho));
    executar(connection, QStringLiteral("UPDATE korvo_pcp.item_tabela_pcp SET "
                                        "quantidade_produzir = 1000000000"));
    executar(connection, QStringLiteral("UPDATE korvo_pcp.parametro_balanca SET "
                                        "plc_tag_server = '%1', porta_impressora_1 = '%2'")
                             .arg(QString::fromStdString(servidor.url()),
                                  dir.filePath(QStringLiteral("etiquetas.prn"))));
    Query insere(connection,
                 QStringLiteral("INSERT INTO korvo_pcp.pre_etiqueta (id_pre_etiqueta, "
                                "id_linha_producao, sequencial_produto, amostra, "
                                "amostra_automatica, ultima_etiqueta_lote, data_criacao) "
                                "VALUES (:id, 1, 1001, 'N', 0, 0, SYSDATE)"));
    for (int i = 0; i < caixas; ++i) {
        insere.setParam(QStringLiteral("id"), kPrimeiraPreEtiqueta + i);
        insere.execSql();
    }
    DataModule_Library = new TDataModule_Library;
    DataModule_Library->Database1.attach(&connection);
    const int resultado = medir(servidor.url(), caixas, segundosOcioso);
    delete DataModule_Library;
    DataModule_Library = nullptr;
    return resultado;
}
