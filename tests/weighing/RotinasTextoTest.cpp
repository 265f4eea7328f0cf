#include "WeighingTestSupport.h"

#include "weighing/Rotinas.h"
#include "weighing/TComPort.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using korvo::weighing::Rotinas;
using korvo::weighing::TComPort;
using korvo::weighing::test::WorkFolder;

namespace {

TEST(Rotinas, SomenteDigitosKeepsOnlyZeroToNine) {
    EXPECT_EQ(Rotinas::SomenteDigitos(QStringLiteral("a1-2.3,4 5\r6٣7")),
              QStringLiteral("1234567"));
    EXPECT_EQ(Rotinas::SomenteDigitos(QString()), QString());
}

struct Conversion {
    const char* text;
    double expected;
};

void expectConversions(const QList<Conversion>& cases) {
    for (const Conversion& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Rotinas::ConverterTextoReal(QString::fromUtf8(c.text), -1), c.expected);
    }
}

TEST(Rotinas, ConverterTextoRealWithTheDecimalComma) {
    ASSERT_EQ(QLocale().decimalPoint(), QStringLiteral(","));
    expectConversions({
        {"0000012345", 12345},
        {"12,5", 12.5},
        {"1.234,5", 1234.5}, // points are dropped
        {"12.5", 125},
        {" 7 ", 7},
        {"-3,25", -3.25},
        {"1,5E2", 150},
        {"", -1},
        {"12a", -1},
        {"1,2,3", -1},
        {"1 2", -1},
    });
}

TEST(Rotinas, ConverterTextoRealWithTheDecimalPoint) {
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    expectConversions({
        {"0000012345", 12345},
        {"12.5", 12.5},
        {"1,234.5", 1234.5}, // group separators are dropped
        {"12,5", 125},
        {"", -1},
        {"1.2.3", -1},
    });
    QLocale::setDefault(previous);
}

TEST(Rotinas, PastaTrabalhoUnderTheTemporaryFolderOrTheOverride) {
    QTemporaryDir temp;
    const QByteArray previousTmp = qgetenv("TMPDIR");
    const QByteArray previousWork = qgetenv(Rotinas::kWorkFolderVariable);
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    qunsetenv(Rotinas::kWorkFolderVariable);
    const QString expected =
        QDir(temp.path()).filePath(QStringLiteral("BREVANE")) + QLatin1Char('/');
    EXPECT_EQ(Rotinas::PastaTrabalho(), expected);
    EXPECT_TRUE(QFileInfo(expected).isDir());

    qputenv(Rotinas::kWorkFolderVariable, QFile::encodeName(temp.filePath(QStringLiteral("a/b"))));
    EXPECT_EQ(Rotinas::PastaTrabalho(), temp.filePath(QStringLiteral("a/b/")));
    EXPECT_TRUE(QFileInfo(temp.filePath(QStringLiteral("a/b"))).isDir());

    qputenv("TMPDIR", previousTmp);
    qputenv(Rotinas::kWorkFolderVariable, previousWork);
}

TEST(Rotinas, ComNamesLeadToTheWorkFolderLinksOrTheStandardDevices) {
    const WorkFolder work;
    work.linkCom(3, QStringLiteral("/dev/null"));
    work.linkComNowhere(4);
    EXPECT_EQ(TComPort::systemLocation(QStringLiteral("COM3")), QStringLiteral("/dev/null"));
    EXPECT_EQ(TComPort::systemLocation(QStringLiteral("com3")), QStringLiteral("/dev/null"));
    EXPECT_EQ(TComPort::systemLocation(QStringLiteral("COM4")),
              work.file(QStringLiteral("dosdevices/com4")));
    EXPECT_EQ(TComPort::systemLocation(QStringLiteral("COM1")), QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(TComPort::systemLocation(QStringLiteral("COM10")), QStringLiteral("/dev/ttyS9"));
    EXPECT_EQ(TComPort::systemLocation(QStringLiteral("/dev/pts/7")), QStringLiteral("/dev/pts/7"));
    EXPECT_EQ(TComPort::systemLocation(QStringLiteral("COM")), QStringLiteral("COM"));
}

} // namespace
