// Several stations on one database: korvo-station --headless processes on one embedded database
// file (WAL, synchronous FULL), each on its own demo Torfresma line and fed by its own equipment
// client at full speed (the next box as soon as the last one's reply came). Prints the boxes per
// minute of one station alone and of all of them together, the outcomes, and each station's own
// median and p99 from a string's arrival to its committed records.
//
// The lines' items print no label (a printed label holds its station for the 800 ms weighing
// confirmation): what is measured is the stations and their database. Half of the boxes are the
// export product, whose separation lots the lines share.
//
//   bench_stations [boxes per station=2000] [stations=4]

#include "hostdb/DemoPreLabels.h"
#include "hostdb/EmbeddedDatabase.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <memory>
#include <vector>

using korvo::db::Connection;
using korvo::db::Query;
using korvo::hostdb::DemoPreLabels;
using korvo::hostdb::EmbeddedDatabase;

namespace {

const QString kStation = QStringLiteral(KORVO_STATION_PROGRAM);
// The demo's Torfresma lines for several stations.
const int kLinhas[] = {6, 7, 8, 9};

void executar(Connection& c, const QString& sql) {
    Query(c, sql).execSql();
}

quint16 portaLivre() {
    QTcpServer sonda;
    sonda.listen(QHostAddress::LocalHost, 0);
    return sonda.serverPort();
}

// The station strings of the line's unused pre-labels, from the first new one on.
QStringList estacaoStrings(Connection& c, int linha, qint64 primeira) {
    Query q(c, QStringLiteral(
                   "SELECT pe.id_pre_etiqueta, p.codigo_produto FROM korvo_pcp.pre_etiqueta pe "
                   "JOIN korvo_ven.produto p ON p.sequencial_produto = pe.sequencial_produto "
                   "WHERE pe.id_linha_producao = :linha AND pe.id_pre_etiqueta >= :primeira "
                   "ORDER BY pe.id_pre_etiqueta"));
    q.setParam(QStringLiteral("linha"), linha).setParam(QStringLiteral("primeira"), primeira);
    q.open();
    QStringList textos;
    for (; !q.eof(); q.next())
        textos.append(QStringLiteral("%1%2R1004%20800g")
                          .arg(q.field(1).asInteger(), 9, 10, QLatin1Char('0'))
                          .arg(q.field(0).asLargeInt(), 10, 10, QLatin1Char('0')));
    return textos;
}

// One line's equipment: sends a box, waits for its reply, sends the next.
class Equipamento {
public:
    Equipamento(quint16 porta, QStringList caixas) : porta_(porta), caixas_(std::move(caixas)) {
        QObject::connect(&socket_, &QTcpSocket::readyRead, [this] { aoResponder(); });
    }
    bool conectar() {
        for (int i = 0; i < 200 && socket_.state() != QAbstractSocket::ConnectedState; ++i) {
            socket_.connectToHost(QHostAddress::LocalHost, porta_);
            if (!socket_.waitForConnected(100)) {
                socket_.abort();
                QThread::msleep(50);
            }
        }
        return socket_.state() == QAbstractSocket::ConnectedState;
    }
    void comecar() { enviar(); }
    bool terminou() const { return respostas_ >= caixas_.size(); }
    int aceitas() const { return aceitas_; }
    int respostas() const { return respostas_; }

private:
    void enviar() {
        if (enviadas_ < caixas_.size())
            socket_.write(caixas_.at(enviadas_++).toLatin1());
    }
    // Each reply starts with its code; a reply may come in pieces.
    void aoResponder() {
        recebido_ += socket_.readAll();
        int novas = 0;
        for (const char* codigo : {"200: ", "400: "}) {
            for (qsizetype i = recebido_.indexOf(codigo); i >= 0;
                 i = recebido_.indexOf(codigo, i + 5)) {
                ++novas;
                if (codigo[0] == '2')
                    ++aceitas_;
            }
        }
        // What could be the start of the next code stays.
        recebido_ = recebido_.right(4);
        if (recebido_.contains(": "))
            recebido_.clear();
        respostas_ += novas;
        for (int i = 0; i < novas; ++i)
            enviar();
    }

    quint16 porta_;
    QStringList caixas_;
    QTcpSocket socket_;
    QByteArray recebido_;
    qsizetype enviadas_ = 0;
    int respostas_ = 0;
    int aceitas_ = 0;
};

struct Rodada {
    int estacoes = 0;
    int caixas = 0;
    int aceitas = 0;
    double segundos = 0;
    QStringList resumos;
};

// Runs `estacoes` stations with `caixas` boxes each, all at once.
Rodada rodar(QTemporaryDir& pasta, const QString& banco, int estacoes, int caixas) {
    Rodada r;
    r.estacoes = estacoes;
    std::vector<std::unique_ptr<QProcess>> processos;
    std::vector<std::unique_ptr<Equipamento>> equipamentos;
    {
        Connection c(std::make_unique<EmbeddedDatabase>(banco));
        for (int i = 0; i < estacoes; ++i) {
            const int linha = kLinhas[i];
            const quint16 porta = portaLivre();
            executar(c, QStringLiteral("UPDATE korvo_pcp.linha_producao SET port_automatizacao = "
                                       "%1 WHERE id_linha_producao = %2")
                            .arg(porta)
                            .arg(linha));
            const qint64 primeira = DemoPreLabels::create(c, linha, caixas);
            equipamentos.push_back(
                std::make_unique<Equipamento>(porta, estacaoStrings(c, linha, primeira)));
        }
    }
    for (int i = 0; i < estacoes; ++i) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ClientName"), QStringLiteral("DEMO"));
        env.insert(QStringLiteral("KORVO_WORK_FOLDER"), pasta.filePath(QStringLiteral("work")));
        p->setProcessEnvironment(env);
        p->setStandardOutputFile(
            pasta.filePath(QStringLiteral("estacao-%1-%2.log").arg(estacoes).arg(i)));
        p->start(kStation, {QStringLiteral("--database"), banco, QStringLiteral("--headless"),
                            QStringLiteral("--line"), QString::number(kLinhas[i]),
                            QStringLiteral("--stop-after"), QString::number(caixas)});
        processos.push_back(std::move(p));
    }
    for (auto& e : equipamentos)
        if (!e->conectar()) {
            std::fprintf(stderr, "a station did not open its port\n");
            std::exit(1);
        }
    QElapsedTimer relogio;
    relogio.start();
    for (auto& e : equipamentos)
        e->comecar();
    auto todas = [&] {
        for (auto& e : equipamentos)
            if (!e->terminou())
                return false;
        return true;
    };
    while (!todas() && relogio.elapsed() < 3600000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    r.segundos = relogio.elapsed() / 1000.0;
    for (auto& e : equipamentos) {
        r.caixas += e->respostas();
        r.aceitas += e->aceitas();
    }
    static const QRegularExpression resumo(QStringLiteral("RESUMO: (.*)"));
    for (int i = 0; i < estacoes; ++i) {
        processos[i]->waitForFinished(60000);
        QFile log(pasta.filePath(QStringLiteral("estacao-%1-%2.log").arg(estacoes).arg(i)));
        log.open(QIODevice::ReadOnly);
        const auto m = resumo.match(QString::fromUtf8(log.readAll()));
        r.resumos.append(m.hasMatch() ? m.captured(1).trimmed() : QStringLiteral("(no summary)"));
    }
    return r;
}

void imprimir(const Rodada& r) {
    const double porMinuto = r.segundos > 0 ? r.caixas * 60.0 / r.segundos : 0;
    std::printf("%d station(s): %d boxes in %.1f s = %.0f boxes/min (%d stored, %d refused)\n",
                r.estacoes, r.caixas, r.segundos, porMinuto, r.aceitas, r.caixas - r.aceitas);
    for (qsizetype i = 0; i < r.resumos.size(); ++i)
        std::printf("  line %d: %s\n", kLinhas[i], qPrintable(r.resumos.at(i)));
}

} // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QCoreApplication app(argc, argv);
    const int caixas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    const int estacoes = argc > 2 ? std::clamp(std::atoi(argv[2]), 1, 4) : 4;
    QTemporaryDir pasta;
    const QString banco = pasta.filePath(QStringLiteral("plant.db"));
    EmbeddedDatabase::createDemo(banco);
    {
        Connection c(std::make_unique<EmbeddedDatabase>(banco));
        executar(c, QStringLiteral("UPDATE korvo_pcp.item_tabela_pcp SET id_layout_exp = NULL "
                                   "WHERE id_tabela_pcp IN (1006, 1007, 1008, 1009)"));
        executar(c, QStringLiteral("UPDATE korvo_pcp.linha_producao SET imprime_etiqueta_erro = 0 "
                                   "WHERE id_linha_producao IN (6, 7, 8, 9)"));
        executar(c, QStringLiteral("UPDATE korvo_pcp.parametro_balanca SET porta_impressora_1 = "
                                   "'%1'")
                        .arg(pasta.filePath(QStringLiteral("etiquetas.prn"))));
    }
    std::printf("stations on one embedded database (WAL, synchronous FULL), %d boxes each, "
                "equipment at full speed\n",
                caixas);
    const Rodada sozinha = rodar(pasta, banco, 1, caixas);
    imprimir(sozinha);
    const Rodada juntas = rodar(pasta, banco, estacoes, caixas);
    imprimir(juntas);
    if (sozinha.segundos > 0 && juntas.segundos > 0)
        std::printf("together: %.2f x the boxes per minute of one station alone\n",
                    (juntas.caixas / juntas.segundos) / (sozinha.caixas / sozinha.segundos));
    return 0;
}
