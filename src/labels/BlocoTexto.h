#pragma once

#include "labels/FonteEtiqueta.h"

#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QStringList>

namespace korvo::labels {

// A ^FB field block: the text broken into lines at spaces to fit the block's width (a word
// wider than the block is broken where it must), "\&" breaking a line, each line justified.
// Lines beyond the block's maximum are printed over its last line, as the printer does.
class BlocoTexto {
public:
    struct Parametros {
        int largura = 0; // 0: no width limit
        int linhas = 1;
        int espaco = 0;          // dots added between lines (negative: removed)
        char justificacao = 'L'; // L, C, R or J
        int recuo = 0;           // hanging indent of the second and later lines
    };
    struct Linha {
        QString texto;
        QPointF base;           // left end of its baseline, from the block's top-left
        double justificada = 0; // the width its spaces stretch it to; 0 when not justified
    };
    struct Disposicao {
        QList<Linha> linhas;
        double largura = 0;
        double altura = 0;
        double baseUltimaLinha = 0; // where a ^FT origin puts its baseline
    };

    static Disposicao dispor(const QString& texto, const FonteEtiqueta& fonte,
                             const FonteEtiqueta::Tamanho& tamanho, const Parametros& parametros);
    // A field without ^FB: one line, "\&" and all.
    static Disposicao linhaUnica(const QString& texto, const FonteEtiqueta& fonte,
                                 const FonteEtiqueta::Tamanho& tamanho);
    // The lines as outlines, the block's top-left at (0, 0); only the glyphs that can reach the
    // window (in the block's coordinates) when it is given, so that a huge field costs what
    // the label shows of it.
    static QPainterPath desenhar(const Disposicao& disposicao, const FonteEtiqueta& fonte,
                                 const FonteEtiqueta::Tamanho& tamanho,
                                 const QRectF& janela = QRectF());
    // The lines, before justification.
    static QStringList quebrar(const QString& texto, const FonteEtiqueta& fonte,
                               const FonteEtiqueta::Tamanho& tamanho, const Parametros& parametros);
};

} // namespace korvo::labels
