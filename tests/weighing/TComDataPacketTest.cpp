#include "weighing/TComDataPacket.h"

#include <QStringList>

#include <gtest/gtest.h>

using korvo::weighing::TComDataPacket;

namespace {

const QString kStx(QChar(2));
const QString kCr(QChar(13));

struct Case {
    const char* name;
    QString start;
    QString stop;
    QStringList chunks;
    QStringList packets;
};

TEST(TComDataPacket, CutsTheTextBetweenStartAndStop) {
    const Case cases[] = {
        {"start and stop", kStx, kCr, {kStx + "0020800S" + kCr}, {"0020800S"}},
        {"split anywhere",
         kStx,
         kCr,
         {"xx" + kStx + "002", "0800", "S" + kCr + kStx + "1" + kCr},
         {"0020800S", "1"}},
        {"noise before the start is dropped", kStx, kCr, {"0800S" + kCr + kStx + "2" + kCr}, {"2"}},
        {"start text split across chunks", "<<", ">>", {"ab<", "<12>", ">"}, {"12"}},
        {"stop only", {}, kCr, {"12" + kCr + "34", kCr}, {"12", "34"}},
        {"start only ends at the next start",
         kStx,
         {},
         {kStx + "12" + kStx + "34", kStx},
         {"12", "34"}},
        {"neither: every chunk", {}, {}, {"12", "34"}, {"12", "34"}},
        {"empty packet", kStx, kCr, {kStx + kCr}, {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TComDataPacket packet;
        packet.setStartString(c.start);
        packet.setStopString(c.stop);
        QStringList got;
        QObject::connect(&packet, &TComDataPacket::packet, [&got](const QString& s) { got << s; });
        for (const QString& chunk : c.chunks)
            packet.handleData(chunk);
        EXPECT_EQ(got, c.packets);
    }
}

// An overlong packet still shows (as its first bytes, one more than the buffer) and its rest is
// dropped up to its end; the next packet is whole.
TEST(TComDataPacket, APacketLargerThanTheBufferShowsCutAndItsRestIsDropped) {
    TComDataPacket packet;
    packet.setStartString(kStx);
    packet.setStopString(kCr);
    packet.setMaxBufferSize(16);
    QStringList got;
    QObject::connect(&packet, &TComDataPacket::packet, [&got](const QString& s) { got << s; });
    packet.handleData(kStx + QString(20, QLatin1Char('9')));
    packet.handleData(QStringLiteral("9") + kCr + kStx + "5" + kCr);
    EXPECT_EQ(got, (QStringList{QString(17, QLatin1Char('9')), QStringLiteral("5")}));
}

} // namespace
