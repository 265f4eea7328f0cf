#include "Cp1252.h"

#include <gtest/gtest.h>

namespace {

using wtclient::Cp1252;

struct Pair {
    const char* bytes; // Windows-1252
    const char* utf8;
};

class Cp1252Pairs : public ::testing::TestWithParam<Pair> {};

TEST_P(Cp1252Pairs, ConvertBothWays) {
    EXPECT_EQ(Cp1252::toUtf8(GetParam().bytes), GetParam().utf8);
    EXPECT_EQ(Cp1252::fromUtf8(GetParam().utf8), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(Texts, Cp1252Pairs,
                         ::testing::Values(Pair{"ns=1;s=Linha1.DSR", "ns=1;s=Linha1.DSR"},
                                           Pair{"A\xE7\xE3o", "A\xC3\xA7\xC3\xA3o"},
                                           // The bytes 0x80-0x9F are not Latin-1's controls.
                                           Pair{"\x80 \x9C \x8A", "\xE2\x82\xAC \xC5\x93 \xC5\xA0"},
                                           Pair{"\xFF", "\xC3\xBF"}, Pair{"", ""}));

TEST(Cp1252, WhatItCannotHoldBecomesQuestionMarks) {
    EXPECT_EQ(Cp1252::fromUtf8("\xE4\xB8\xAD"), "?");       // a CJK character
    EXPECT_EQ(Cp1252::fromUtf8("\xF0\x9F\x98\x80x"), "?x"); // beyond the BMP
    EXPECT_EQ(Cp1252::fromUtf8("a\xC3"), "a?");             // cut in the middle
    EXPECT_EQ(Cp1252::fromUtf8("\xC0\x80"), "??");          // overlong
    EXPECT_EQ(Cp1252::fromUtf8("\xFF\xFE"), "??");
}

} // namespace
