/*
 * Renders ZPL text to a black-and-white image and checks it by measuring ink: how many dots are
 * black, the smallest rectangle around them and how many bands of rows they form. Fields are
 * wrapped into a small label, rendered and turned to grey before they are measured; warnings and
 * skipped commands are read from the render result instead. The line breaker and the barcode
 * encoder are also called directly, so that their own figures can be compared with what is drawn.
 * Sizes are in dots.
 */
#include "LabelsTestSupport.h"

#include "labels/BlocoTexto.h"
#include "labels/CodigoBarrasZint.h"
#include "labels/ZplRenderer.h"

#include <QImage>

using namespace korvo::labels;
using namespace korvo::labels::test;

namespace {

class ZplRendererTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { garantirAplicacao(); }

    static ZplRenderer::Resultado renderizar(const QByteArray& zpl, int dpi = 203) {
        return ZplRenderer::renderizar(zpl, dpi);
    }
    // Eight-bit grey gives one byte per dot, which is how the ink helpers index a scan line;
    // Format_Mono packs eight dots into a byte.
    static QImage imagem(const QByteArray& zpl, int dpi = 203) {
        return renderizar(zpl, dpi).imagem.convertToFormat(QImage::Format_Grayscale8);
    }
    // Black dots inside the area (the whole label by default).
    static int pretos(const QImage& img, QRect area = {}) {
        // A null area means the whole image. Another one is clipped, so no row outside the image
        // is read and an area wholly outside counts 0.
        area = area.isNull() ? img.rect() : area.intersected(img.rect());
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const uchar* linha = img.constScanLine(y);
            for (int x = area.left(); x <= area.right(); ++x)
                n += linha[x] < 128 ? 1 : 0;
        }
        return n;
    }
    // The smallest rectangle holding every black dot.
    static QRect tinta(const QImage& img) {
        // United with a null rectangle, the first black dot sets the box. A blank image returns a
        // null QRect.
        QRect r;
        for (int y = 0; y < img.height(); ++y) {
            const uchar* linha = img.constScanLine(y);
            for (int x = 0; x < img.width(); ++x) {
                if (linha[x] < 128)
                    r = r.united(QRect(x, y, 1, 1));
            }
        }
        return r;
    }
    // Bands of rows with ink, top to bottom: the lines of a text block.
    static int faixas(const QImage& img) {
        // Counts the changes from a blank row to an inked one. Lines need a blank row between them
        // to count apart, and a blank row inside a line would split it.
        int n = 0;
        bool dentro = false;
        for (int y = 0; y < img.height(); ++y) {
            const bool temTinta = pretos(img, QRect(0, y, img.width(), 1)) > 0;
            n += temTinta && !dentro ? 1 : 0;
            dentro = temTinta;
        }
        return n;
    }
    static QByteArray etiqueta(const QByteArray& campos) {
        return "^XA^PW400^LL300" + campos + "^XZ";
    }
};

TEST_F(ZplRendererTest, LabelSizeComesFromPwAndLlOrFourByThreeInchesCappedAt4096) {
    struct Caso {
        QByteArray zpl;
        int dpi;
        QSize tamanho;
        bool aviso;
    };
    // The default is 4 by 3 inches: 4 * 203 = 812 by 3 * 203 = 609 dots. Malformed or negative
    // sizes fall back to it without a warning. A side over 4096 is cut with one, on its own:
    // ^PW5000 alone gives 4096 by 609. At 5 dpi the 203 dpi size is used, with a warning.
    const Caso casos[] = {
        {"^XA^XZ", 203, {812, 609}, false},
        {"^XA^XZ", 300, {1200, 900}, false},
        {"^XA^XZ", 600, {2400, 1800}, false},
        {"^XA^PW400^LL300^XZ", 600, {400, 300}, false},
        {"^XA^PWabc^LL-5^XZ", 203, {812, 609}, false},
        {"^XA^PW99999^LL99999999999999^XZ", 203, {4096, 4096}, true},
        {"^XA^PW5000^XZ", 203, {4096, 609}, true},
        {"^XA^XZ", 5, {812, 609}, true},
    };
    for (const Caso& c : casos) {
        const ZplRenderer::Resultado r = renderizar(c.zpl, c.dpi);
        EXPECT_EQ(r.imagem.size(), c.tamanho) << c.zpl.constData() << " " << c.dpi;
        EXPECT_EQ(r.imagem.format(), QImage::Format_Mono);
        EXPECT_EQ(!r.avisos.isEmpty(), c.aviso) << r.avisos.join('|').toStdString();
        EXPECT_EQ(pretos(r.imagem.convertToFormat(QImage::Format_Grayscale8)), 0);
    }
}

// The lower-case ^mmt counts as the ^MM already listed, and ~SD is listed although it stands
// before ^XA. ^ZZ belongs to the second label, so it is absent.
TEST_F(ZplRendererTest, UnknownCommandsAreSkippedAndNamedOnceInOrder) {
    const ZplRenderer::Resultado r = renderizar(
        "~SD20^XA^MMT^PQ1,0,1^mmt^FXcomentario^FO10,10^GB20,20,20^FS^A@N,20,20^XZ^XA^ZZ^XZ");
    EXPECT_EQ(r.comandosIgnorados, (QStringList{"~SD", "^MM", "^PQ", "^FX", "^A@"}));
    EXPECT_EQ(pretos(r.imagem.convertToFormat(QImage::Format_Grayscale8)), 400);
    EXPECT_TRUE(r.avisos.contains(
        QStringLiteral("O arquivo tem mais de uma etiqueta: só a primeira é desenhada.")));
    EXPECT_EQ(renderizar("^FO0,0^GB5,5,5^FS").avisos,
              (QStringList{"Arquivo sem ^XA: lido desde o início.",
                           "Etiqueta sem ^XZ: lida até o fim do arquivo."}));
}

TEST_F(ZplRendererTest, BoxesWithLabelHomeColourReverseAndRounding) {
    struct Caso {
        const char* descricao;
        QByteArray campos;
        int pretos;
        QRect tinta;
    };
    // Worked counts: 15 dots of border from both sides fill the 30-dot height. Reverse turns the
    // 50 by 50 overlap white, which costs each square 2500 dots. In the malformed case the origin
    // becomes 0,0 and the border 1, which leaves an 8 by 8 hole.
    const Caso casos[] = {
        {"filled: thickness reaches the middle", "^FO10,20^GB50,30,15^FS", 1500, {10, 20, 50, 30}},
        {"frame", "^FO10,20^GB100,60,5^FS", 100 * 60 - 90 * 50, {10, 20, 100, 60}},
        {"sizes below the thickness grow to it", "^FO0,0^GB1,1,8^FS", 64, {0, 0, 8, 8}},
        {"a horizontal line", "^FO5,5^GB200,0,3^FS", 600, {5, 5, 200, 3}},
        {"label home moves the origin", "^LH5,7^FO10,20^GB10,10,10^FS", 100, {15, 27, 10, 10}},
        {"^FT is the bottom-left corner", "^FT10,50^GB10,10,10^FS", 100, {10, 40, 10, 10}},
        {"white over black",
         "^FO0,0^GB100,100,100^FS^FO10,10^GB20,20,20,W^FS",
         10000 - 400,
         {0, 0, 100, 100}},
        {"reverse turns over what is under it",
         "^FO0,0^GB100,100,100^FS^FO50,50^FR^GB100,100,100^FS",
         2 * (10000 - 2500),
         {0, 0, 150, 150}},
        {"beyond the label clips",
         "^FO390,290^GB100,100,100^FS^FO9000,9000^GB5,5,5^FS",
         100,
         {390, 290, 10, 10}},
        {"malformed numbers take the defaults", "^FOx,y^GB10,10,abc^FS", 100 - 64, {0, 0, 10, 10}},
    };
    for (const Caso& c : casos) {
        const QImage img = imagem(etiqueta(c.campos));
        EXPECT_EQ(pretos(img), c.pretos) << c.descricao;
        EXPECT_EQ(tinta(img), c.tinta) << c.descricao;
    }
    const int quadrado = pretos(imagem(etiqueta("^FO0,0^GB100,100,100,B,0^FS")));
    const int arredondado = pretos(imagem(etiqueta("^FO0,0^GB100,100,100,B,8^FS")));
    EXPECT_NEAR(arredondado, 3.1416 * 50 * 50, 150); // rounding 8: a disc
    EXPECT_LT(arredondado, quadrado);
}

TEST_F(ZplRendererTest, TextSitsOnItsOriginTurnsAndScales) {
    // ^FO: the character cell's top-left; capitals stand on the baseline, 0.78 of the cell down.
    const QRect fo = tinta(imagem(etiqueta("^FO100,100^A0N,50,50^FDHHHH^FS")));
    // H has flat ends and nothing below the baseline, so its ink shows the baseline and the
    // capital height. At size 50 the baseline is 39 dots down and capitals are 36.45 high: ink
    // from about row 102.5 to 139. The 4 dots allow for the letter's blank side.
    EXPECT_NEAR(fo.left(), 100, 4);
    EXPECT_NEAR(fo.top(), 100 + 0.78 * 50 - 0.729 * 50, 2);
    EXPECT_NEAR(fo.bottom() + 1, 100 + 0.78 * 50, 1);
    // ^FT: the baseline's left end.
    const QRect ft = tinta(imagem(etiqueta("^FT100,100^A0N,50,50^FDHHHH^FS")));
    EXPECT_EQ(ft.bottom() + 1, 100);
    EXPECT_EQ(ft.left(), fo.left());
    // Half the width parameter, half the width.
    const QRect estreito = tinta(imagem(etiqueta("^FO100,100^A0N,50,25^FDHHHH^FS")));
    EXPECT_NEAR(estreito.width(), fo.width() / 2.0, 3);
    EXPECT_EQ(estreito.height(), fo.height());
    // Turned: R keeps the box's top-left on the origin; the inverted text is as large.
    const QRect r = tinta(imagem(etiqueta("^FO100,50^A0R,50,50^FDHHHH^FS")));
    // A quarter turn swaps the sides of the ink box. The 50-dot cell height now lies across, from
    // column 100 to 149.
    EXPECT_EQ(r.size(), fo.size().transposed());
    EXPECT_GE(r.left(), 100);
    EXPECT_GE(r.top(), 50);
    EXPECT_LT(r.right(), 150);
    const QRect i = tinta(imagem(etiqueta("^FO100,100^A0I,50,50^FDHHHH^FS")));
    EXPECT_EQ(i.size(), fo.size());
    // ^CF sets the font of fields without ^A; ^A alone keeps its height.
    EXPECT_EQ(tinta(imagem(etiqueta("^CF0,50^FO100,100^FDHHHH^FS"))), fo);
    EXPECT_EQ(tinta(imagem(etiqueta("^CF0,50^FO100,100^A0N^FDHHHH^FS"))), fo);
}

TEST_F(ZplRendererTest, FieldDataDecodedByCharacterSetAndHexEscapes) {
    // Í is C3 8D in UTF-8 and CD in Windows-1252. The literal is split because the c of cone is a
    // hex digit and would join the \x escape.
    const QImage esperada = imagem(etiqueta("^CI28^FO10,10^A0N,40,40^FD\xC3\x8D"
                                            "cone^FS"));
    ASSERT_GT(pretos(esperada), 0);
    struct Caso {
        QByteArray campos;
        QString aviso;
    };
    // Each spelling must give the same picture. ^FH uses _ as its escape sign unless another
    // follows it, as in ^FH\. The last case has no ^CI, so it also brings a warning.
    const Caso iguais[] = {
        {"^CI28^FO10,10^A0N,40,40^FH^FD_C3_8Dcone^FS", {}},
        {"^CI28^FO10,10^A0N,40,40^FH\\^FD\\c3\\8dcone^FS", {}},
        {"^CI27^FO10,10^A0N,40,40^FD\xCD"
         "cone^FS",
         {}},
        {"^CI27^FO10,10^A0N,40,40^FH^FD_CDcone^FS", {}},
        {"^FO10,10^A0N,40,40^FD\xCD"
         "cone^FS",
         "^CI0: caracteres acima de 127 lidos como Windows-1252."},
    };
    for (const Caso& c : iguais) {
        const ZplRenderer::Resultado r = renderizar(etiqueta(c.campos));
        EXPECT_EQ(r.imagem.convertToFormat(QImage::Format_Grayscale8), esperada)
            << c.campos.constData();
        EXPECT_EQ(r.avisos.join('|'), c.aviso) << c.campos.constData();
    }
    // Windows-1252 bytes under ^CI28 are not UTF-8: drawn as what the printer cannot read.
    const ZplRenderer::Resultado errado = renderizar(etiqueta("^CI28^FO10,10^A0N,40,40^FD\xCD"
                                                              "cone^FS"));
    EXPECT_NE(errado.imagem.convertToFormat(QImage::Format_Grayscale8), esperada);
    EXPECT_EQ(errado.avisos, QStringList{"Campo sob ^CI28 com bytes que não são UTF-8."});
    // A bad escape stays as written.
    const ZplRenderer::Resultado escape = renderizar(etiqueta("^FO10,10^A0N,40,40^FH^FD_G1_^FS"));
    // G is not a hex digit and the last _ has no digits after it. Both stay as text, and the two
    // share a single warning.
    EXPECT_EQ(escape.imagem, renderizar(etiqueta("^FO10,10^A0N,40,40^FD_G1_^FS")).imagem);
    EXPECT_EQ(escape.avisos, QStringList{"^FH: escape hexadecimal inválido, mantido como está."});
}

TEST_F(ZplRendererTest, FieldBlockWrapsJustifiesAndOverprintsItsLastLine) {
    FonteEtiqueta fonte;
    const FonteEtiqueta::Tamanho t{30, 30, FonteEtiqueta::Estilo::Condensada};
    BlocoTexto::Parametros p;
    p.largura = 200;
    p.linhas = 9;
    const QStringList linhas = BlocoTexto::quebrar(
        QStringLiteral("um dois tres quatro cinco seis\\&sete CONSTANTINOPLADOS"), fonte, t, p);
    ASSERT_GE(linhas.size(), 4);
    EXPECT_EQ(linhas.first(), QStringLiteral("um dois tres"));
    for (const QString& linha : linhas)
        EXPECT_LE(fonte.largura(linha, t), 200) << linha.toStdString();
    EXPECT_TRUE(linhas.contains(QStringLiteral("sete"))); // "\&" ends the line
    EXPECT_EQ(linhas.join(QString()).remove(' '),
              QStringLiteral("umdoistresquatrocincoseisseteCONSTANTINOPLADOS"));
    // The indent narrows the lines after the first to 200 - 60 = 140; mid(1) leaves the first one
    // out of the check.
    p.recuo = 60;
    for (const QString& linha :
         BlocoTexto::quebrar(QStringLiteral("um dois tres quatro cinco"), fonte, t, p).mid(1))
        EXPECT_LE(fonte.largura(linha, t), 140) << linha.toStdString();
    // A width too narrow for one letter still moves on, a letter per line.
    p = {};
    p.largura = 1;
    p.linhas = 99;
    EXPECT_EQ(BlocoTexto::quebrar(QStringLiteral("abc"), fonte, t, p),
              (QStringList{"a", "b", "c"}));

    const QString texto = QStringLiteral("um dois tres quatro cinco seis sete oito nove dez");
    p = {};
    p.largura = 200;
    p.linhas = 9;
    // The breaker's own count is what the drawn bands are compared with, so no number of lines is
    // assumed here.
    const qsizetype quebradas = BlocoTexto::quebrar(texto, fonte, t, p).size();
    ASSERT_GT(quebradas, 2);
    const QByteArray campo = "^A0N,30,30^FD" + texto.toLatin1() + "^FS";
    EXPECT_EQ(faixas(imagem(etiqueta("^FO0,0^FB200,9,5,L" + campo))), quebradas);
    // With room for two lines, the surplus is drawn over the second and no third band appears.
    EXPECT_EQ(faixas(imagem(etiqueta("^FO0,0^FB200,2,5,L" + campo))), 2);
    EXPECT_EQ(faixas(imagem(etiqueta("^FO0,0^FB200,9,5^A0N,30,30^FDum\\&\\&dois^FS"))), 2);
    const QRect direita = tinta(imagem(etiqueta("^FO100,0^FB200,1,0,R^A0N,30,30^FDfim^FS")));
    // The block spans columns 100 to 300, so right-aligned ink ends near 300 and centred ink has
    // its middle near 200.
    EXPECT_NEAR(direita.right(), 300, 4);
    const QRect centro = tinta(imagem(etiqueta("^FO100,0^FB200,1,0,C^A0N,30,30^FDmeio^FS")));
    EXPECT_NEAR(centro.center().x(), 200, 3);
    const QRect justificado =
        tinta(imagem(etiqueta("^FO100,0^FB200,3,0,J^A0N,30,30^FDa b c d e f g h i j k l m n^FS")));
    EXPECT_NEAR(justificado.right(), 300, 4);
    // With ^FT the last line stands on the origin.
    const QRect ft = tinta(imagem(etiqueta("^FT0,200^FB200,9,0^A0N,30,30^FDabc\\&XYZ^FS")));
    EXPECT_EQ(ft.bottom() + 1, 200);
    // abc stands one 30-dot line above XYZ, on row 170, and its b rises 21.9 dots from there, to
    // about row 148.
    EXPECT_NEAR(ft.top(), 200 - 30 - 0.729 * 30, 2);
}

TEST_F(ZplRendererTest, BarcodesComeFromLibzintAtTheModuleWidth) {
    using Tipo = CodigoBarrasZint::Tipo;
    const QString barras = QStringLiteral("00010010100000001007"); // the demo label's
    CodigoBarrasZint::Pedido p;
    p.dados = barras;
    // Without a start code the printer encodes subset B: 11 modules a character, plus start,
    // check and stop.
    EXPECT_EQ(CodigoBarrasZint::gerar(p).larguraModulos, 11 * (1 + 20 + 1) + 13);
    // Ten pairs take 11 * 12 + 13 = 145 modules instead of 255. The >; selects the subset and is
    // not part of the readable text.
    p.dados = QStringLiteral(">;") + barras; // subset C: two digits a character
    EXPECT_EQ(CodigoBarrasZint::gerar(p).larguraModulos, 11 * (1 + 10 + 1) + 13);
    EXPECT_EQ(CodigoBarrasZint::gerar(p).textoLegivel, barras);
    p.dados = barras;
    p.modo = 'A';
    EXPECT_EQ(CodigoBarrasZint::gerar(p).larguraModulos, 145);

    CodigoBarrasZint::Pedido ean;
    ean.tipo = Tipo::Ean13;
    // The check digit added is 5: the odd places sum to 36, the even ones to 33, and 36 + 3 * 33 =
    // 135 needs 5 to reach a multiple of ten.
    ean.dados = QStringLiteral("789123456789");
    EXPECT_EQ(CodigoBarrasZint::gerar(ean).textoLegivel, QStringLiteral("7891234567895"));
    ean.dados = QStringLiteral("7891234567890"); // a wrong check digit is the printer's to redo
    EXPECT_EQ(CodigoBarrasZint::gerar(ean).textoLegivel, QStringLiteral("7891234567895"));
    EXPECT_EQ(CodigoBarrasZint::gerar(ean).larguraModulos, 95);
    ean.dados = QStringLiteral("12345"); // padded to 12 digits
    EXPECT_EQ(CodigoBarrasZint::gerar(ean).textoLegivel, QStringLiteral("0000000123457"));
    ean.dados = QStringLiteral("78912345678A");
    EXPECT_FALSE(CodigoBarrasZint::gerar(ean).erro.isEmpty());

    // Starts at a level the first data does not name, so the H below proves that dadosQr() wrote
    // it. After input mode A the data follows at once; after M comes a type letter, and B also has
    // a four-digit length, 0005 for texto.
    char correcao = 'Q';
    EXPECT_EQ(CodigoBarrasZint::dadosQr(QStringLiteral("HA,texto"), &correcao),
              QStringLiteral("texto"));
    EXPECT_EQ(correcao, 'H');
    EXPECT_EQ(CodigoBarrasZint::dadosQr(QStringLiteral("LM,B0005texto"), &correcao),
              QStringLiteral("texto"));
    EXPECT_EQ(CodigoBarrasZint::dadosQr(QStringLiteral("MM,N123"), &correcao),
              QStringLiteral("123"));

    struct Caso {
        const char* descricao;
        QByteArray campos;
        QRect tinta;
    };
    // Widths are modules times the ^BY width. 1234 in subset C is two characters plus start and
    // check: 11 * 4 + 13 = 57 modules. Interleaved 2 of 5 at ratio 3 has 8 dots of start, 4 digits
    // of 18 and 10 of stop: 90. Its empty height takes the 40 from ^BY. The first case widens the
    // label because its bars end at 30 + 510 = 540.
    const Caso casos[] = {
        {"Code 128 of the demo label",
         "^PW600^FO30,30^BY2^BCN,140,N,N,N^FD00010010100000001007^FS",
         {30, 30, 255 * 2, 140}},
        {"^FT: bottom-left of the bars",
         "^FT30,200^BY3^BCN,50,N^FD>;1234^FS",
         {30, 150, 3 * (11 * 4 + 13), 50}},
        {"Interleaved 2 of 5 at ratio 3",
         "^FO10,10^BY2,3.0,40^B2N,,N^FD1234^FS",
         {10, 10, 8 + 4 * (2 * 6 + 3 * 2) + 6 + 2 * 2, 40}},
        {"Interleaved 2 of 5 at ratio 2",
         "^FO10,10^BY2,2.0,40^B2N,,N^FD1234^FS",
         {10, 10, 8 + 4 * (2 * 4 + 3 * 2) + 4 + 2 * 2, 40}},
        {"QR code, 21 modules at magnification 4",
         "^FO10,10^BQN,2,4^FDQA,hello^FS",
         {10, 10, 84, 84}},
        {"rotated: the height goes across",
         "^FO10,10^BY2^BCR,60,N^FD>;1234^FS",
         {10, 10, 60, 2 * (11 * 4 + 13)}},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(tinta(imagem(etiqueta(c.campos))), c.tinta) << c.descricao;
    // The QR code's default magnification follows the printer's resolution.
    EXPECT_EQ(tinta(imagem("^XA^FO0,0^BQ^FDQA,hello^FS^XZ", 300)).size(), QSize(63, 63));
    // The interpretation line is drawn under the bars, or above them.
    const QRect comLinha = tinta(imagem(etiqueta("^FO10,10^BY2^BCN,50,Y,N^FD>;1234^FS")));
    EXPECT_EQ(comLinha.top(), 10);
    EXPECT_GT(comLinha.bottom(), 60 + 10);
    // Above: the bars go down by the line's height, under a line that starts right of them.
    const QImage acima = imagem(etiqueta("^FO10,10^BY2^BCN,50,Y,Y^FD>;1234^FS"));
    const QRect tintaAcima = tinta(acima);
    EXPECT_GT(tintaAcima.bottom(), 60);
    // Column 10 holds the first bar, 50 rows high and ending at the lowest ink. If that is row 80,
    // rows 10 to 30 must be blank and rows 31 to 80 black.
    EXPECT_EQ(pretos(acima, QRect(10, 10, 1, tintaAcima.bottom() - 59)), 0);
    EXPECT_EQ(pretos(acima, QRect(10, tintaAcima.bottom() - 49, 1, 50)), 50);
    const ZplRenderer::Resultado ruim = renderizar(etiqueta("^FO10,10^BEN,50^FDabc^FS"));
    EXPECT_EQ(ruim.avisos, QStringList{"^BE não desenhado: EAN-13 aceita só dígitos"});
}

} // namespace
