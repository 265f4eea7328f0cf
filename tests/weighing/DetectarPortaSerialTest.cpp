#include "WeighingTestSupport.h"

#include "platform/RecordingNotifier.h"
#include "weighing/Rotinas.h"
#include "weighing/TComPort.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

using namespace korvo::weighing;
using korvo::OperatorNotifier;
using korvo::RecordingNotifier;
using korvo::weighing::test::DemoDatabase;
using korvo::weighing::test::PtyPair;
using korvo::weighing::test::TestScale;
using korvo::weighing::test::WorkFolder;
using namespace std::chrono_literals;

namespace {

// COM1 to COM7 are serial lines with nothing on them; COM8 to COM20 lead nowhere. A scale is
// placed on one of the lines by the test.
class Discovery : public ::testing::Test {
protected:
    void SetUp() override {
        for (int n = 1; n <= 20; ++n) {
            if (n <= kLines)
                work.linkCom(n, lines[n - 1].slavePath());
            else
                work.linkComNowhere(n);
        }
        db.exec(QStringLiteral(
            "INSERT INTO korvo_pcp.parametro_balanca_item (id_parametro_balanca_item, "
            "id_parametro_balanca, id_balanca, padrao, comunicacao, porta, detectar_porta_serial) "
            "VALUES (30, 1, 1, 0, 'S', 'COM3', 1)"));
    }

    void placeScale(int n) {
        scale = std::make_unique<TestScale>(lines[n - 1],
                                            "\x02"
                                            "0020800S\r",
                                            5ms);
    }

    TParametrizacaoPeriferico item(const QString& porta) {
        TParametrizacaoPeriferico p =
            Rotinas::BuscarParametrizacaoPeriferico(1, QStringLiteral("DEMO"), 30);
        p.PortaComunicacao = porta;
        return p;
    }

    QString storedPort() {
        return db.text(QStringLiteral("SELECT porta FROM korvo_pcp.parametro_balanca_item "
                                      "WHERE id_parametro_balanca_item = 30"));
    }

    static constexpr int kLines = 7;
    DemoDatabase db;
    WorkFolder work;
    std::array<PtyPair, kLines> lines;
    std::unique_ptr<TestScale> scale;
    RecordingNotifier notifier;
    TComPort port;
};

TEST_F(Discovery, ScaleFoundOnAnotherComPortIsStoredForTheItem) {
    placeScale(7);
    const TParametrizacaoPeriferico p = item(QStringLiteral("COM3"));
    ASSERT_EQ(p.detectar_porta_serial, 1);
    port.setPort(QStringLiteral("COM3"));
    Rotinas::DetectarPortaSerialBalanca(p, port, notifier);
    EXPECT_TRUE(port.connected());
    EXPECT_EQ(port.port(), QStringLiteral("COM7"));
    EXPECT_EQ(storedPort(), QStringLiteral("COM7"));
    EXPECT_TRUE(notifier.calls().isEmpty());
}

TEST_F(Discovery, NothingIsStoredWhenTheScaleIsWhereItWasExpected) {
    const struct {
        const char* name;
        int scaleOn;
        const char* current;
        const char* configured;
    } cases[] = {
        {"the current port answers", 6, "COM6", "COM3"},
        {"found on the configured port", 5, "COM2", "COM5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        placeScale(c.scaleOn);
        port.setPort(QString::fromLatin1(c.current));
        Rotinas::DetectarPortaSerialBalanca(item(QString::fromLatin1(c.configured)), port,
                                            notifier);
        EXPECT_EQ(port.port(), QStringLiteral("COM%1").arg(c.scaleOn));
        EXPECT_TRUE(port.connected());
        EXPECT_EQ(storedPort(), QStringLiteral("COM3"));
        scale.reset();
        port.close();
    }
    EXPECT_TRUE(notifier.calls().isEmpty());
}

TEST_F(Discovery, NoScaleAnywhereGivesOneWarning) {
    port.setPort(QStringLiteral("COM3"));
    Rotinas::DetectarPortaSerialBalanca(item(QStringLiteral("COM3")), port, notifier);
    ASSERT_EQ(notifier.calls().size(), 1);
    const RecordingNotifier::Call call = notifier.calls().first();
    EXPECT_EQ(call.text,
              QStringLiteral("Atenção! Balança não localizada! Verifique se a Balança está "
                             "ligada e conectada na Estação de Trabalho!!"));
    EXPECT_EQ(call.icon, OperatorNotifier::Icon::Warning);
    EXPECT_EQ(storedPort(), QStringLiteral("COM3"));
    EXPECT_EQ(port.port(), QStringLiteral("COM20"));
    EXPECT_FALSE(port.connected()); // COM20 cannot be opened
}

TEST_F(Discovery, OnlyWhenTheItemAsksForIt) {
    placeScale(7);
    TParametrizacaoPeriferico p = item(QStringLiteral("COM3"));
    p.detectar_porta_serial = 0;
    port.setPort(QStringLiteral("COM3"));
    Rotinas::DetectarPortaSerialBalanca(p, port, notifier);
    EXPECT_FALSE(port.connected());
    EXPECT_EQ(port.port(), QStringLiteral("COM3"));
    EXPECT_EQ(storedPort(), QStringLiteral("COM3"));
}

TEST_F(Discovery, LerPortaSerialReturnsWhatTheDeviceSends) {
    placeScale(2);
    EXPECT_TRUE(
        Rotinas::LerPortaSerial(port, QStringLiteral("COM2")).contains(QStringLiteral("0020800S")));
    EXPECT_EQ(Rotinas::LerPortaSerial(port, QStringLiteral("COM1")), QString());
    EXPECT_TRUE(port.connected());
    EXPECT_EQ(Rotinas::LerPortaSerial(port, QStringLiteral("COM9")), QString());
    EXPECT_FALSE(port.connected());
}

TEST_F(Discovery, StoringAPortNeedsAName) {
    const TParametrizacaoPeriferico p = item(QStringLiteral("COM3"));
    Rotinas::GravarPortaSerialBalanca(p, QStringLiteral("  "));
    EXPECT_EQ(storedPort(), QStringLiteral("COM3"));
    Rotinas::GravarPortaSerialBalanca(p, QStringLiteral("COM12"));
    EXPECT_EQ(storedPort(), QStringLiteral("COM12"));
}

} // namespace
