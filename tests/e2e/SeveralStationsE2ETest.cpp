// Several stations on one database, as a plant runs its lines: four korvo-station --headless
// processes on one embedded database file, each fed by its own korvo-sim torfresma at full
// speed; and a station killed in the middle of a run of boxes. Whatever the timing, every box
// has all of its records or none, and no box number or lot is used twice.

#include "hostdb/EmbeddedDatabase.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

using korvo::db::Connection;
using korvo::db::Query;
using korvo::hostdb::EmbeddedDatabase;

namespace {

const QString kStation = QStringLiteral(KORVO_STATION_PROGRAM);
const QString kSim = QStringLiteral(KORVO_SIM_PROGRAM);
// The demo's four more Torfresma lines.
const int kLinhas[] = {6, 7, 8, 9};

quint16 portaLivre() {
    QTcpServer sonda;
    sonda.listen(QHostAddress::LocalHost, 0);
    return sonda.serverPort();
}

class SeveralStations : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        db = dir.filePath(QStringLiteral("plant.db"));
        QProcess init;
        init.start(kStation, {QStringLiteral("--init-demo"), db});
        ASSERT_TRUE(init.waitForFinished(60000));
        ASSERT_EQ(init.exitCode(), 0);
        connection = std::make_unique<Connection>(std::make_unique<EmbeddedDatabase>(db));
        // Labels off: a printed label holds its station for the 800 ms weighing confirmation,
        // and these runs are about the database. The items print nothing (no layout of their
        // own), refused boxes no error label.
        sql(QStringLiteral("UPDATE korvo_pcp.item_tabela_pcp SET id_layout_exp = NULL "
                           "WHERE id_tabela_pcp IN (1006, 1007, 1008, 1009)"));
        sql(QStringLiteral("UPDATE korvo_pcp.linha_producao SET imprime_etiqueta_erro = 0 "
                           "WHERE id_linha_producao IN (6, 7, 8, 9)"));
        sql(QStringLiteral("UPDATE korvo_pcp.parametro_balanca SET porta_impressora_1 = '%1'")
                .arg(dir.filePath(QStringLiteral("etiquetas.prn"))));
        for (int linha : kLinhas) {
            portas[linha] = portaLivre();
            sql(QStringLiteral("UPDATE korvo_pcp.linha_producao SET port_automatizacao = %1 "
                               "WHERE id_linha_producao = %2")
                    .arg(portas[linha])
                    .arg(linha));
        }
    }
    void TearDown() override {
        for (auto* lista : {&estacoes, &simuladores})
            for (const auto& p : *lista)
                if (p->state() != QProcess::NotRunning) {
                    p->kill();
                    p->waitForFinished(5000);
                }
    }

    void sql(const QString& texto) { Query(*connection, texto).execSql(); }
    int contar(const QString& texto) {
        Query q(*connection, texto);
        q.open();
        return q.field(qsizetype{0}).asInteger();
    }

    QProcess& iniciarEstacao(int linha, int caixas) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ClientName"), QStringLiteral("DEMO"));
        env.insert(QStringLiteral("KORVO_WORK_FOLDER"), dir.filePath(QStringLiteral("work")));
        p->setProcessEnvironment(env);
        // A station's log is long: a pipe nobody reads would stop it.
        p->setStandardOutputFile(
            dir.filePath(QStringLiteral("estacao-%1-%2.log").arg(linha).arg(estacoes.size())));
        p->start(kStation, {QStringLiteral("--database"), db, QStringLiteral("--headless"),
                            QStringLiteral("--line"), QString::number(linha),
                            QStringLiteral("--stop-after"), QString::number(caixas)});
        EXPECT_TRUE(p->waitForStarted());
        estacoes.push_back(std::move(p));
        return *estacoes.back();
    }
    QProcess& iniciarSimulador(int linha, int caixas) {
        auto p = std::make_unique<QProcess>();
        p->setStandardOutputFile(dir.filePath(QStringLiteral("sim-%1.log").arg(linha)));
        p->start(kSim, {QStringLiteral("torfresma"), QStringLiteral("--port"),
                        QString::number(portas[linha]), QStringLiteral("--count"),
                        QString::number(caixas), QStringLiteral("--create-prelabels"),
                        QString::number(caixas), QStringLiteral("--database"), db,
                        QStringLiteral("--line"), QString::number(linha)});
        EXPECT_TRUE(p->waitForStarted());
        simuladores.push_back(std::move(p));
        return *simuladores.back();
    }

    // The station strings the simulator sent, by its box number, and the replies it got.
    struct Conversa {
        QMap<int, QString> enviados;
        QMap<int, QString> respostas;
    };
    QString ler(const QString& nome) {
        QFile arquivo(dir.filePath(nome));
        return arquivo.open(QIODevice::ReadOnly) ? QString::fromUtf8(arquivo.readAll()) : QString();
    }
    QString saidaSimulador(int linha) { return ler(QStringLiteral("sim-%1.log").arg(linha)); }
    static Conversa conversa(const QString& saida) {
        static const QRegularExpression enviado(QStringLiteral("^SENT (\\d+) \\w+ (\\S+)$"),
                                                QRegularExpression::MultilineOption);
        static const QRegularExpression resposta(QStringLiteral("^REPLY (\\d+) (.*)$"),
                                                 QRegularExpression::MultilineOption);
        Conversa c;
        for (auto m = enviado.globalMatch(saida); m.hasNext();) {
            const auto r = m.next();
            c.enviados.insert(r.captured(1).toInt(), r.captured(2));
        }
        for (auto m = resposta.globalMatch(saida); m.hasNext();) {
            const auto r = m.next();
            c.respostas.insert(r.captured(1).toInt(), r.captured(2));
        }
        return c;
    }

    // Every box whole or absent, and nothing used twice: a stock entry has exactly one accepted
    // record and the accepted record its entry; box numbers are unique; a lot's sequence is
    // unique on its date, its weight is that of its pre-labels, and no two boxes of one order
    // share a sequence in it (each order numbers its own boxes in a lot).
    void verificarIntegridade() {
        EXPECT_EQ(contar(QStringLiteral(
                      "SELECT count(*) FROM korvo_pcp.lote_entrada le WHERE (SELECT count(*) "
                      "FROM korvo_pcp.producao_automatica pa WHERE pa.id_lote_entrada = "
                      "le.id_lote_entrada AND pa.mensagem_erro = 'Gerado Lote Entrada') <> 1")),
                  0);
        EXPECT_EQ(contar(QStringLiteral(
                      "SELECT count(*) FROM korvo_pcp.producao_automatica pa WHERE "
                      "pa.mensagem_erro = 'Gerado Lote Entrada' AND NOT EXISTS (SELECT 1 FROM "
                      "korvo_pcp.lote_entrada le WHERE le.id_lote_entrada = pa.id_lote_entrada "
                      "AND le.numero_caixa IS NOT NULL)")),
                  0);
        EXPECT_EQ(contar(QStringLiteral("SELECT count(*) - count(DISTINCT numero_caixa) FROM "
                                        "korvo_pcp.lote_entrada")),
                  0);
        EXPECT_EQ(contar(QStringLiteral(
                      "SELECT count(*) FROM (SELECT pa.id_pre_etiqueta FROM "
                      "korvo_pcp.producao_automatica pa WHERE pa.id_lote_entrada IS NOT NULL "
                      "GROUP BY pa.id_pre_etiqueta HAVING count(*) > 1)")),
                  0);
        EXPECT_EQ(contar(QStringLiteral("SELECT count(*) - count(DISTINCT data_lote || '-' || "
                                        "sequencia_lote) FROM korvo_pcp.lote_separacao")),
                  0);
        EXPECT_EQ(contar(QStringLiteral(
                      "SELECT count(*) FROM korvo_pcp.lote_separacao s WHERE ABS(s.peso_produzido "
                      "- (SELECT NVL(SUM(pe.peso_liquido), 0) FROM korvo_pcp.pre_etiqueta pe "
                      "WHERE pe.id_lote_separacao = s.id_lote_separacao)) > 0.0001")),
                  0);
        EXPECT_EQ(contar(QStringLiteral(
                      "SELECT count(*) FROM (SELECT id_lote_separacao FROM korvo_pcp.pre_etiqueta "
                      "WHERE id_lote_separacao IS NOT NULL GROUP BY id_lote_separacao, "
                      "id_tabela_pcp, sequencia_etiqueta HAVING count(*) > 1)")),
                  0);
        // A pre-label placed in a lot has the record of its box (stored or refused).
        EXPECT_EQ(contar(QStringLiteral(
                      "SELECT count(*) FROM korvo_pcp.pre_etiqueta pe WHERE pe.id_lote_separacao "
                      "IS NOT NULL AND NOT EXISTS (SELECT 1 FROM korvo_pcp.producao_automatica pa "
                      "WHERE pa.id_pre_etiqueta = pe.id_pre_etiqueta)")),
                  0);
    }

    QTemporaryDir dir;
    QString db;
    std::unique_ptr<Connection> connection;
    QMap<int, quint16> portas;
    std::vector<std::unique_ptr<QProcess>> estacoes;
    std::vector<std::unique_ptr<QProcess>> simuladores;
};

} // namespace

TEST_F(SeveralStations, FourStationsOnOneDatabaseLoseNoBoxAndUseNothingTwice) {
    constexpr int kCaixas = 200;
    for (int linha : kLinhas)
        iniciarEstacao(linha, kCaixas);
    for (int linha : kLinhas)
        iniciarSimulador(linha, kCaixas);
    for (size_t i = 0; i < simuladores.size(); ++i) {
        QProcess& sim = *simuladores[i];
        ASSERT_TRUE(sim.waitForFinished(600000));
        const QString saida = saidaSimulador(kLinhas[i]);
        EXPECT_EQ(sim.exitCode(), 0)
            << saida.toStdString() << sim.readAllStandardError().toStdString();
        const Conversa c = conversa(saida);
        EXPECT_EQ(c.enviados.size(), kCaixas);
        EXPECT_EQ(c.respostas.size(), kCaixas);
        // Each box sent has exactly one record on its line, with the reply's outcome.
        const int linha = kLinhas[i];
        for (auto it = c.enviados.cbegin(); it != c.enviados.cend(); ++it) {
            const QString preEtiqueta = QString::number(it.value().mid(9, 10).toLongLong());
            Query registro(*connection,
                           QStringLiteral("SELECT mensagem_erro FROM korvo_pcp.producao_automatica "
                                          "WHERE id_pre_etiqueta = :pe"));
            registro.setParam(QStringLiteral("pe"), preEtiqueta);
            registro.open();
            ASSERT_EQ(registro.recordCount(), 1) << "line " << linha << " box " << it.key();
            const QString mensagem = registro.field(0).asString();
            const QString resposta = c.respostas.value(it.key());
            EXPECT_EQ(resposta, mensagem == QLatin1String("Gerado Lote Entrada")
                                    ? QStringLiteral("200: Transação OK")
                                    : QStringLiteral("400: ") + mensagem)
                << "line " << linha << " box " << it.key();
        }
    }
    for (size_t i = 0; i < estacoes.size(); ++i) {
        QProcess* estacao = estacoes[i].get();
        ASSERT_TRUE(estacao->waitForFinished(60000));
        const QString log = ler(QStringLiteral("estacao-%1-%2.log").arg(kLinhas[i]).arg(i));
        EXPECT_EQ(estacao->exitCode(), 0) << log.right(3000).toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("RESUMO: caixas=%1").arg(kCaixas)))
            << log.right(3000).toStdString();
    }
    EXPECT_EQ(contar(QStringLiteral("SELECT count(*) FROM korvo_pcp.producao_automatica WHERE "
                                    "id_linha_producao IN (6, 7, 8, 9)")),
              4 * kCaixas);
    // The lines weighed the export product on the same day: they shared its lots.
    EXPECT_GT(contar(QStringLiteral("SELECT count(*) FROM korvo_pcp.lote_separacao")), 0);
    EXPECT_GT(contar(QStringLiteral(
                  "SELECT count(*) FROM (SELECT id_lote_separacao FROM korvo_pcp.pre_etiqueta "
                  "WHERE id_lote_separacao IS NOT NULL GROUP BY id_lote_separacao "
                  "HAVING count(DISTINCT id_linha_producao) > 1)")),
              0);
    verificarIntegridade();
}

TEST_F(SeveralStations, AStationKilledInARunLeavesEveryBoxWholeAndTheResentBoxIsHandled) {
    constexpr int kCaixas = 300;
    const int linha = kLinhas[0];
    QProcess& estacao = iniciarEstacao(linha, kCaixas);
    QProcess& sim = iniciarSimulador(linha, kCaixas);
    // Killed while boxes keep coming, at some point of whatever box is in hand.
    // Killed while a box is in hand: its string sent, its reply not yet there.
    static const QRegularExpression ultimaEnviada(QStringLiteral("SENT (\\d+) [^\n]*\n$"));
    QElapsedTimer relogio;
    relogio.start();
    bool emMaos = false;
    while (!emMaos && relogio.elapsed() < 120000) {
        const QString agora = saidaSimulador(linha);
        emMaos =
            agora.count(QStringLiteral("REPLY ")) >= 40 && ultimaEnviada.match(agora).hasMatch();
    }
    ASSERT_TRUE(emMaos) << saidaSimulador(linha).toStdString();
    estacao.kill();
    ASSERT_TRUE(estacao.waitForFinished(10000));
    sim.waitForFinished(60000);
    const QString saida = saidaSimulador(linha);
    const Conversa c = conversa(saida);
    verificarIntegridade();

    // The box in flight: sent, never answered. The station, restarted, gets it once more.
    int emVoo = 0;
    for (auto it = c.enviados.cbegin(); it != c.enviados.cend() && emVoo == 0; ++it)
        if (!c.respostas.contains(it.key()))
            emVoo = it.key();
    ASSERT_GT(emVoo, 0) << saida.toStdString();
    const QString texto = c.enviados.value(emVoo);
    const QString preEtiqueta = QString::number(texto.mid(9, 10).toLongLong());
    const QString contarEntradas =
        QStringLiteral("SELECT count(*) FROM korvo_pcp.producao_automatica WHERE "
                       "id_pre_etiqueta = %1 AND id_lote_entrada IS NOT NULL")
            .arg(preEtiqueta);
    const bool jaGravada = contar(contarEntradas) == 1;

    iniciarEstacao(linha, 1);
    QTcpSocket equipamento;
    relogio.restart();
    while (equipamento.state() != QAbstractSocket::ConnectedState && relogio.elapsed() < 20000) {
        equipamento.connectToHost(QHostAddress::LocalHost, portas[linha]);
        if (!equipamento.waitForConnected(500)) {
            equipamento.abort();
            QThread::msleep(100);
        }
    }
    ASSERT_EQ(equipamento.state(), QAbstractSocket::ConnectedState);
    equipamento.write(texto.toLatin1());
    // The reply has no terminator: it is what arrives until the line goes quiet.
    QByteArray resposta;
    if (equipamento.waitForReadyRead(30000)) {
        do
            resposta += equipamento.readAll();
        while (equipamento.waitForReadyRead(300));
    }
    const QString lida = QString::fromLatin1(resposta).trimmed();
    // Stored before the kill: the pre-label reads as used. Otherwise the box is handled anew.
    EXPECT_EQ(lida.startsWith(QStringLiteral("400: ERROR_0005")), jaGravada) << lida.toStdString();
    ASSERT_TRUE(estacoes.back()->waitForFinished(30000));
    EXPECT_EQ(contar(contarEntradas),
              jaGravada || lida == QStringLiteral("200: Transação OK") ? 1 : 0);
    EXPECT_EQ(contar(QStringLiteral("SELECT count(*) FROM korvo_pcp.lote_entrada le JOIN "
                                    "korvo_pcp.producao_automatica pa ON pa.id_lote_entrada = "
                                    "le.id_lote_entrada WHERE pa.id_pre_etiqueta = %1")
                         .arg(preEtiqueta)),
              contar(contarEntradas));
}
