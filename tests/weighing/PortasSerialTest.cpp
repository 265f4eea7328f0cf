#include "WeighingTestSupport.h"

#include "platform/RecordingNotifier.h"
#include "platform/TextFormat.h"
#include "weighing/Rotinas.h"
#include "weighing/TBalanca.h"
#include "weighing/TComDataPacket.h"
#include "weighing/TComPort.h"

#include <QFile>

#include <gtest/gtest.h>

#include <termios.h>

#include <thread>

using namespace korvo::weighing;
using korvo::OperatorNotifier;
using korvo::RecordingNotifier;
using korvo::weighing::test::DemoDatabase;
using korvo::weighing::test::PtyPair;
using korvo::weighing::test::TestScale;
using korvo::weighing::test::waitUntil;
using korvo::weighing::test::WorkFolder;
using namespace std::chrono_literals;

namespace {

const QString kStx(QChar(2));
const QString kCr(QChar(13));

class SerialPorts : public ::testing::Test {
protected:
    void SetUp() override {
        work.linkCom(3, pty.slavePath());
        work.linkComNowhere(4);
    }

    static TParametrizacaoPeriferico balanca(const QString& porta) {
        TParametrizacaoPeriferico p;
        p.Parametrizado = true;
        p.PortaComunicacao = porta;
        p.BitsSegundos = 9600;
        p.BitsDados = 8;
        p.BitsParada = 1;
        return p;
    }

    QString portIni() const {
        QFile file(work.file(Rotinas::kArquivoConfiguracaoPorta));
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
    }

    void expectOnlyPortWarning(const QString& porta) const {
        ASSERT_EQ(notifier.calls().size(), 1);
        const RecordingNotifier::Call call = notifier.calls().first();
        EXPECT_EQ(call.text, QStringLiteral("Porta de Comunicação parametrizada \"") + porta +
                                 QStringLiteral("\" não existe ou está indisponível."));
        EXPECT_EQ(call.caption, QStringLiteral(".:: Advertência ::."));
        EXPECT_EQ(call.icon, OperatorNotifier::Icon::Warning);
    }

    WorkFolder work;
    PtyPair pty;
    RecordingNotifier notifier;
};

TEST_F(SerialPorts, ScaleSettingsFromTheParameters) {
    using S = TComPort::StopBits;
    using P = TComPort::Parity;
    using F = TComPort::FlowControl;
    const struct {
        int rate, dataBits;
        double stopBits;
        TParidadePeriferico paridade;
        TControleFluxo fluxo;
        int expectedRate, expectedDataBits;
        S stop;
        P parity;
        F flow;
    } cases[] = {
        {19200, 7, 1, ppPar, cfHardware, 19200, 7, S::One, P::Even, F::Hardware},
        {250, 9, 1.5, ppImpar, cfSoftware, 9600, 8, S::OneAndHalf, P::Odd, F::Software},
        {110, 5, 2, ppMarca, cfNenhum, 110, 5, S::Two, P::Mark, F::None},
        {256000, 6, 0, ppEspaco, cfNenhum, 256000, 6, S::Two, P::Space, F::None},
        {14400, 4, 3, ppNenhum, cfNenhum, 14400, 8, S::Two, P::None, F::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        TComPort port;
        TParametrizacaoPeriferico p = balanca(QStringLiteral("COM3"));
        p.BitsSegundos = c.rate;
        p.BitsDados = c.dataBits;
        p.BitsParada = c.stopBits;
        p.Paridade = c.paridade;
        p.ControleFluxo = c.fluxo;
        EXPECT_TRUE(Rotinas::AbrirPortaBalanca(&port, p, notifier));
        EXPECT_TRUE(port.connected());
        EXPECT_EQ(port.port(), QStringLiteral("COM3"));
        EXPECT_EQ(port.baudRate(), c.expectedRate);
        EXPECT_EQ(port.dataBits(), c.expectedDataBits);
        EXPECT_EQ(port.stopBits(), c.stop);
        EXPECT_EQ(port.parity(), c.parity);
        EXPECT_EQ(port.flowControl(), c.flow);
        port.close();
    }
    EXPECT_TRUE(notifier.calls().isEmpty());
}

TEST_F(SerialPorts, UnsupportedRateKeepsThePortsPreviousRateOnTheDevice) {
    TComPort port;
    TParametrizacaoPeriferico p = balanca(QStringLiteral("COM3"));
    p.BitsSegundos = 19200;
    ASSERT_TRUE(Rotinas::AbrirPortaBalanca(&port, p, notifier));
    p.BitsSegundos = 250;
    ASSERT_TRUE(Rotinas::AbrirPortaBalanca(&port, p, notifier));
    EXPECT_EQ(port.baudRate(), 19200);
    termios tio{};
    ASSERT_EQ(::tcgetattr(static_cast<int>(port.device().handle()), &tio), 0);
    EXPECT_EQ(::cfgetospeed(&tio), speed_t{B19200});
}

TEST_F(SerialPorts, MissingOrBusyPortGetsTheWarningAndStaysClosed) {
    TComPort port;
    EXPECT_FALSE(Rotinas::AbrirPortaBalanca(&port, balanca(QStringLiteral("COM4")), notifier));
    EXPECT_FALSE(port.connected());
    expectOnlyPortWarning(QStringLiteral("COM4"));

    notifier.clear();
    TComPort holder;
    holder.setPort(QStringLiteral("COM3"));
    ASSERT_TRUE(holder.open());
    EXPECT_FALSE(Rotinas::AbrirPortaBalanca(&port, balanca(QStringLiteral("COM3")), notifier));
    expectOnlyPortWarning(QStringLiteral("COM3"));
}

TEST_F(SerialPorts, ScaleWithoutPortNameStaysClosedWithoutWarning) {
    TComPort port;
    EXPECT_FALSE(Rotinas::AbrirPortaBalanca(&port, balanca(QString()), notifier));
    EXPECT_FALSE(port.connected());
    EXPECT_TRUE(notifier.calls().isEmpty());
}

TEST_F(SerialPorts, UnknownDevice) {
    QObject other;
    TParametrizacaoPeriferico p = balanca(QStringLiteral("COM3"));
    EXPECT_FALSE(Rotinas::AbrirPortaBalanca(&other, p, notifier));
    EXPECT_FALSE(Rotinas::AbrirPortaLeitor(&other, nullptr, p, notifier));
    ASSERT_EQ(notifier.calls().size(), 2);
    for (const RecordingNotifier::Call& call : notifier.calls()) {
        EXPECT_EQ(
            call.text,
            QStringLiteral("Dispositivo desconhecido.\rEntre em contato com o suporte técnico!"));
        EXPECT_EQ(call.caption, OperatorNotifier::kWarningCaption);
    }
}

TEST_F(SerialPorts, PortaSerialExisteProbesForExclusiveUse) {
    EXPECT_TRUE(Rotinas::PortaSerialExiste(pty.slavePath()));
    EXPECT_TRUE(Rotinas::PortaSerialExiste(QStringLiteral("COM3")));
    EXPECT_FALSE(Rotinas::PortaSerialExiste(QStringLiteral("COM4")));
    EXPECT_FALSE(Rotinas::PortaSerialExiste(QString()));
    EXPECT_FALSE(Rotinas::PortaSerialExiste(work.file(QStringLiteral("missing"))));
    TComPort port;
    port.setPort(QStringLiteral("COM3"));
    ASSERT_TRUE(port.open());
    EXPECT_FALSE(Rotinas::PortaSerialExiste(QStringLiteral("COM3")));
    EXPECT_FALSE(Rotinas::PortaSerialExiste(pty.slavePath()));
    TComPort second;
    second.setPort(pty.slavePath());
    EXPECT_FALSE(second.open());
    port.close();
    EXPECT_TRUE(Rotinas::PortaSerialExiste(QStringLiteral("COM3")));
}

TEST_F(SerialPorts, PortIniIsWrittenOnCloseAndReadByAnUnconfiguredReader) {
    {
        TComPort closed;
        Rotinas::FecharDispositivo(&closed); // not connected: nothing stored
        EXPECT_FALSE(QFile::exists(work.file(Rotinas::kArquivoConfiguracaoPorta)));
    }
    TComPort scale;
    TParametrizacaoPeriferico p = balanca(QStringLiteral("COM3"));
    p.BitsSegundos = 19200;
    p.BitsDados = 7;
    p.BitsParada = 1.5;
    p.Paridade = ppPar;
    p.ControleFluxo = cfSoftware;
    ASSERT_TRUE(Rotinas::AbrirPortaBalanca(&scale, p, notifier));
    Rotinas::FecharDispositivo(&scale);
    EXPECT_FALSE(scale.connected());
    EXPECT_EQ(portIni(), QStringLiteral("[]\nPort=COM3\nBaudRate=19200\nStopBits=1.5\n"
                                        "DataBits=7\nParity=Even\nFlowControl=Software\n"));

    TComPort reader;
    TComDataPacket packet;
    TParametrizacaoPeriferico semParametros;
    EXPECT_TRUE(Rotinas::AbrirPortaLeitor(&reader, &packet, semParametros, notifier));
    EXPECT_TRUE(reader.connected());
    EXPECT_EQ(semParametros.PortaComunicacaoLeitor, QStringLiteral("COM3"));
    EXPECT_EQ(reader.port(), QStringLiteral("COM3"));
    EXPECT_EQ(reader.baudRate(), 19200);
    EXPECT_EQ(reader.dataBits(), 7);
    EXPECT_EQ(reader.stopBits(), TComPort::StopBits::OneAndHalf);
    EXPECT_EQ(reader.parity(), TComPort::Parity::Even);
    EXPECT_EQ(reader.flowControl(), TComPort::FlowControl::Software);
    EXPECT_EQ(packet.comPort(), &reader);

    // A rate outside the standard list is stored as custom; a named port has its own section.
    reader.setBaudRate(250000);
    reader.setObjectName(QStringLiteral("ComPortLeitor"));
    Rotinas::FecharDispositivo(&reader);
    EXPECT_EQ(portIni(), QStringLiteral("[]\nPort=COM3\nBaudRate=19200\nStopBits=1.5\n"
                                        "DataBits=7\nParity=Even\nFlowControl=Software\n\n"
                                        "[ComPortLeitor]\nPort=COM3\nBaudRate=Custom\n"
                                        "CustomBaudRate=250000\nStopBits=1.5\nDataBits=7\n"
                                        "Parity=Even\nFlowControl=Software\n"));
    TComPort again;
    again.setObjectName(QStringLiteral("ComPortLeitor"));
    ASSERT_TRUE(again.loadSettings(work.file(Rotinas::kArquivoConfiguracaoPorta)));
    EXPECT_EQ(again.baudRate(), 250000);
    EXPECT_TRUE(notifier.calls().isEmpty());
}

TEST_F(SerialPorts, UnconfiguredScaleLoadsPortIniButOpensNothing) {
    QFile file(work.file(Rotinas::kArquivoConfiguracaoPorta));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[]\r\nPort=COM3\r\nBaudRate=4800\r\n");
    file.close();
    TComPort port;
    EXPECT_FALSE(Rotinas::AbrirPortaBalanca(&port, TParametrizacaoPeriferico{}, notifier));
    EXPECT_FALSE(port.connected());
    EXPECT_EQ(port.port(), QStringLiteral("COM3"));
    EXPECT_EQ(port.baudRate(), 4800);
    EXPECT_TRUE(notifier.calls().isEmpty());
}

TEST_F(SerialPorts, ConfiguredReaderDeliversPacketsBetweenItsStartAndEndTexts) {
    TParametrizacaoPeriferico p;
    p.Parametrizado = true;
    p.PortaComunicacaoLeitor = QStringLiteral("COM3");
    p.BitsSegundosLeitor = 57600; // not a reader rate: the port keeps 9600
    p.BitsDadosLeitor = 8;
    p.BitsParadaLeitor = 1;
    p.StringInicioLeitor = kStx;
    p.StringFimLeitor = kCr;
    TComPort reader;
    TComDataPacket packet;
    QStringList packets;
    QObject::connect(&packet, &TComDataPacket::packet,
                     [&packets](const QString& s) { packets << s; });
    ASSERT_TRUE(Rotinas::AbrirPortaLeitor(&reader, &packet, p, notifier));
    EXPECT_EQ(reader.baudRate(), 9600);
    pty.send("noise\x02"
             "0001001010000010001R1004%");
    pty.send("\r\x02"
             "0001001010000020001R1004%\r");
    ASSERT_TRUE(waitUntil([&] { return packets.size() == 2; }));
    EXPECT_EQ(packets, (QStringList{QStringLiteral("0001001010000010001R1004%"),
                                    QStringLiteral("0001001010000020001R1004%")}));

    p.BitsSegundosLeitor = 14400;
    ASSERT_TRUE(Rotinas::AbrirPortaLeitor(&reader, &packet, p, notifier));
    EXPECT_EQ(reader.baudRate(), 14400);
    EXPECT_TRUE(notifier.calls().isEmpty());
}

TEST_F(SerialPorts, ReaderPortIsCheckedBeforeAnySetting) {
    TParametrizacaoPeriferico p;
    p.Parametrizado = true;
    p.PortaComunicacaoLeitor = QStringLiteral("COM4");
    p.BitsSegundosLeitor = 19200;
    TComPort reader;
    EXPECT_FALSE(Rotinas::AbrirPortaLeitor(&reader, nullptr, p, notifier));
    EXPECT_EQ(reader.port(), QStringLiteral("COM1"));
    EXPECT_EQ(reader.baudRate(), 9600);
    expectOnlyPortWarning(QStringLiteral("COM4"));

    notifier.clear();
    p.PortaComunicacaoLeitor.clear();
    EXPECT_FALSE(Rotinas::AbrirPortaLeitor(&reader, nullptr, p, notifier));
    expectOnlyPortWarning(QString());
}

TEST_F(SerialPorts, TheCycleThreadClearsAndClosesThroughThePortsThread) {
    TComPort port;
    ASSERT_TRUE(Rotinas::AbrirPortaBalanca(&port, balanca(QStringLiteral("COM3")), notifier));
    pty.send("0020800S");
    ASSERT_TRUE(waitUntil([&] { return port.device().bytesAvailable() > 0; }));
    std::atomic<bool> done{false};
    std::thread cycle([&] {
        port.clearBuffer(true, true);
        done = true;
    });
    EXPECT_TRUE(waitUntil([&] { return done.load(); }));
    cycle.join();
    EXPECT_EQ(port.readStr(100), QString());

    done = false;
    cycle = std::thread([&] {
        Rotinas::FecharDispositivo(&port);
        done = true;
    });
    EXPECT_TRUE(waitUntil([&] { return done.load(); }));
    cycle.join();
    EXPECT_FALSE(port.connected());
    EXPECT_TRUE(portIni().contains(QStringLiteral("Port=COM3")));
}

// The demo workstation's scale on a serial line: its parameters, its port, the splitter that
// the reading cycle attaches and the parser give the weight the scale shows.
TEST(SerialScale, DemoScaleWeighsThroughItsPort) {
    DemoDatabase db;
    WorkFolder work;
    PtyPair pty;
    work.linkCom(2, pty.slavePath());
    RecordingNotifier notifier;
    const TParametrizacaoPeriferico p =
        Rotinas::BuscarParametrizacaoPeriferico(1, QStringLiteral("DEMO"), 0);
    TComPort port;
    TComDataPacket packet;
    packet.setComPort(&port);
    packet.setStartString(QString(QChar(p.CaracterInicio)));
    packet.setStopString(QString(QChar(p.CaracterFim)));
    QString last;
    QObject::connect(&packet, &TComDataPacket::packet,
                     [&last](const QString& s) { last = korvo::TextFormat::trim(s); });
    ASSERT_TRUE(Rotinas::AbrirPortaBalanca(&port, p, notifier));
    const TestScale scale(pty,
                          "\x02"
                          "0020800S\r",
                          20ms);
    ASSERT_TRUE(waitUntil([&] { return !last.isEmpty(); }));

    TBalanca balanca;
    balanca.FPosicaoCaracterEstabilizacao = static_cast<std::int16_t>(p.PosicoesInicioEstab);
    balanca.FCaracterPesoEstavel = p.CaracterEstab;
    balanca.FPosicaoInicioPeso = static_cast<std::int16_t>(p.PosicoesInicioPeso);
    balanca.FTamanhoPeso = static_cast<std::int16_t>(p.TamanhoString);
    balanca.FCasasDecimaisPeso = static_cast<std::int16_t>(p.NumeroDecimais);
    balanca.FUtilizaEstabilizacaoBalanca = static_cast<std::int16_t>(p.UtilizaEstabilizacaoBalanca);
    balanca.FTamanhoBuffer = static_cast<std::int16_t>(p.TamanhoBuffer);
    balanca.processarString(last);
    EXPECT_EQ(last, QStringLiteral("0020800S"));
    EXPECT_EQ(static_cast<double>(balanca.FPeso), 20.8);
    EXPECT_TRUE(balanca.FPesoEstavel);
    EXPECT_TRUE(notifier.calls().isEmpty());
}

} // namespace
