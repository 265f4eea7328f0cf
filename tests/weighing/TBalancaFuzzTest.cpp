#include "weighing/TBalanca.h"

#include <gtest/gtest.h>

#include <random>

using korvo::weighing::TBalanca;

namespace {

constexpr int kRounds = 300000;

// Characters that scales send, separators, signs, letters, line ends, STX, NUL and a few
// outside Latin-1.
const QString kAlphabet = QStringLiteral("0123456789000000.,  -+eEgkSsMZ\r\n") + QChar(2) +
                          QChar(0) + QChar(0x20AC) + QChar(0xD83D);

class Fuzz {
public:
    explicit Fuzz(unsigned seed) : random_(seed) {}

    int between(int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random_);
    }

    QString text(int maxLength) {
        QString s(between(0, maxLength), Qt::Uninitialized);
        for (QChar& c : s)
            c = kAlphabet.at(between(0, static_cast<int>(kAlphabet.size()) - 1));
        return s;
    }

    // A string the demo scale would send, cut somewhere or not.
    QString truncatedScaleString() {
        const QString full =
            QStringLiteral("%1S\r\n").arg(between(0, 9999999), 7, 10, QLatin1Char('0'));
        return full.left(between(0, static_cast<int>(full.size())));
    }

    void layout(TBalanca& b) {
        b.FPosicaoInicioPeso = static_cast<std::int16_t>(between(-5, 70));
        b.FTamanhoPeso = static_cast<std::int16_t>(between(-5, 40));
        b.FCasasDecimaisPeso = static_cast<std::int16_t>(between(-3, 20));
        b.FPosicaoCaracterEstabilizacao = static_cast<std::int16_t>(between(-5, 70));
        b.FCaracterPesoEstavel = text(1);
        b.FUtilizaEstabilizacaoBalanca = static_cast<std::int16_t>(between(-1, 2));
        b.FQuantidadeVerificacoesPeso = static_cast<std::int16_t>(between(-1, 5));
        b.FUtilizaProtocoloPrt1 = between(0, 3) == 0;
        b.FTamanhoBuffer = static_cast<std::int16_t>(between(-5, 40));
    }

private:
    std::mt19937 random_;
};

TEST(TBalancaFuzz, ProcessarStringKeepsItsPromises) {
    Fuzz fuzz(20261215);
    TBalanca b;
    for (int i = 0; i < kRounds; ++i) {
        if (i % 1000 == 0)
            fuzz.layout(b);
        const long double before = b.FPeso;
        const bool stableBefore = b.FPesoEstavel;
        const int repeatsBefore = b.QuantidadeVezesPesoVerificado;
        b.processarString(i % 2 ? fuzz.text(60) : fuzz.truncatedScaleString());
        if (b.FStringProcessada) {
            ASSERT_EQ(b.FPesoAnterior, b.FPeso) << i;
            ASSERT_EQ(b.FPesoEstavelAnterior, b.FPesoEstavel) << i;
            ASSERT_TRUE(b.FPeso >= 0) << i;
            if (b.FUtilizaProtocoloPrt1) {
                ASSERT_TRUE(b.FPesoEstavel) << i;
            }
        } else {
            // Refused: the previous outcome stands.
            ASSERT_EQ(b.FPeso, before) << i;
            ASSERT_EQ(b.FPesoEstavel, stableBefore) << i;
            ASSERT_EQ(b.QuantidadeVezesPesoVerificado, repeatsBefore) << i;
        }
    }
}

TEST(TBalancaFuzz, GeraStringLeituraCutsWholeFramesWithinTheCap) {
    Fuzz fuzz(4711);
    TBalanca b;
    int frames = 0;
    for (int i = 0; i < kRounds; ++i) {
        if (i % 1000 == 0) {
            b.FTamanhoBuffer =
                static_cast<std::int16_t>(fuzz.between(0, TBalanca::kLimiteBufferSerial));
            b.FCaracterInicioString = fuzz.between(0, 3);
        }
        const QString frame = b.geraStringLeitura(fuzz.text(i % 10 == 0 ? 400 : 30));
        const int n = b.FTamanhoBuffer != 0 ? b.FTamanhoBuffer : TBalanca::kTamanhoQuadroPadrao;
        ASSERT_TRUE(frame.isEmpty() || frame.size() == n) << i;
        ASSERT_LE(b.FStringSerial.size(), TBalanca::kLimiteBufferSerial) << i;
        frames += frame.isEmpty() ? 0 : 1;
    }
    EXPECT_GT(frames, 1000); // the fuzz reached the cutting path
}

} // namespace
