#include "LabelsTestSupport.h"

#include "labels/ZplRenderer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSet>

#include <random>

using namespace korvo::labels;
using namespace korvo::labels::test;

namespace {

// Hostile and broken print files: the renderer gives a picture and its notes, never a crash,
// and a label's cost stays bounded whatever its numbers say. Each part stops at its count or
// at its share of a few seconds (a guard for slow sanitizer builds, not a timing check).
class ZplRendererFuzzTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { garantirAplicacao(); }

    void SetUp() override { relogio_.start(); }

    bool continuar(int feitos, int total) const {
        return feitos < total && relogio_.elapsed() < kOrcamentoMs;
    }

    static void conferir(const QByteArray& zpl) {
        const ZplRenderer::Resultado r = ZplRenderer::renderizar(zpl, 203);
        ASSERT_FALSE(r.imagem.isNull()) << zpl.left(200).toHex().constData();
        EXPECT_LE(r.imagem.width(), ZplRenderer::kMaximoPontos);
        EXPECT_LE(r.imagem.height(), ZplRenderer::kMaximoPontos);
        EXPECT_LE(r.avisos.size(), 60);
        EXPECT_EQ(QSet<QString>(r.comandosIgnorados.cbegin(), r.comandosIgnorados.cend()).size(),
                  r.comandosIgnorados.size());
    }

    static QByteArray demo(const char* nome) {
        QFile f(QStringLiteral(KORVO_LABELS_GOLDEN "/") + QLatin1String(nome));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static constexpr qint64 kOrcamentoMs = 2500;
    std::mt19937 gerador_{20261215};
    QElapsedTimer relogio_;

    int ate(int maximo) { return std::uniform_int_distribution<int>(0, maximo)(gerador_); }
};

TEST_F(ZplRendererFuzzTest, RandomCommandSoup) {
    static const char* const pedacos[] = {"^XA",
                                          "^XZ",
                                          "^FO",
                                          "^FT",
                                          "^A0N,",
                                          "^A0R,",
                                          "^A0B,",
                                          "^AD",
                                          "^AZ",
                                          "^CF0,",
                                          "^FD",
                                          "^FS",
                                          "^FB",
                                          "^GB",
                                          "^BY",
                                          "^BCN,",
                                          "^BEN,",
                                          "^B2N,",
                                          "^BQN,2,",
                                          "^FH",
                                          "^FR",
                                          "^CI28",
                                          "^CI27",
                                          "^CI",
                                          "^LH",
                                          "~SD",
                                          "^MM",
                                          "^",
                                          "~",
                                          ",",
                                          ",",
                                          "0",
                                          "1",
                                          "9",
                                          "30",
                                          "-5",
                                          "99999999999999",
                                          "2.5",
                                          "N",
                                          "Y",
                                          "QA,",
                                          "MM,B0003",
                                          "_",
                                          "_C3",
                                          "_8D",
                                          "_G",
                                          "\\&",
                                          "\xC3",
                                          "\x8D",
                                          "\xCD",
                                          "\r\n",
                                          " ",
                                          "A",
                                          ">;",
                                          ">9",
                                          "><",
                                          "\x00"};
    const int n = static_cast<int>(std::size(pedacos));
    int feitos = 0;
    for (; continuar(feitos, 3000); ++feitos) {
        QByteArray zpl = ate(1) ? "^XA^PW300^LL200" : "";
        const int partes = ate(60);
        for (int i = 0; i < partes; ++i)
            zpl += ate(9) ? QByteArray(pedacos[ate(n - 1)]) : QByteArray(1, char(ate(255)));
        conferir(zpl);
    }
    EXPECT_GT(feitos, 100);
}

TEST_F(ZplRendererFuzzTest, TruncatedAndMutatedDemoLabels) {
    const QByteArray rotulos[] = {demo("caixa_zpl_203.zpl"), demo("caixa_colunas_fixas.prn"),
                                  demo("recursos_zpl.zpl")};
    int feitos = 0;
    for (const QByteArray& rotulo : rotulos) {
        ASSERT_FALSE(rotulo.isEmpty());
        for (qsizetype corte = 0; corte < rotulo.size() && continuar(feitos, 4000);
             corte += 1 + ate(6), ++feitos)
            conferir(rotulo.left(corte));
    }
    for (int i = 0; continuar(feitos, 6000); ++i, ++feitos) {
        QByteArray zpl = rotulos[i % 3];
        for (int m = ate(8); m >= 0; --m) {
            const int pos = ate(static_cast<int>(zpl.size()) - 1);
            switch (ate(2)) {
            case 0:
                zpl[pos] = char(ate(255));
                break;
            case 1:
                zpl.insert(pos, QByteArray::number(ate(1) ? ate(99999) : -ate(99999)));
                break;
            default:
                zpl.remove(pos, 1 + ate(5));
                break;
            }
        }
        conferir(zpl);
    }
}

TEST_F(ZplRendererFuzzTest, ExtremeValues) {
    const QByteArray longo(200000, 'W');
    const QByteArray casos[] = {
        "^XA^FO10,10^A0N,30,30^FD" + longo + "^FS^XZ",
        "^XA^FO10,10^FB100,9999,0,J,50^A0N,10,10^FD" + longo + "^FS^XZ",
        "^XA^FO10,10^FB1,9999^A0N,32000,32000^FD" + longo.left(3000) + "^FS^XZ",
        "^XA^FO10,10^BQN,2,10^FDQA," + longo + "^FS^XZ",
        "^XA^FO10,10^BCN,32000^FD" + longo + "^FS^XZ",
        "^XA^FO10,10^BY10,3,32000^B2N^FD" + QByteArray(5000, '7') + "^FS^XZ",
        "^XA^PW32000^LL32000^FO0,0^GB32000,32000,32000^FS^XZ",
        "^XA^FO-99999999999,-5^GB-10,-10,-10,X,-3^FS^LH-9,99999999999^XZ",
        "^XA^FB100,2^FB-1,-1,-1,Q,-1^FB^FO0,0^FB50,3^A0N,20,20^FDum dois tres quatro^FS^XZ",
        "^XA^FH^FD_^FS^FH_^FD__^FS^FH^FD_4^FS^FH^FDabc_ZZ_0^FS^FH\xFF^FD\xFF\xFF^FS^XZ",
        "^XA^CI999999^FD\xFF\xFE\xC3^FS^CI-1^A0N,,^FD^FS^A0N,0,0^FDx^FS^XZ",
        "^XA^BY0,0,0^BC^FD>^FS^BC^FD>>>;>5>8^FS^BE^FD^FS^B2^FD^FS^BQ^FD^FS^XZ",
        QByteArray(100000, '^'),
        QByteArray(100000, '~'),
    };
    for (const QByteArray& zpl : casos)
        conferir(zpl);
}

} // namespace
