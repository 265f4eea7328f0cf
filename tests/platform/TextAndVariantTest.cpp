#include "platform/OleDate.h"
#include "platform/TextFormat.h"
#include "platform/Variant.h"

#include <QLocale>

#include <cmath>

#include <gtest/gtest.h>

using korvo::OleDate;
using korvo::TextFormat;
using korvo::Variant;

namespace {

class PtBr : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

TEST(TextFormat, TrimRemovesControlCharactersNotOnlyBlanks) {
    EXPECT_EQ(TextFormat::trim(QStringLiteral("\x02 0001234\r\n")), QStringLiteral("0001234"));
    EXPECT_EQ(TextFormat::trim(QStringLiteral("\x01\x1f")), QString());
    EXPECT_EQ(TextFormat::trim(QStringLiteral(" a b ")), QStringLiteral("a b"));
}

TEST_F(PtBr, GeneralFormatUsesLocaleSeparatorAndFifteenDigits) {
    EXPECT_EQ(TextFormat::formatGeneral(1.5), QStringLiteral("1,5"));
    EXPECT_EQ(TextFormat::formatGeneral(1234567.25), QStringLiteral("1234567,25"));
    EXPECT_EQ(TextFormat::formatGeneral(0.1 + 0.2), QStringLiteral("0,3"));
    EXPECT_EQ(TextFormat::formatGeneral(12), QStringLiteral("12"));
    EXPECT_EQ(TextFormat::parseNumber(QStringLiteral("12,345")), 12.345);
}

// Whole numbers take a short way round the locale; they must read as the locale writes them.
TEST(TextFormat, WholeNumbersAreWrittenAsTheLocaleWritesThem) {
    const double numeros[] = {0, 7, -7, 20800, -123456789, 999999999999999.0, 1e15, -0.0, 2.5};
    for (const QLocale& local :
         {QLocale(QLocale::Portuguese, QLocale::Brazil), QLocale::c(),
          QLocale(QLocale::Swedish, QLocale::Sweden), QLocale(QLocale::Arabic, QLocale::Egypt)}) {
        QLocale::setDefault(local);
        QLocale geral = local;
        geral.setNumberOptions(QLocale::OmitGroupSeparator);
        for (double numero : numeros) {
            QString esperado = geral.toString(numero, 'g', 15);
            esperado.replace(QLatin1String("e+"), QLatin1String("E"));
            EXPECT_EQ(TextFormat::formatGeneral(numero), esperado)
                << local.name().toStdString() << " " << numero;
        }
    }
    QLocale::setDefault(QLocale::system());
}

TEST_F(PtBr, NumbersReadAsTheLocaleReadsThem) {
    const struct {
        const char* texto;
        bool ok;
        double valor;
    } casos[] = {
        {"0020800", true, 20800},
        {"-15", true, -15},
        {"1.234", true, 1234},
        {"1,5", true, 1.5},
        {"999999999999999", true, 999999999999999.0},
        {"1234567890123456789", true, 1234567890123456789.0},
        {"12a", false, 0},
        {"-", false, 0},
        {"", false, 0},
        {" 42\r", true, 42},
    };
    for (const auto& caso : casos) {
        bool ok = false;
        const double valor = TextFormat::parseNumber(QString::fromLatin1(caso.texto), &ok);
        EXPECT_EQ(ok, caso.ok) << caso.texto;
        EXPECT_EQ(valor, caso.valor) << caso.texto;
    }
    bool ok = false;
    EXPECT_TRUE(std::signbit(TextFormat::parseNumber(QStringLiteral("-0"), &ok)));
    EXPECT_TRUE(ok);
}

TEST(OleDate, EpochAndTimeOfDayRoundTrip) {
    EXPECT_EQ(OleDate::fromDate(QDate(1899, 12, 30)), 0.0);
    EXPECT_EQ(OleDate::fromDate(QDate(2026, 12, 15)), 46371.0);
    const QDateTime noon(QDate(2026, 12, 15), QTime(12, 0));
    EXPECT_DOUBLE_EQ(OleDate::fromDateTime(noon), 46371.5);
    EXPECT_EQ(OleDate::toDateTime(46371.5).date(), noon.date());
    EXPECT_EQ(OleDate::toDateTime(46371.5).time(), noon.time());
    const QDateTime precise(QDate(2026, 1, 2), QTime(23, 59, 59, 999));
    EXPECT_EQ(OleDate::toDateTime(OleDate::fromDateTime(precise)).time(), precise.time());
    EXPECT_DOUBLE_EQ(OleDate::fromDate(QDate(1899, 12, 29)), -1.0);
}

TEST_F(PtBr, VariantKindsStayApartAndNullRulesHold) {
    EXPECT_TRUE(Variant().isUnassigned());
    EXPECT_FALSE(Variant::null().isUnassigned());
    EXPECT_EQ(Variant(std::int64_t{5}).kind(), Variant::Kind::Int64);
    EXPECT_EQ(Variant(5).kind(), Variant::Kind::Integer);
    EXPECT_EQ(Variant::null().toDouble(), 0.0);
    EXPECT_EQ(Variant::null().toText(), QString());
    EXPECT_EQ(Variant(2.5).toText(), QStringLiteral("2,5"));
    EXPECT_EQ(Variant::dateTime(46371.0).toText(), QStringLiteral("15/12/2026"));
    EXPECT_EQ(Variant::dateTime(46371.75).toText(), QStringLiteral("15/12/2026 18:00:00"));
    EXPECT_DOUBLE_EQ(Variant::currency(10.12345).toDouble(), 10.1235);
}

} // namespace
