#include "labels/FonteEtiqueta.h"

#include <QDir>
#include <QGuiApplication>

namespace korvo::labels {

namespace {

const char* const kArquivos[3] = {"DejaVuSans-Bold.ttf", "DejaVuSans.ttf", "DejaVuSansMono.ttf"};

// Font 0 at equal height and width sets about as many characters on a line as DejaVu Sans Bold
// narrowed to this fraction.
constexpr double kCondensacao = 0.72;
// A bitmap font's width parameter is the character's, without the gap to the next one.
constexpr double kCelulaMonoespacada = 1.2;
// The baseline's place in a character cell: the capitals fill most of the cell above it, the
// descenders the rest below it.
constexpr double kLinhaBase = 0.78;

int indice(FonteEtiqueta::Estilo estilo) {
    return static_cast<int>(estilo);
}

} // namespace

FonteEtiqueta::FonteEtiqueta(const QString& pasta) : pasta_(pasta) {}

QString FonteEtiqueta::pastaPadrao() {
    const QString pasta = qEnvironmentVariable("KORVO_LABEL_FONT_DIR");
    return pasta.isEmpty() ? QStringLiteral("/usr/share/fonts/truetype/dejavu") : pasta;
}

FonteEtiqueta::Face& FonteEtiqueta::face(Estilo estilo) const {
    const int i = indice(estilo);
    if (!carregada_[i]) {
        carregada_[i] = true;
        Face& f = faces_[i];
        f.arquivo = QDir(pasta_).filePath(QString::fromLatin1(kArquivos[i]));
        // Qt reaches font files through the application's platform.
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            return f;
        // At one pixel per font unit the outlines are the design's own, whatever the hinting.
        f.fonte = QRawFont(f.arquivo, 2048, QFont::PreferNoHinting);
        if (f.fonte.isValid() && f.fonte.unitsPerEm() != 2048)
            f.fonte.setPixelSize(f.fonte.unitsPerEm());
    }
    return faces_[i];
}

QString FonteEtiqueta::erro(Estilo estilo) const {
    const Face& f = face(estilo);
    if (f.fonte.isValid())
        return {};
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QStringLiteral("Sem QGuiApplication não há fontes: textos não desenhados.");
    return QStringLiteral("Fonte %1 não encontrada: textos com ela não foram desenhados.")
        .arg(QDir::toNativeSeparators(f.arquivo));
}

double FonteEtiqueta::dispor(Face& f, const QString& texto, QList<quint32>& glifos,
                             QList<double>& posicoes) const {
    glifos = f.fonte.glyphIndexesForString(texto);
    const QList<QPointF> avancos = f.fonte.advancesForGlyphIndexes(
        glifos, QRawFont::UseDesignMetrics | QRawFont::KernedAdvances);
    posicoes.resize(glifos.size());
    double x = 0;
    for (qsizetype i = 0; i < glifos.size(); ++i) {
        posicoes[i] = x;
        x += i < avancos.size() ? avancos.at(i).x() : 0.0;
    }
    return x;
}

QTransform FonteEtiqueta::escala(const Face& f, const Tamanho& tamanho) const {
    const double unidades = f.fonte.unitsPerEm();
    const double sy = tamanho.altura / unidades;
    const double proporcao = tamanho.altura > 0 ? tamanho.largura / tamanho.altura : 1.0;
    switch (tamanho.estilo) {
    case Estilo::Condensada:
        return QTransform::fromScale(sy * proporcao * kCondensacao, sy);
    case Estilo::Normal:
        return QTransform::fromScale(sy * proporcao, sy);
    case Estilo::Monoespacada: {
        const quint32 zero = f.fonte.glyphIndexesForString(QStringLiteral("0")).value(0);
        const double avanco = f.fonte.advancesForGlyphIndexes({zero}).value(0).x();
        const double sx = avanco > 0 ? tamanho.largura * kCelulaMonoespacada / avanco : sy;
        return QTransform::fromScale(sx, sy);
    }
    }
    return {};
}

QPainterPath FonteEtiqueta::linha(const QString& texto, const Tamanho& tamanho,
                                  const QRectF& janela) const {
    QPainterPath caminho;
    caminho.setFillRule(Qt::WindingFill);
    Face& f = face(tamanho.estilo);
    if (!f.fonte.isValid() || texto.isEmpty())
        return caminho;
    QList<quint32> glifos;
    QList<double> posicoes;
    dispor(f, texto, glifos, posicoes);
    const QTransform t = escala(f, tamanho);
    // A glyph may overhang its advance: a cell's height of margin on each side.
    const double margem = tamanho.altura + tamanho.largura;
    for (qsizetype i = 0; i < glifos.size(); ++i) {
        const double x = posicoes.at(i) * t.m11();
        if (!janela.isNull() && (x + margem < janela.left() || x - margem > janela.right()))
            continue;
        auto it = f.glifos.find(glifos.at(i));
        if (it == f.glifos.end())
            it = f.glifos.insert(glifos.at(i), f.fonte.pathForGlyph(glifos.at(i)));
        caminho.addPath(it->translated(posicoes.at(i), 0));
    }
    QPainterPath escalado = t.map(caminho);
    escalado.setFillRule(Qt::WindingFill);
    return escalado;
}

double FonteEtiqueta::largura(const QString& texto, const Tamanho& tamanho) const {
    Face& f = face(tamanho.estilo);
    if (!f.fonte.isValid() || texto.isEmpty())
        return 0;
    QList<quint32> glifos;
    QList<double> posicoes;
    return dispor(f, texto, glifos, posicoes) * escala(f, tamanho).m11();
}

double FonteEtiqueta::linhaBase(const Tamanho& tamanho) {
    return tamanho.altura * kLinhaBase;
}

} // namespace korvo::labels
