// Figures of one station on the demo Torfresma line, driven by an in-process Torfresma client
// over 127.0.0.1: the time from a station string's arrival to its committed records (median and
// p99, measured by the station itself), the processor time a waiting station uses over 10 s,
// the boxes per minute it sustains with the 800 ms label pause kept, and the resident memory
// before and after 10 MB of garbage sent on one connection.
//
//   bench_station [boxes=300] [paced boxes=20] [idle seconds=10]

#include "BenchSupport.h"
#include "host/TDataModule_Library.h"
#include "hostdb/EmbeddedDatabase.h"
#include "platform/HeadlessNotifier.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "station/StationController.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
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
using bench::residenteMiB;

namespace {

constexpr int kPrimeiraPreEtiqueta = 3100000;

// Enough pre-labels of a plain product for the run, and orders that never fill up.
void prepararPlanta(Connection& connection, int caixas, const QString& porta,
                    const QString& arquivoEtiquetas) {
    executar(connection, QStringLiteral("UPDATE korvo_pcp.item_tabela_pcp SET "
                                        "quantidade_produzir = 1000000000"));
    executar(connection,
             QStringLiteral("UPDATE korvo_pcp.linha_producao SET port_automatizacao = %1 "
                            "WHERE id_linha_producao = 3")
                 .arg(porta));
    executar(connection,
             QStringLiteral("UPDATE korvo_pcp.parametro_balanca SET porta_impressora_1 = '%1'")
                 .arg(arquivoEtiquetas));
    Query insere(connection,
                 QStringLiteral("INSERT INTO korvo_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, "
                                "id_linha_producao, sequencial_produto, amostra, "
                                "amostra_automatica, ultima_etiqueta_lote, data_criacao) "
                                "VALUES (:id, NULL, 3, 1001, 'N', 0, 0, SYSDATE)"));
    for (int i = 0; i < caixas; ++i) {
        insere.setParam(QStringLiteral("id"), kPrimeiraPreEtiqueta + i);
        insere.execSql();
    }
}

QString estacaoString(int n) {
    return QStringLiteral("000100101%1R1004%20800g")
        .arg(kPrimeiraPreEtiqueta + n, 10, 10, QLatin1Char('0'));
}

// Sends boxes one after the other, each as soon as the last one's reply came.
int enviarCaixas(QTcpSocket& equipamento, int primeira, int quantidade) {
    int respondidas = 0;
    for (int n = primeira; n < primeira + quantidade; ++n) {
        const QByteArray antes = equipamento.readAll();
        Q_UNUSED(antes);
        equipamento.write(estacaoString(n).toLatin1());
        equipamento.flush();
        if (!esperar([&] { return equipamento.bytesAvailable() > 0; }, 30000))
            break;
        ++respondidas;
        equipamento.readAll();
    }
    return respondidas;
}

int medir(int caixas, int caixasPausadas, int segundosOcioso, const QString& porta);

} // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("korvo.*.info=false"));
    const int caixas = argc > 1 ? std::atoi(argv[1]) : 300;
    const int caixasPausadas = argc > 2 ? std::atoi(argv[2]) : 20;
    const int segundosOcioso = argc > 3 ? std::atoi(argv[3]) : 10;
    qputenv("ClientName", "DEMO");

    QTemporaryDir dir;
    const QString caminho = dir.filePath(QStringLiteral("bench.db"));
    EmbeddedDatabase::createDemo(caminho);
    Connection connection(std::make_unique<EmbeddedDatabase>(caminho));
    QTcpServer sonda;
    sonda.listen(QHostAddress::LocalHost, 0);
    const QString porta = QString::number(sonda.serverPort());
    sonda.close();
    prepararPlanta(connection, caixas + 1 + caixasPausadas, porta,
                   dir.filePath(QStringLiteral("etiquetas.prn")));

    DataModule_Library = new TDataModule_Library;
    DataModule_Library->Database1.attach(&connection);
    const int resultado = medir(caixas, caixasPausadas, segundosOcioso, porta);
    delete DataModule_Library;
    DataModule_Library = nullptr;
    return resultado;
}

namespace {

int medir(int caixas, int caixasPausadas, int segundosOcioso, const QString& porta) {
    korvo::HeadlessNotifier avisos;
    StationController controller(DataModule_Library->Database1, avisos);
    QList<double> tempos;
    QObject::connect(&controller, &StationController::caixaRegistrada,
                     [&](double ms) { tempos.append(ms); });
    controller.FormShow();
    controller.selecionarLinha(3);
    // The label pause comes after the records: the latency run goes without it.
    controller.setPausaConfirmacao(std::chrono::milliseconds(0));
    controller.btnInicioClick();
    if (!controller.executando()) {
        std::fprintf(stderr, "the station did not start\n");
        return 1;
    }

    QTcpSocket equipamento;
    esperar(
        [&] {
            if (equipamento.state() == QAbstractSocket::UnconnectedState)
                equipamento.connectToHost(QHostAddress::LocalHost, porta.toUShort());
            return equipamento.state() == QAbstractSocket::ConnectedState;
        },
        10000);

    // Idle: a station waiting for its next box.
    dormir(500);
    const double cpuAntes = cpuSegundos();
    QElapsedTimer relogio;
    relogio.start();
    dormir(segundosOcioso * 1000);
    const double cpuOcioso = cpuSegundos() - cpuAntes;
    const double percentualOcioso = 100.0 * cpuOcioso / (relogio.elapsed() / 1000.0);

    const int feitas = enviarCaixas(equipamento, 0, caixas);
    const QList<double> latencias = tempos;

    // Garbage: 10 MB with no end, as fast as the station takes it, then one more box.
    const double memoriaAntes = residenteMiB();
    {
        QTcpSocket lixo;
        lixo.connectToHost(QHostAddress::LocalHost, porta.toUShort());
        esperar([&] { return lixo.state() == QAbstractSocket::ConnectedState; }, 10000);
        const QByteArray bloco(64 * 1024, 'x');
        for (int enviado = 0; enviado < 10 * 1024 * 1024; enviado += bloco.size()) {
            lixo.write(bloco);
            esperar([&] { return lixo.bytesToWrite() < 256 * 1024; }, 30000);
        }
        lixo.write("\r\n");
        esperar([&] { return lixo.bytesAvailable() > 0; }, 30000);
    }
    enviarCaixas(equipamento, caixas, 1);
    dormir(500);
    const double memoriaDepois = residenteMiB();

    // Throughput with the pause kept.
    controller.setPausaConfirmacao(std::chrono::milliseconds(800));
    // The cycle copies the pause when it is created: start a new one.
    controller.btnInicioClick();
    esperar([&] { return controller.ciclosAtivos() == 0; }, 30000);
    controller.btnInicioClick();
    equipamento.disconnectFromHost();
    QTcpSocket equipamento2;
    esperar(
        [&] {
            if (equipamento2.state() == QAbstractSocket::UnconnectedState)
                equipamento2.connectToHost(QHostAddress::LocalHost, porta.toUShort());
            return equipamento2.state() == QAbstractSocket::ConnectedState;
        },
        10000);
    QElapsedTimer ritmo;
    ritmo.start();
    const int pausadas = enviarCaixas(equipamento2, caixas + 1, caixasPausadas);
    const double minutos = ritmo.elapsed() / 60000.0;

    controller.btnInicioClick();
    esperar([&] { return controller.ciclosAtivos() == 0; }, 30000);

    std::printf("station on the demo Torfresma line, embedded database (WAL, synchronous FULL)\n");
    std::printf(
        "  arrival to committed records: %d boxes, median %.2f ms, p99 %.2f ms, max %.2f ms\n",
        static_cast<int>(latencias.size()), percentil(latencias, 0.5), percentil(latencias, 0.99),
        percentil(latencias, 1.0));
    std::printf("  replies received: %d of %d\n", feitas, caixas);
    std::printf("  resident memory: %.1f MiB before, %.1f MiB after 10 MB of garbage (%+.1f MiB)\n",
                memoriaAntes, memoriaDepois, memoriaDepois - memoriaAntes);
    std::printf("  idle: %.3f s of processor over %.1f s waiting = %.2f %% of one core\n",
                cpuOcioso, segundosOcioso * 1.0, percentualOcioso);
    std::printf("  with the 800 ms label pause: %d boxes in %.1f s = %.1f boxes/min\n", pausadas,
                minutos * 60, minutos > 0 ? pausadas / minutos : 0);
    return 0;
}

} // namespace
