#include "LabelsTestSupport.h"

#include "labels/TParametrosEtiquetaList.h"
#include "labels/ZplRenderer.h"

#include <QDir>
#include <QImage>

using korvo::Variant;
using namespace korvo::labels;
using namespace korvo::labels::test;

namespace {

// The share of dots that may differ from a golden picture: room for another FreeType or Qt
// drawing a curve's edge a dot over, too little for a field moved by one dot.
constexpr double kTolerancia = 0.001;

// Compares a rendered label with its golden picture; KORVO_UPDATE_GOLDEN=1 writes it anew. A
// picture that differs is left in the temporary folder for a look.
void conferirImagem(const QString& nome, const QImage& obtida) {
    const QString arquivo = QStringLiteral(KORVO_LABELS_GOLDEN "/") + nome;
    if (qEnvironmentVariableIntValue("KORVO_UPDATE_GOLDEN") == 1) {
        ASSERT_TRUE(obtida.save(arquivo, "PNG"));
    }
    const QImage esperada = QImage(arquivo).convertToFormat(QImage::Format_Grayscale8);
    ASSERT_FALSE(esperada.isNull()) << "golden picture " << nome.toStdString();
    const QImage cinza = obtida.convertToFormat(QImage::Format_Grayscale8);
    ASSERT_EQ(cinza.size(), esperada.size()) << nome.toStdString();
    qint64 diferentes = 0;
    for (int y = 0; y < cinza.height(); ++y) {
        const uchar* a = cinza.constScanLine(y);
        const uchar* b = esperada.constScanLine(y);
        for (int x = 0; x < cinza.width(); ++x)
            diferentes += std::abs(a[x] - b[x]) > 64 ? 1 : 0;
    }
    const double limite = kTolerancia * cinza.width() * cinza.height();
    if (diferentes > limite)
        obtida.save(QDir::temp().filePath(nome), "PNG");
    EXPECT_LE(diferentes, limite) << nome.toStdString() << ": " << diferentes
                                  << " dots differ; the picture drawn is in "
                                  << QDir::temp().filePath(nome).toStdString();
}

QByteArray lerGolden(const QString& nome) {
    QFile f(QStringLiteral(KORVO_LABELS_GOLDEN "/") + nome);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The demo box layout filled at 300 and 600 dpi by the label code, as the printer receives it
// (203 dpi is ZplLayoutTest's): a product with accents, under ^CI28.
class DemoLayoutFillTest : public LabelsFixture {};

TEST_F(DemoLayoutFillTest, DemoBoxLabelAt300And600DpiMatchesItsGoldenFiles) {
    executar(QStringLiteral(
        "INSERT INTO korvo_pcp.lote_entrada (id_lote_entrada, numero_caixa, data_producao, "
        "sequencial_produto, peso, data_validade, quantidade, tara_total) VALUES (1, "
        "'00000001008', TO_DATE('15/12/2026', 'DD/MM/YYYY'), 1003, 9.75, "
        "TO_DATE('14/12/2027', 'DD/MM/YYYY'), 12, 0.4)"));
    for (const auto& [resolucao, nome] :
         {std::pair{"2", "caixa_zpl_300.zpl"}, std::pair{"3", "caixa_zpl_600.zpl"}}) {
        TParametrosEtiquetaList caixa;
        caixa.Add(std::make_unique<TParametrosEtiqueta>(
            TParametrosEtiqueta{QStringLiteral("NUMERO_CAIXA"),
                                Variant(QStringLiteral("00000001008")), TFieldType::ftString}));
        caixa.Add(std::make_unique<TParametrosEtiqueta>(TParametrosEtiqueta{
            QStringLiteral("CODIGO_EMPRESA"), Variant(1.0), TFieldType::ftFloat}));
        const QString porta = caminho(QString::fromLatin1(nome));
        EXPECT_TRUE(caixa.ImprimirLayout(porta, QString(), QString::fromLatin1(resolucao), 1));
        conferirGolden(QString::fromLatin1(nome), lerArquivo(porta));
    }
}

class ZplPreviewGoldenTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { garantirAplicacao(); }
};

TEST_F(ZplPreviewGoldenTest, DemoLabelsAndEveryCommandMatchTheirPictures) {
    struct Caso {
        const char* arquivo;
        int dpi;
        const char* imagem;
        QStringList ignorados;
    };
    const Caso casos[] = {
        {"caixa_zpl_203.zpl", 203, "caixa_zpl_203.png", {}},
        {"caixa_zpl_300.zpl", 300, "caixa_zpl_300.png", {}},
        {"caixa_zpl_600.zpl", 600, "caixa_zpl_600.png", {}},
        {"recursos_zpl.zpl", 203, "recursos_zpl.png", {"^MM", "^PQ", "~SD"}},
    };
    for (const Caso& c : casos) {
        const QByteArray zpl = lerGolden(QString::fromLatin1(c.arquivo));
        ASSERT_FALSE(zpl.isEmpty()) << c.arquivo;
        const ZplRenderer::Resultado r = ZplRenderer::renderizar(zpl, c.dpi);
        EXPECT_EQ(r.comandosIgnorados, c.ignorados) << c.arquivo;
        EXPECT_EQ(r.avisos, QStringList()) << c.arquivo;
        conferirImagem(QString::fromLatin1(c.imagem), r.imagem);
    }
}

// The fixed-column demo label's print file is written in Windows-1252 and says so (^CI27), so
// that a Zebra printer reads its accents as they were written.
TEST_F(ZplPreviewGoldenTest, FixedColumnLabelInWindows1252) {
    const QByteArray prn = lerGolden(QStringLiteral("caixa_colunas_fixas.prn"));
    ASSERT_TRUE(prn.contains("F\xCDGADO"));
    ASSERT_TRUE(prn.startsWith("^XA^CI27"));
    const ZplRenderer::Resultado r = ZplRenderer::renderizar(prn, 203);
    EXPECT_EQ(r.comandosIgnorados, QStringList());
    EXPECT_EQ(r.avisos, QStringList());
    conferirImagem(QStringLiteral("caixa_colunas_fixas.png"), r.imagem);
}

} // namespace
