// Values as the station sees them (WTVariant) and as the server holds them.
#include "ValueConversion.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace {

using wtclient::ValueConversion;
using wtclient::opcua::Variant;

struct ReadCase {
    Variant value;
    std::int32_t type;
    const char* text;
};

class ReadValue : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadValue, GivesKindAndText) {
    WTVariant out;
    std::memset(&out, 0x55, sizeof out); // every field must be set
    ASSERT_EQ(ValueConversion::toWt(GetParam().value, &out), WT_OK);
    EXPECT_EQ(out.type, GetParam().type);
    EXPECT_STREQ(out.text, GetParam().text);
    EXPECT_EQ(out.uaType, static_cast<std::uint32_t>(GetParam().value.type()));
    EXPECT_EQ(out.truncated, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Types, ReadValue,
    ::testing::Values(ReadCase{Variant(), WT_VT_EMPTY, ""},
                      ReadCase{Variant::fromInt(Variant::Boolean, 1), WT_VT_BOOLEAN, "1"},
                      ReadCase{Variant::fromInt(Variant::Int32, 65), WT_VT_INTEGER, "65"},
                      ReadCase{Variant::fromInt(Variant::SByte, -3), WT_VT_INTEGER, "-3"},
                      ReadCase{Variant::fromUInt64(18446744073709551615ull), WT_VT_UNSIGNED,
                               "18446744073709551615"},
                      ReadCase{Variant::fromReal(Variant::Float, 0.1f), WT_VT_REAL, "0.1"},
                      ReadCase{Variant::fromReal(Variant::Double, 12.5), WT_VT_REAL, "12.5"},
                      ReadCase{Variant::fromReal(Variant::Double, 1e21), WT_VT_REAL, "1e+21"},
                      ReadCase{Variant::fromText(Variant::String, "A\xC3\xA7\xC3\xA3o"), WT_VT_TEXT,
                               "A\xE7\xE3o"},
                      ReadCase{Variant::fromText(Variant::ByteString, std::string("\x00\xAB", 2)),
                               WT_VT_TEXT, "00AB"},
                      ReadCase{Variant::fromInt(Variant::DateTime, 133486382450000000LL),
                               WT_VT_DATE, "2024-01-02T03:04:05.000Z"},
                      ReadCase{Variant::fromInt(Variant::StatusCode, 0x80340000), WT_VT_INTEGER,
                               "0x80340000"},
                      ReadCase{Variant::qualifiedName(2, "Linha"), WT_VT_TEXT, "2:Linha"}));

TEST(ValueConversion, ArraysStructuresAndLongTexts) {
    WTVariant out;
    EXPECT_EQ(ValueConversion::toWt(Variant::array(Variant::Int32, {}), &out), WT_E_TYPE);
    EXPECT_EQ(out.type, WT_VT_EMPTY);
    EXPECT_EQ(ValueConversion::toWt(Variant::fromText(Variant::ExtensionObject, "x"), &out),
              WT_E_TYPE);
    ASSERT_EQ(
        ValueConversion::toWt(Variant::fromText(Variant::String, std::string(101, 'y')), &out),
        WT_OK);
    EXPECT_EQ(std::strlen(out.text), 100u);
    EXPECT_EQ(out.truncated, 1);
}

WTVariant textValue(const char* s) {
    WTVariant v{};
    v.type = WT_VT_TEXT;
    std::strncpy(v.text, s, WT_MAX_TEXT);
    return v;
}

WTVariant numberValue(std::int32_t type, std::int64_t i, double r = 0) {
    WTVariant v{};
    v.type = type;
    v.integer = i;
    v.real = r;
    return v;
}

struct WriteCase {
    WTVariant in;
    std::uint8_t target;
    std::int32_t status;
    Variant expected;
};

class WriteValue : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WriteValue, ConvertsToTheVariablesType) {
    Variant out;
    EXPECT_EQ(ValueConversion::fromWt(GetParam().in, GetParam().target, &out), GetParam().status);
    if (GetParam().status == WT_OK) {
        EXPECT_EQ(out, GetParam().expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Targets, WriteValue,
    ::testing::Values(
        // The station's "1" and "0" reach each kind of variable in its own type.
        WriteCase{textValue("1"), Variant::String, WT_OK, Variant::fromText(Variant::String, "1")},
        WriteCase{textValue("1"), Variant::Int32, WT_OK, Variant::fromInt(Variant::Int32, 1)},
        WriteCase{textValue("0"), Variant::Boolean, WT_OK, Variant::fromInt(Variant::Boolean, 0)},
        WriteCase{textValue("1"), Variant::Double, WT_OK, Variant::fromReal(Variant::Double, 1)},
        WriteCase{textValue(" 42 "), Variant::UInt16, WT_OK, Variant::fromInt(Variant::UInt16, 42)},
        WriteCase{textValue("+7"), Variant::SByte, WT_OK, Variant::fromInt(Variant::SByte, 7)},
        WriteCase{textValue("3.0"), Variant::Int32, WT_OK, Variant::fromInt(Variant::Int32, 3)},
        WriteCase{textValue("3.5"), Variant::Int32, WT_E_TYPE, {}},
        WriteCase{textValue("-1"), Variant::Byte, WT_E_TYPE, {}},
        WriteCase{textValue("256"), Variant::Byte, WT_E_TYPE, {}},
        WriteCase{textValue("2147483648"), Variant::Int32, WT_E_TYPE, {}},
        WriteCase{textValue("4294967295"), Variant::UInt32, WT_OK,
                  Variant::fromInt(Variant::UInt32, 4294967295LL)},
        WriteCase{textValue("18446744073709551615"), Variant::UInt64, WT_OK,
                  Variant::fromUInt64(18446744073709551615ull)},
        WriteCase{textValue("-1"), Variant::UInt64, WT_E_TYPE, {}},
        WriteCase{textValue(""), Variant::Int32, WT_E_TYPE, {}},
        WriteCase{textValue("1e400"), Variant::Double, WT_E_TYPE, {}},
        WriteCase{textValue("12,5"), Variant::Float, WT_OK,
                  Variant::fromReal(Variant::Float, 12.5)},
        WriteCase{textValue("1e39"), Variant::Float, WT_E_TYPE, {}},
        WriteCase{textValue("TRUE"), Variant::Boolean, WT_OK,
                  Variant::fromInt(Variant::Boolean, 1)},
        WriteCase{textValue("-1"), Variant::Boolean, WT_OK, Variant::fromInt(Variant::Boolean, 1)},
        WriteCase{textValue("2"), Variant::Boolean, WT_E_TYPE, {}},
        WriteCase{textValue("\xE7"), Variant::String, WT_OK,
                  Variant::fromText(Variant::String, "\xC3\xA7")},
        WriteCase{numberValue(WT_VT_INTEGER, 65), Variant::String, WT_OK,
                  Variant::fromText(Variant::String, "65")},
        WriteCase{numberValue(WT_VT_INTEGER, 2), Variant::Boolean, WT_OK,
                  Variant::fromInt(Variant::Boolean, 1)},
        WriteCase{numberValue(WT_VT_REAL, 0, 2.0), Variant::Int16, WT_OK,
                  Variant::fromInt(Variant::Int16, 2)},
        WriteCase{numberValue(WT_VT_REAL, 0, std::numeric_limits<double>::quiet_NaN()),
                  Variant::Int64,
                  WT_E_TYPE,
                  {}},
        WriteCase{numberValue(WT_VT_REAL, 0, 9.3e18), Variant::Int64, WT_E_TYPE, {}},
        WriteCase{numberValue(WT_VT_BOOLEAN, 1), Variant::Byte, WT_OK,
                  Variant::fromInt(Variant::Byte, 1)},
        WriteCase{textValue("2024-01-02T03:04:05Z"), Variant::DateTime, WT_OK,
                  Variant::fromInt(Variant::DateTime, 133486382450000000LL)},
        WriteCase{textValue("ontem"), Variant::DateTime, WT_E_TYPE, {}},
        WriteCase{numberValue(WT_VT_EMPTY, 0), Variant::Int32, WT_E_TYPE, {}},
        WriteCase{numberValue(99, 0), Variant::Int32, WT_E_TYPE, {}},
        WriteCase{textValue("1"), Variant::NodeIdType, WT_E_TYPE, {}},
        WriteCase{textValue("1"), 0, WT_E_TYPE, {}}));

TEST(ValueConversion, UnterminatedTextIsRefused) {
    WTVariant v{};
    v.type = WT_VT_TEXT;
    std::memset(v.text, 'a', sizeof v.text);
    Variant out;
    EXPECT_EQ(ValueConversion::fromWt(v, Variant::String, &out), WT_E_ARGUMENT);
}

TEST(ValueConversion, QualityScale) {
    EXPECT_EQ(ValueConversion::quality(0), WT_QUALITY_GOOD);
    EXPECT_EQ(ValueConversion::quality(0x00A00000), WT_QUALITY_GOOD);
    EXPECT_EQ(ValueConversion::quality(0x40000000), WT_QUALITY_UNCERTAIN);
    EXPECT_EQ(ValueConversion::quality(0x80340000), WT_QUALITY_BAD);
}

std::int64_t fileTimeOfLocal(QDate day, QTime time) {
    const QDateTime local(day, time, QTimeZone::systemTimeZone());
    return local.toMSecsSinceEpoch() * 10000 + 116444736000000000LL;
}

// Dates count days from 30/12/1899 in local time; before that day the time still counts
// forward from the day's start (-1.25 is 29/12/1899 06:00), as the platform's dates do.
TEST(ValueConversion, TimeStampsToDates) {
    struct Case {
        QDate day;
        QTime time;
        double date;
    };
    const Case cases[] = {
        {QDate(1899, 12, 30), QTime(0, 0), 0.0},
        {QDate(1899, 12, 31), QTime(18, 0), 1.75},
        {QDate(1899, 12, 29), QTime(6, 0), -1.25},
        {QDate(2024, 1, 2), QTime(12, 0), 45293.5},
    };
    for (const Case& k : cases) {
        double date = 0;
        const std::int64_t stamp = fileTimeOfLocal(k.day, k.time);
        ASSERT_TRUE(ValueConversion::fileTimeToDate(stamp, &date));
        EXPECT_DOUBLE_EQ(date, k.date) << k.day.toString().toStdString();
        std::int64_t back = 0;
        ASSERT_TRUE(ValueConversion::dateToFileTime(date, &back));
        EXPECT_EQ(back, stamp);
    }
    std::int64_t ignored = 0;
    EXPECT_FALSE(
        ValueConversion::dateToFileTime(std::numeric_limits<double>::infinity(), &ignored));
    EXPECT_FALSE(ValueConversion::dateToFileTime(1e12, &ignored));
}

} // namespace
