#include "WeighingTestSupport.h"

#include "platform/AnsiCodec.h"
#include "platform/RecordingNotifier.h"
#include "weighing/Rotinas.h"
#include "weighing/TBalanca.h"
#include "weighing/TClientSocket.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <random>

using namespace korvo::weighing;
using korvo::OperatorNotifier;
using korvo::RecordingNotifier;
using korvo::weighing::test::pump;
using korvo::weighing::test::waitUntil;

namespace {

// A network scale: a TCP server on the loopback that the station connects to.
class NetworkScale : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* peer = server.nextPendingConnection())
                peers << peer;
        });
    }

    TParametrizacaoPeriferico rede(quint16 port) const {
        TParametrizacaoPeriferico p;
        p.Parametrizado = true;
        p.balancaComunicacao = QStringLiteral("I");
        p.balancaIP = QStringLiteral("127.0.0.1");
        p.balancaIpPorta = static_cast<std::int16_t>(port);
        return p;
    }

    bool connectClient() {
        const bool opened =
            Rotinas::AbrirPortaBalanca(&client, rede(server.serverPort()), notifier);
        return !opened && Rotinas::VerificarConexaoSocket(&client, notifier) &&
               waitUntil([this] { return peers.size() == 1; });
    }

    QTcpServer server;
    QList<QTcpSocket*> peers;
    TClientSocket client;
    RecordingNotifier notifier;
};

TEST_F(NetworkScale, FramesAreCutFromAStreamSplitAnywhere) {
    ASSERT_TRUE(connectClient());
    EXPECT_EQ(client.host(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(client.port(), server.serverPort());

    TBalanca balanca;
    balanca.FTamanhoBuffer = 10;
    balanca.FCaracterInicioString = 2;
    balanca.FPosicaoInicioPeso = 1;
    balanca.FTamanhoPeso = 7;
    balanca.FCasasDecimaisPeso = 3;
    balanca.FPosicaoCaracterEstabilizacao = 8;
    balanca.FCaracterPesoEstavel = QStringLiteral("S");
    balanca.FUtilizaEstabilizacaoBalanca = 1;
    QList<double> weights;
    QObject::connect(&client, &QTcpSocket::readyRead, [&] {
        QString frame = balanca.geraStringLeitura(korvo::AnsiCodec::decode(client.readAll()));
        while (!frame.isEmpty()) {
            balanca.processarString(frame);
            weights << static_cast<double>(balanca.FPeso);
            frame = balanca.geraStringLeitura(QString());
        }
    });

    QByteArray stream;
    QList<double> expected;
    for (int i = 1; i <= 40; ++i) {
        if (i % 7 == 0)
            stream += "noise";
        stream += "\x02" + QByteArray::number(1000 + i * 25).rightJustified(7, '0') + "S\r\n";
        expected << (1000 + i * 25) / 1000.0;
    }
    std::mt19937 random(99);
    for (qsizetype at = 0; at < stream.size();) {
        const qsizetype piece = std::uniform_int_distribution<qsizetype>(1, 23)(random);
        peers.first()->write(stream.mid(at, piece));
        peers.first()->flush();
        at += piece;
        pump(2);
    }
    ASSERT_TRUE(waitUntil([&] { return weights.size() == expected.size(); }));
    EXPECT_EQ(weights, expected);
    EXPECT_LE(balanca.FStringSerial.size(), TBalanca::kLimiteBufferSerial);
    EXPECT_TRUE(notifier.calls().isEmpty());
}

TEST_F(NetworkScale, NoScaleListeningGivesThePortWarning) {
    const quint16 port = server.serverPort();
    server.close();
    EXPECT_FALSE(Rotinas::AbrirPortaBalanca(&client, rede(port), notifier));
    EXPECT_FALSE(Rotinas::VerificarConexaoSocket(&client, notifier));
    ASSERT_EQ(notifier.calls().size(), 1);
    const RecordingNotifier::Call call = notifier.calls().first();
    EXPECT_EQ(call.text, QStringLiteral("Porta de Comunicação parametrizada \"127.0.0.1:%1\" não "
                                        "existe ou está indisponível.")
                             .arg(port));
    EXPECT_EQ(call.caption, OperatorNotifier::kWarningCaption);
    EXPECT_EQ(call.icon, OperatorNotifier::Icon::Warning);
}

TEST_F(NetworkScale, MissingAddressFailsAtOnce) {
    TParametrizacaoPeriferico p = rede(4001);
    p.balancaIP.clear();
    EXPECT_FALSE(Rotinas::AbrirPortaBalanca(&client, p, notifier));
    EXPECT_FALSE(Rotinas::VerificarConexaoSocket(&client, notifier));
    ASSERT_EQ(notifier.calls().size(), 2);
    EXPECT_EQ(
        notifier.calls().at(0).text,
        QStringLiteral("Não foi possível abrir a porta de comunicação \":4001\rHost not found"));
    EXPECT_EQ(notifier.calls().at(0).caption, OperatorNotifier::kWarningCaption);
    EXPECT_EQ(notifier.calls().at(1).text,
              QStringLiteral(
                  "Porta de Comunicação parametrizada \":4001\" não existe ou está indisponível."));
}

TEST_F(NetworkScale, ClosingTheClientAndTheServer) {
    ASSERT_TRUE(connectClient());
    Rotinas::FecharDispositivo(&client);
    EXPECT_EQ(client.state(), QAbstractSocket::UnconnectedState);

    TClientSocket second;
    second.setHost(QStringLiteral("127.0.0.1"));
    second.setPort(server.serverPort());
    second.activate();
    ASSERT_TRUE(waitUntil([&] { return second.active() && peers.size() == 2; }));
    Rotinas::FecharDispositivo(&server);
    EXPECT_FALSE(server.isListening());
    EXPECT_TRUE(waitUntil([&] { return second.state() == QAbstractSocket::UnconnectedState; }));
}

} // namespace
