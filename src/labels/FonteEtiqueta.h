#pragma once

#include <QHash>
#include <QPainterPath>
#include <QRawFont>
#include <QString>

namespace korvo::labels {

// The typeface of rendered labels: DejaVu Sans, loaded from its files (not looked up by name),
// so that every machine draws the same glyphs. Text becomes outlines in dots, unhinted, which
// the renderer fills without antialiasing like a thermal printer's dots.
//
// ZPL font 0 (a bold condensed sans) is DejaVu Sans Bold narrowed; the printer's bitmap fonts
// (A to H) are DejaVu Sans Mono in their cells; the interpretation lines of barcodes use DejaVu
// Sans.
class FonteEtiqueta {
public:
    enum class Estilo { Condensada, Normal, Monoespacada };

    // A ZPL character size in dots: the height of the character cell and the width parameter.
    struct Tamanho {
        double altura = 0;
        double largura = 0;
        Estilo estilo = Estilo::Condensada;
    };

    explicit FonteEtiqueta(const QString& pasta = pastaPadrao());

    // The folder of the DejaVu files: KORVO_LABEL_FONT_DIR, else Debian's fonts-dejavu-core.
    static QString pastaPadrao();
    // Empty when the style's file loaded; else what is missing.
    QString erro(Estilo estilo) const;

    // One line of text with its baseline's left end at (0, 0); given a window (in the same
    // coordinates), only the glyphs that can reach it.
    QPainterPath linha(const QString& texto, const Tamanho& tamanho,
                       const QRectF& janela = QRectF()) const;
    double largura(const QString& texto, const Tamanho& tamanho) const;
    // Distance from the top of a character cell to its baseline.
    static double linhaBase(const Tamanho& tamanho);

private:
    struct Face {
        QRawFont fonte;
        QString arquivo;
        QHash<quint32, QPainterPath> glifos;
    };
    Face& face(Estilo estilo) const;
    // Glyphs of the text and the horizontal position of each, in font units, and the total.
    double dispor(Face& f, const QString& texto, QList<quint32>& glifos,
                  QList<double>& posicoes) const;
    QTransform escala(const Face& f, const Tamanho& tamanho) const;

    QString pasta_;
    mutable Face faces_[3];
    mutable bool carregada_[3] = {false, false, false};
};

} // namespace korvo::labels
