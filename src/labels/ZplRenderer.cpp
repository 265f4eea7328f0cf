/*
 * Draws a label in three stages: the reader splits the bytes into commands, the interpreter turns
 * them into filled paths, and those are painted on a white image. Warnings from all stages gather
 * in one list, in the order the stages run. The size is known only once every command has been
 * executed, so painting comes last.
 */
#include "labels/ZplRenderer.h"

#include "labels/FonteEtiqueta.h"
#include "labels/InterpretadorZpl.h"
#include "labels/LeitorZpl.h"

#include <QPainter>

namespace korvo::labels {

namespace {

// Each side is cut by itself, without scaling: 5000 x 300 dots become 4096 x 300, and what lies
// beyond the edge is not drawn.
QSize limitar(QSize tamanho, QStringList& avisos) {
    const QSize limitado(std::min(tamanho.width(), ZplRenderer::kMaximoPontos),
                         std::min(tamanho.height(), ZplRenderer::kMaximoPontos));
    if (limitado != tamanho)
        avisos.append(QStringLiteral("Etiqueta de %1 x %2 pontos: desenhados só %3 x %4.")
                          .arg(tamanho.width())
                          .arg(tamanho.height())
                          .arg(limitado.width())
                          .arg(limitado.height()));
    return limitado;
}

QImage pintar(const QList<InterpretadorZpl::Desenho>& desenhos, QSize tamanho) {
    QImage imagem(tamanho, QImage::Format_RGB32);
    imagem.fill(Qt::white);
    QPainter pintor(&imagem);
    // A printer's dot is black or not: no antialiasing, which also keeps the pixels identical
    // from machine to machine.
    pintor.setRenderHint(QPainter::Antialiasing, false);
    pintor.setPen(Qt::NoPen);
    for (const InterpretadorZpl::Desenho& d : desenhos) {
        const bool inversa = d.tinta == InterpretadorZpl::Tinta::Inversa;
        // ^FR: white XOR the label turns every dot under the field over.
        pintor.setCompositionMode(inversa ? QPainter::RasterOp_SourceXorDestination
                                          : QPainter::CompositionMode_SourceOver);
        pintor.fillPath(d.caminho,
                        d.tinta == InterpretadorZpl::Tinta::Preta ? Qt::black : Qt::white);
    }
    pintor.end();
    // Only pure black and white were painted, so the threshold loses nothing and adds no dither
    // pattern.
    return imagem.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
}

} // namespace

ZplRenderer::Resultado ZplRenderer::renderizar(const QByteArray& zpl, int dpi) {
    Resultado resultado;
    if (dpi < 100 || dpi > 1200) {
        resultado.avisos.append(
            QStringLiteral("Resolução de %1 dpi fora de 100 a 1200: usada 203 dpi.").arg(dpi));
        // An out-of-range value is replaced, not moved to the nearest limit: 1201 also becomes
        // 203. This must happen before the interpreter receives it.
        dpi = 203;
    }
    const LeitorZpl::Leitura leitura = LeitorZpl::primeiraEtiqueta(zpl);
    resultado.avisos += leitura.avisos;
    const FonteEtiqueta fonte;
    InterpretadorZpl interpretador(dpi, fonte);
    for (const ComandoZpl& comando : leitura.comandos)
        interpretador.executar(comando);
    // Must follow the last command and precede the reading of the results below.
    interpretador.terminar();
    resultado.comandosIgnorados = interpretador.ignorados();
    resultado.avisos += interpretador.avisos();
    resultado.imagem =
        pintar(interpretador.desenhos(), limitar(interpretador.tamanho(), resultado.avisos));
    return resultado;
}

} // namespace korvo::labels
