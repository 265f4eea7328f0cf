#pragma once

#include <QByteArray>
#include <QImage>
#include <QStringList>

namespace korvo::labels {

// A picture of a ZPL label as the Zebra printer would print it, one pixel per dot: text in
// DejaVu Sans (FonteEtiqueta), barcodes by libzint, boxes, reversed fields. It reads the first
// label of a print file's raw bytes (^XA to ^XZ) and knows ^XA ^XZ ^CI ^PW ^LL ^LH ^FO ^FT ^A0
// ^A ^CF ^FB ^FD ^FS ^FR ^GB ^BY ^BC ^BE ^B2 ^BQ ^FH; any other command is skipped and named.
// Bad input never throws: what could not be drawn is said in the warnings.
//
// Needs a QGuiApplication (the fonts are loaded through it); without one, text is left out and
// a warning says so. The result is the same on every machine with the same DejaVu files.
class ZplRenderer {
public:
    struct Resultado {
        QImage imagem;                 // Format_Mono: black dots on white, width ^PW, height ^LL
        QStringList comandosIgnorados; // "^MM", "~SD", once each, in order of appearance
        QStringList avisos;
    };

    // Neither side of the picture goes beyond this, whatever ^PW and ^LL ask.
    static constexpr int kMaximoPontos = 4096;

    // dpi sets what the label's ZPL leaves to the printer: the size of a label without ^PW/^LL
    // (4 x 3 inches) and the QR code's default magnification.
    static Resultado renderizar(const QByteArray& zpl, int dpi = 203);
};

} // namespace korvo::labels
