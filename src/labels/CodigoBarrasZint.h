#pragma once

#include <QList>
#include <QPainterPath>
#include <QString>

namespace korvo::labels {

// The barcodes of ZPL, encoded by libzint: its vector output (one unit per module) scaled to
// the module width and bar height in dots. The human-readable text is returned, not drawn, so
// that the label's own font draws it.
class CodigoBarrasZint {
public:
    enum class Tipo { Code128, Ean13, Interleaved2de5, QrCode };

    struct Pedido {
        Tipo tipo = Tipo::Code128;
        QString dados;
        int modulo = 2;                 // narrow bar (or QR module) in dots
        double razao = 3.0;             // wide to narrow, Interleaved 2 of 5
        int altura = 10;                // bar height in dots
        char modo = 'N';                // ^BC mode: N, U, A or D
        bool digitoVerificador = false; // ^B2 Mod 10 check digit
        char correcao = 'Q';            // QR error correction: H, Q, M or L
    };

    // A human-readable group: its text and the point its baseline is aligned on.
    struct Legenda {
        QString texto;
        double x = 0;
        double y = 0;
        int alinhamento = 0; // 0 centred, 1 left end at x, 2 right end at x
    };

    struct Simbolo {
        QString erro;             // empty when encoded
        QPainterPath barras;      // top-left at (0, 0), in dots
        double largura = 0;       // in dots
        double altura = 0;        // of the bars, in dots
        int larguraModulos = 0;   // libzint's symbol width
        QString textoLegivel;     // what the interpretation line says
        QList<Legenda> legendas;  // in dots, relative to the bars' top-left
        double alturaLegenda = 0; // character cell of the legends, in dots
    };

    static Simbolo gerar(const Pedido& pedido);
    // Field data of ^BC in mode N: the start and invocation codes (">:", ">;", ">5", ...) taken
    // out; whether the code must stay in subset B (no start code, or ">:") or may pack digits.
    static QString dadosCode128(const QString& dados, bool* somenteB, bool* aproximado);
    // Field data of ^BQ: the error correction and input mode prefix ("QA,", "MM,N...") taken out.
    static QString dadosQr(const QString& dados, char* correcao);
};

} // namespace korvo::labels
