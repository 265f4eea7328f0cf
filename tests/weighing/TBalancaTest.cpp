#include "weighing/TBalanca.h"

#include <QList>
#include <QLocale>

#include <gtest/gtest.h>

using korvo::weighing::TBalanca;

namespace {

constexpr QChar kStx(2);

// The demo scale's layout: weight in characters 1-7 with 3 decimals, stability mark at 8.
TBalanca demoLayout() {
    TBalanca b;
    b.FPosicaoInicioPeso = 1;
    b.FTamanhoPeso = 7;
    b.FCasasDecimaisPeso = 3;
    b.FPosicaoCaracterEstabilizacao = 8;
    b.FCaracterPesoEstavel = QStringLiteral("S");
    b.FUtilizaEstabilizacaoBalanca = 1;
    return b;
}

struct Reading {
    QString text;
    long double peso;
    bool estavel;
    bool processada;
    int repeticoes;
};

void expectReadings(TBalanca& b, const QList<Reading>& readings) {
    int i = 0;
    for (const Reading& r : readings) {
        SCOPED_TRACE(::testing::Message()
                     << "reading " << i++ << " \"" << r.text.toStdString() << "\"");
        b.processarString(r.text);
        EXPECT_EQ(b.FPeso, r.peso);
        EXPECT_EQ(b.FPesoEstavel, r.estavel);
        EXPECT_EQ(b.FStringProcessada, r.processada);
        EXPECT_EQ(b.QuantidadeVezesPesoVerificado, r.repeticoes);
    }
}

TEST(TBalanca, CreatedEmpty) {
    const TBalanca b;
    EXPECT_EQ(b.FPesoAnterior, 0);
    EXPECT_FALSE(b.FPesoEstavelAnterior);
    EXPECT_EQ(b.QuantidadeVezesPesoVerificado, 0);
    EXPECT_TRUE(b.FStringSerial.isEmpty());
    EXPECT_EQ(b.FTamanhoBuffer, 0);
    EXPECT_FALSE(b.FStringProcessada);
}

TEST(TBalanca, LengthRuleRefusesShortStringsAndCutsLongOnes) {
    TBalanca b;
    b.FPosicaoCaracterEstabilizacao = 1;
    b.FCaracterPesoEstavel = QStringLiteral("S");
    b.FUtilizaEstabilizacaoBalanca = 1;
    b.FPosicaoInicioPeso = 11;
    b.FTamanhoPeso = 8;
    b.FCasasDecimaisPeso = 3;
    b.FTamanhoBuffer = 17;
    expectReadings(b, {
                          {QStringLiteral("SABCDEFGHI0001250"), 1.25L, true, true, 0},
                          // 16 characters: nothing changes, the repeat count included.
                          {QStringLiteral("MABCDEFGHI000300"), 1.25L, true, false, 0},
                          // 18 characters: the "X" past the 17th is not part of the weight.
                          {QStringLiteral("SABCDEFGHI0002000X"), 2.0L, true, true, 0},
                          {QStringLiteral("MABCDEFGHI0002000"), 2.0L, false, true, 1},
                      });
}

TEST(TBalanca, ModeZeroNeedsRepeatedEqualWeights) {
    TBalanca b = demoLayout();
    b.FUtilizaEstabilizacaoBalanca = 0;
    b.FQuantidadeVerificacoesPeso = 3;
    expectReadings(b, {
                          {QStringLiteral("0010000S"), 10.0L, false, true, 0},
                          {QStringLiteral("0010000S"), 10.0L, false, true, 1},
                          {QStringLiteral("0010000M"), 10.0L, false, true, 2},
                          {QStringLiteral("0010000M"), 10.0L, true, true, 3},
                          {QStringLiteral("0010500S"), 10.5L, false, true, 0},
                      });
}

TEST(TBalanca, FirstZeroWeightRepeatsTheInitialWeight) {
    TBalanca b = demoLayout();
    b.FUtilizaEstabilizacaoBalanca = 0;
    b.FQuantidadeVerificacoesPeso = 1;
    expectReadings(b, {{QStringLiteral("0000000M"), 0.0L, true, true, 1}});
}

TEST(TBalanca, ModeZeroWithoutRepeatsAndOtherModesAreNeverStable) {
    for (const int mode : {0, 2, -1}) {
        SCOPED_TRACE(mode);
        TBalanca b = demoLayout();
        b.FUtilizaEstabilizacaoBalanca = static_cast<std::int16_t>(mode);
        b.FQuantidadeVerificacoesPeso = 0;
        expectReadings(b, {
                              {QStringLiteral("0001000S"), 1.0L, false, true, 0},
                              {QStringLiteral("0001000S"), 1.0L, false, true, 1},
                          });
    }
}

TEST(TBalanca, ModeOneFollowsTheStabilityCharacterExactly) {
    TBalanca b = demoLayout();
    b.FQuantidadeVerificacoesPeso = 1; // plays no part in mode 1
    expectReadings(b, {
                          {QStringLiteral("0001250S"), 1.25L, true, true, 0},
                          {QStringLiteral("0001250M"), 1.25L, false, true, 1},
                          {QStringLiteral("0001250s"), 1.25L, false, true, 2},
                          {QStringLiteral("0001250S\r\n"), 1.25L, true, true, 3},
                      });
}

TEST(TBalanca, ModeOneWithoutMarkIsStableOnlyPastTheEnd) {
    TBalanca b = demoLayout();
    b.FCaracterPesoEstavel.clear();
    expectReadings(b, {
                          {QStringLiteral("0001250"), 1.25L, true, true, 0},
                          {QStringLiteral("0001250S"), 1.25L, false, true, 1},
                      });
}

TEST(TBalanca, StabilityPositionBeforeTheStartReadsTheFirstCharacter) {
    TBalanca b = demoLayout();
    b.FPosicaoCaracterEstabilizacao = 0;
    b.FPosicaoInicioPeso = 2;
    expectReadings(b, {
                          {QStringLiteral("S0001250"), 1.25L, true, true, 0},
                          {QStringLiteral("M0001250"), 1.25L, false, true, 1},
                      });
}

TEST(TBalanca, Prt1MakesEveryProcessedWeightStable) {
    TBalanca b = demoLayout();
    b.FUtilizaEstabilizacaoBalanca = 0;
    b.FQuantidadeVerificacoesPeso = 0;
    b.FUtilizaProtocoloPrt1 = true;
    b.FTamanhoBuffer = 8;
    expectReadings(b, {
                          {QStringLiteral("0001250M"), 1.25L, true, true, 0},
                          {QStringLiteral("0002"), 1.25L, true, false, 0},
                      });
    // A refused string takes the previous stability, whatever PRT1 says.
    TBalanca c = demoLayout();
    c.FTamanhoBuffer = 8;
    expectReadings(c, {{QStringLiteral("0001250M"), 1.25L, false, true, 0}});
    c.FUtilizaProtocoloPrt1 = true;
    expectReadings(c, {{QStringLiteral("0002"), 1.25L, false, false, 0}});
}

TEST(TBalanca, WeightFieldCleaning) {
    struct Case {
        const char* field;
        int decimals;
        long double peso;
    };
    constexpr long double kPrevious = 7.0L;
    const Case cases[] = {
        {"001250", 3, 1.25L},
        {"1.250", 3, 1.25L},
        {"1,250", 3, 1.25L},
        {"  1250", 3, 1.25L},
        {"1250  ", 3, 1.25L},
        {"1250\r\n", 3, 1.25L},
        {"001250", 0, 1250.0L},
        {"1.250,5", 3, 12.505L},
        // Not a clean number: the previous weight.
        {"12 50", 3, kPrevious},
        {"1.2.50", 3, kPrevious},
        {"1,2,50", 3, kPrevious},
        {"-1250", 3, kPrevious},
        {"+1250", 3, kPrevious},
        {"12a50", 3, kPrevious},
        {"1250g", 3, kPrevious},
        {"", 3, kPrevious},
        {"   ", 3, kPrevious},
        {"1e3", 0, kPrevious},
    };
    ASSERT_EQ(QLocale().decimalPoint(), QStringLiteral(","));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        TBalanca b;
        b.FPosicaoInicioPeso = 1;
        b.FTamanhoPeso = 10;
        b.FCasasDecimaisPeso = static_cast<std::int16_t>(c.decimals);
        b.FPesoAnterior = kPrevious;
        b.processarString(QString::fromLatin1(c.field));
        EXPECT_TRUE(b.FStringProcessada);
        EXPECT_EQ(b.FPeso, c.peso);
        EXPECT_EQ(b.QuantidadeVezesPesoVerificado, c.peso == kPrevious ? 1 : 0);
    }
}

TEST(TBalanca, WeightFieldPastTheEndIsShortOrEmpty) {
    TBalanca b = demoLayout();
    expectReadings(b, {
                          {QStringLiteral("00125"), 0.125L, false, true, 0},
                          {QStringLiteral(""), 0.125L, false, true, 1},
                      });
}

TEST(TBalanca, UnconfiguredLayoutRepeatsThePreviousWeight) {
    TBalanca b; // a model without the generic routine keeps the parser as created
    expectReadings(b, {
                          {QStringLiteral("0001250S"), 0.0L, false, true, 1},
                          {QStringLiteral("0009999S"), 0.0L, false, true, 2},
                      });
}

TEST(TBalanca, TextOfOtherVariantKinds) {
    TBalanca b = demoLayout();
    b.FUtilizaEstabilizacaoBalanca = 0;
    b.processarString(korvo::Variant(1250));
    EXPECT_TRUE(b.FStringProcessada);
    EXPECT_EQ(b.FPeso, 1.25L);
    b.processarString(korvo::Variant::null());
    EXPECT_TRUE(b.FStringProcessada);
    EXPECT_EQ(b.FPeso, 1.25L);
}

// --- TCP frames ---

struct Chunk {
    QString in;
    QString frame;
    QString bufferAfter;
};

void expectFrames(TBalanca& b, const QList<Chunk>& chunks) {
    int i = 0;
    for (const Chunk& c : chunks) {
        SCOPED_TRACE(::testing::Message() << "chunk " << i++);
        EXPECT_EQ(b.geraStringLeitura(c.in), c.frame);
        EXPECT_EQ(b.FStringSerial, c.bufferAfter);
    }
}

TBalanca frameLayout(int length, int start = 2) {
    TBalanca b;
    b.FTamanhoBuffer = static_cast<std::int16_t>(length);
    b.FCaracterInicioString = start;
    return b;
}

TEST(TBalancaFrames, CompleteFrameAfterTheStartCharacter) {
    TBalanca b = frameLayout(10);
    expectFrames(b, {{kStx + QStringLiteral("0001250S00"), QStringLiteral("0001250S00"), {}},
                     {QStringLiteral("xy") + kStx + QStringLiteral("0001300S00zz"),
                      QStringLiteral("0001300S00"), QStringLiteral("zz")}});
}

TEST(TBalancaFrames, PartialFrameWaitsForTheRest) {
    TBalanca b = frameLayout(10);
    expectFrames(b, {
                        // Fewer characters than a frame: kept as they are.
                        {QStringLiteral("ab") + kStx + QStringLiteral("000125"),
                         {},
                         QStringLiteral("ab") + kStx + QStringLiteral("000125")},
                        {QStringLiteral("0S00"), QStringLiteral("0001250S00"), {}},
                        // Enough characters but the frame unfinished: what precedes it goes.
                        {QStringLiteral("abcdefghijk") + kStx + QStringLiteral("12"),
                         {},
                         kStx + QStringLiteral("12")},
                        {QStringLiteral("34567890"), QStringLiteral("1234567890"), {}},
                    });
}

TEST(TBalancaFrames, TooLittleTextIsKeptAsItIs) {
    TBalanca b = frameLayout(10);
    expectFrames(b, {{QStringLiteral("abc"), {}, QStringLiteral("abc")},
                     {kStx + QStringLiteral("12"), {}, QStringLiteral("abc") + kStx + "12"}});
}

TEST(TBalancaFrames, TwoFramesInOneChunkComeOneByOne) {
    TBalanca b = frameLayout(4);
    expectFrames(b, {{kStx + QStringLiteral("1111") + kStx + QStringLiteral("2222"),
                      QStringLiteral("1111"), kStx + QStringLiteral("2222")},
                     {{}, QStringLiteral("2222"), {}}});
}

TEST(TBalancaFrames, StreamWithoutStartCharacterStaysWithinTheCap) {
    TBalanca b = frameLayout(10);
    EXPECT_EQ(b.geraStringLeitura(QString(300, QLatin1Char('a'))), QString());
    EXPECT_EQ(b.FStringSerial, QString(200, QLatin1Char('a')));
    EXPECT_EQ(b.geraStringLeitura(QStringLiteral("bcd")), QString());
    EXPECT_EQ(b.FStringSerial.size(), 200);
    EXPECT_TRUE(b.FStringSerial.endsWith(QStringLiteral("abcd")));
}

TEST(TBalancaFrames, DefaultLengthAndStartCharacterZero) {
    TBalanca b = frameLayout(0, 0);
    const QString payload(25, QLatin1Char('7'));
    expectFrames(b, {{QString(30, QLatin1Char('a')), {}, QString(30, QLatin1Char('a'))},
                     {QChar(0) + payload, payload, {}}});
}

} // namespace
