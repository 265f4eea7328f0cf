// korvo-sim asuan as separate processes against the simulated PLC: one run keeps the PLC up,
// another plays the conveyor on its tags while this test plays the station through the tag
// client.

#include "OpcUaTestServer.h"
#include "WTClient.h"
#include "hostdb/EmbeddedDatabase.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cstring>

namespace {

const QString kSim = QStringLiteral(KORVO_SIM_PROGRAM);
const QString kPrefix = QStringLiteral("ns=1;s=Linha1");
// Generous bounds that only keep a broken run from hanging the test; node-opcua may take long
// to make its first certificate.
constexpr int kPlcStartMs = 120000;
// Bounds a single wait, not the whole test.
constexpr int kStepMs = 60000;
constexpr int kDataTags = 32;
// How long the conveyor is watched to be still running; unlike the bounds above, a passing run
// spends this one in full.
constexpr int kNoEndMs = 1000;

std::string lastError() {
    char text[512] = {};
    WTLastErrorText(text, sizeof text);
    return text;
}

// The station's side of the line's tags.
class StationTags {
public:
    // The handle stays at -1 until open() succeeds in connecting, so a fixture that was skipped
    // disconnects nothing.
    ~StationTags() {
        if (connection_ > 0)
            DisconnectOPC(connection_);
    }

    // Must succeed before any tag is read or written, since item() adds its tags to the group made
    // here. When only the group fails, the connection is left to the destructor.
    bool open(const QString& url) {
        connection_ = ConnectOPC("", url.toLatin1().constData(), 0);
        if (connection_ <= 0)
            return false;
        std::int32_t rate = 0;
        float deadBand = 0;
        group_ = AddOPCGroup(connection_, "", &rate, &deadBand);
        return group_ > 0;
    }

    // Adds a tag to the group on first use and keeps its handle for later calls; "DTR" becomes
    // "ns=1;s=Linha1.DTR". A failed handle is kept too, so the add is not tried again.
    std::int32_t item(const QString& tag) {
        if (!items_.contains(tag)) {
            const QByteArray name = (kPrefix + QLatin1Char('.') + tag).toLatin1();
            const std::int32_t handle = AddOPCItem(connection_, group_, name.constData());
            EXPECT_GT(handle, 0) << name.constData() << ": " << lastError();
            items_.insert(tag, handle);
        }
        return items_.value(tag);
    }

    // A failed read marks the test as failed but does not end it, so awaitValue() goes on polling.
    QString read(const QString& tag) {
        WTVariant value{};
        EXPECT_EQ(ReadOPCItem(connection_, group_, item(tag), &value, nullptr, nullptr), WT_OK)
            << tag.toStdString() << ": " << lastError();
        return QString::fromLatin1(value.text);
    }

    // Values go out as text whatever the tag means, so numbers and flags are passed as "65" or
    // "1".
    void write(const QString& tag, const QString& text) {
        WTVariant value{};
        value.type = WT_VT_TEXT;
        std::strncpy(value.text, text.toLatin1().constData(), WT_MAX_TEXT);
        EXPECT_EQ(WriteOPCItem(connection_, group_, item(tag), &value, 0), WT_OK)
            << tag.toStdString() << ": " << lastError();
    }

    // Polls until the tag reads value; false when it never does within the bound.
    bool awaitValue(const QString& tag, const QString& value) {
        // Counts only the sleeps, not the time the reads take, so the real wait can be longer than
        // the bound.
        for (int waited = 0; waited < kStepMs; waited += 10) {
            if (read(tag) == value)
                return true;
            QThread::msleep(10);
        }
        return false;
    }

private:
    std::int32_t connection_ = -1;
    std::int32_t group_ = -1;
    QHash<QString, std::int32_t> items_;
};

QString dataTag(int index) {
    return QStringLiteral("DATA[%1]").arg(index);
}

// Brings up a fresh demo database and a PLC process for each test and connects the station to it;
// the conveyor is started by the test that needs one.
class AsuanSimTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Without the means to run a simulated PLC the tests are skipped, not failed.
        const std::string why = OpcUaTestServer::unavailableReason();
        if (!why.empty())
            GTEST_SKIP() << "no simulated PLC: " << why;
        ASSERT_TRUE(dir.isValid());
        database = dir.filePath(QStringLiteral("plant.db"));
        korvo::hostdb::EmbeddedDatabase::createDemo(database);
        const QString ready = dir.filePath(QStringLiteral("plc.ready"));
        // With port 0 the test does not know the address beforehand; the process writes it to the
        // ready file, where readyUrl() picks it up.
        plc.start(kSim, {QStringLiteral("asuan"), QStringLiteral("--plc-only"),
                         QStringLiteral("--plc-port"), QStringLiteral("0"),
                         QStringLiteral("--ready-file"), ready});
        url = readyUrl(ready);
        ASSERT_TRUE(url.startsWith(QStringLiteral("opc.tcp://127.0.0.1:")))
            << "the PLC did not start: " << plc.readAllStandardError().toStdString();
        ASSERT_TRUE(station.open(url)) << lastError();
    }

    void TearDown() override {
        // The conveyor goes first, while the PLC it talks to is still up. The state check covers
        // processes that never started, as after a skip.
        for (QProcess* process : {&conveyor, &plc}) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished(10000))
                    process->kill();
                // Collects the process after a kill; it has nothing to wait for when the first
                // wait succeeded.
                process->waitForFinished();
            }
        }
    }

    // Polls for a ready file with content, since the file may exist before its text does. The wait
    // on the process doubles as the pause and gives up at once when the PLC ends early.
    QString readyUrl(const QString& path) {
        for (int waited = 0; waited < kPlcStartMs; waited += 50) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly) && file.size() > 0)
                return QString::fromUtf8(file.readAll()).trimmed();
            if (plc.waitForFinished(50))
                return {};
        }
        return {};
    }

    // The conveyor's next output line that starts with prefix; empty when none comes.
    QString outputLine(const QString& prefix) {
        // Lines that do not match are read and dropped, so callers must ask for lines in the order
        // the conveyor prints them.
        for (int waited = 0; waited < kStepMs; waited += 100) {
            while (conveyor.canReadLine()) {
                const QString line = QString::fromUtf8(conveyor.readLine()).trimmed();
                if (line.startsWith(prefix))
                    return line;
            }
            conveyor.waitForReadyRead(100);
        }
        return {};
    }

    // Declared first and so removed last, after the processes and the connection are gone.
    QTemporaryDir dir;
    QString database;
    QString url;
    QProcess plc;
    QProcess conveyor;
    StationTags station;
};

TEST_F(AsuanSimTest, ConveyorPlacesABoxWhenTheStationAsksAndWaitsForItsReset) {
    // A longer text left in every data tag: the conveyor must clear what its box does not use.
    for (int i = 0; i < kDataTags; ++i)
        station.write(dataTag(i), QStringLiteral("65"));
    // DTR is cleared before DSR asks for a box; otherwise a leftover "1" would pass the wait below
    // before the conveyor had placed anything.
    station.write(QStringLiteral("DTR"), QStringLiteral("0"));
    station.write(QStringLiteral("DSR"), QStringLiteral("1"));

    // The given URL makes the conveyor work on the PLC already running, whose tags the station
    // also sees.
    conveyor.start(kSim,
                   {QStringLiteral("asuan"), QStringLiteral("--plc-url"), url,
                    QStringLiteral("--count"), QStringLiteral("1"), QStringLiteral("--database"),
                    database, QStringLiteral("--line"), QStringLiteral("1")});
    ASSERT_TRUE(station.awaitValue(QStringLiteral("DTR"), QStringLiteral("1")))
        << conveyor.readAllStandardError().toStdString();

    QString text;
    int length = 0;
    // Rebuilds the text from decimal codes, "48" giving '0', up to the first empty tag or the last
    // of the 32.
    while (length < kDataTags && !station.read(dataTag(length)).isEmpty())
        text += QChar(station.read(dataTag(length++)).toInt());
    for (int i = length; i < kDataTags; ++i)
        EXPECT_EQ(station.read(dataTag(i)), QString()) << "DATA[" << i << "] not cleared";
    // The first unused pre-label of the demo's Asuan line, 10001.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]{9}0000010001R10[0-9]{2}%[0-9]+g$"))
                    .match(text)
                    .hasMatch())
        << text.toStdString();
    // The text the conveyor reports must be the one read back from the tags, not merely one of the
    // same form.
    EXPECT_EQ(outputLine(QStringLiteral("SENT ")), QStringLiteral("SENT 1 valid ") + text);

    // A conveyor that does not wait for the reset ends at once after its only box.
    EXPECT_FALSE(conveyor.waitForFinished(kNoEndMs)) << "the conveyor must wait for DTR \"0\"";
    // The reset confirms the box; only now may the conveyor report its total and end.
    station.write(QStringLiteral("DTR"), QStringLiteral("0"));
    EXPECT_EQ(outputLine(QStringLiteral("DONE")), QStringLiteral("DONE sent=1"));
    ASSERT_TRUE(conveyor.waitForFinished(kStepMs));
    EXPECT_EQ(conveyor.exitCode(), 0) << conveyor.readAllStandardError().toStdString();
}

// A terminated PLC run must leave through its normal path: NormalExit with code 0 shows that the
// signal was handled and did not kill the process.
TEST_F(AsuanSimTest, StoppingThePlcRunEndsTheSimulatedPlc) {
    plc.terminate();
    ASSERT_TRUE(plc.waitForFinished(kStepMs));
    EXPECT_EQ(plc.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(plc.exitCode(), 0) << plc.readAllStandardError().toStdString();
    // A handle of 0 or below means that no connection was made.
    EXPECT_LE(ConnectOPC("", url.toLatin1().constData(), 0), 0)
        << "the PLC still answers after its run ended";
}

} // namespace
