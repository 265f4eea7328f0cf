/*
 * Paints the error table band by band: the overrides tell the base report how many rows there are
 * and how high each band is, then draw the header, rows and footer into the rectangles they are
 * given. Sizes are held in millimetres and converted through mm() for the painter in use. One
 * helper splits a band into columns for both the captions and the rows, so the two line up. A
 * row's height is measured with the font, wrapping and width that later draw its description.
 * Drawing the header of page 1 fixes the moment that the footers print, so it has to come before
 * them.
 */
#include "station/RelatorioTabelaErros.h"

#include <QPainter>
#include <QTextOption>

namespace korvo::station {

namespace {

// Letter is 215.9 mm wide, so the two side margins leave 203.2 mm for the bands.
QPageLayout cartaRetrato() {
    return QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                       QMarginsF(6.35, 6.35, 6.35, 6.35), QPageLayout::Millimeter);
}

// Millimetres of the bands and columns.
constexpr qreal kAlturaCabecalho = 34;
constexpr qreal kLarguraLogotipo = 40;
constexpr qreal kAlturaLogotipo = 20;
// The captions run from 25 to 31 mm, below the 20 mm logo and inside the 34 mm header.
constexpr qreal kTopoTitulos = 25;
constexpr qreal kAlturaTitulos = 6;
constexpr qreal kLarguraCodigo = 38;
constexpr qreal kLarguraAmostras = 82;
constexpr qreal kMargemCelula = 1.5;
constexpr qreal kAlturaLinhaTexto = 4.2;
constexpr qreal kAlturaRodape = 9;
constexpr qreal kEspessuraLinha = 0.25;

// A word too long for the column is broken inside itself instead of running into the next cell.
// Measuring and drawing both take this option; if they differed, the row height would no longer
// fit the text.
QTextOption textoQuebrado() {
    QTextOption opcao(Qt::AlignLeft | Qt::AlignVCenter);
    opcao.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return opcao;
}

QFont fonteMonoespacada(int pontos) {
    QFont fonte(QStringLiteral("Courier New"), pontos);
    fonte.setStyleHint(QFont::Monospace);
    // This replaces the family list, so Courier New is named again, with DejaVu Sans Mono as the
    // fallback.
    fonte.setFamilies({QStringLiteral("Courier New"), QStringLiteral("DejaVu Sans Mono")});
    return fonte;
}

} // namespace

RelatorioTabelaErros::RelatorioTabelaErros(QList<production::ErroProducao> linhas)
    : BandedReport(cartaRetrato()), linhas_(std::move(linhas)),
      fonteTitulo_(QStringLiteral("Arial"), 14, QFont::Bold),
      fonteTexto_(QStringLiteral("Arial"), 9),
      fonteNegrito_(QStringLiteral("Arial"), 9, QFont::Bold), fonteAmostra_(fonteMonoespacada(7)) {
    setTitle(tr("Tabela de Erros do PLC / ERP"));
}

int RelatorioTabelaErros::detailCount() const {
    return static_cast<int>(linhas_.size());
}

qreal RelatorioTabelaErros::headerHeight(QPainter& painter, qreal) {
    return mm(painter, kAlturaCabecalho);
}

// Page 1 must be drawn first in each printing, as later pages reuse the moment it stores.
void RelatorioTabelaErros::drawHeader(QPainter& painter, const QRectF& band, int page) {
    // Every printing shows its own moment on all its pages.
    if (page == 1)
        momento_ = momentoFixo_.isValid() ? momentoFixo_ : QDateTime::currentDateTime();
    const QRectF caixaLogotipo(band.left(), band.top(), mm(painter, kLarguraLogotipo),
                               mm(painter, kAlturaLogotipo));
    if (logotipoVisivel && logotipo && !logotipo->isNull()) {
        // The image keeps its proportions and sits at the top left: 800 x 200 pixels in the 40 x
        // 20 mm box becomes 40 x 10 mm.
        const QSizeF tamanho =
            QSizeF(logotipo->size()).scaled(caixaLogotipo.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRectF(caixaLogotipo.topLeft(), tamanho), *logotipo);
    }
    painter.setFont(fonteTitulo_);
    // The logo's width is taken off on both sides, which centres the title on the page and not on
    // the space beside the logo.
    painter.drawText(QRectF(caixaLogotipo.right(), band.top(),
                            band.width() - 2 * caixaLogotipo.width(), caixaLogotipo.height()),
                     Qt::AlignCenter, title());

    const QRectF titulos(band.left(), band.top() + mm(painter, kTopoTitulos), band.width(),
                         mm(painter, kAlturaTitulos));
    const Celulas celula = celulas(painter, titulos);
    painter.setFont(fonteNegrito_);
    painter.drawText(celula.codigo, Qt::AlignCenter, tr("Código DataMatrix"));
    // One caption spans the description and the samples, which have no caption of their own.
    painter.drawText(celula.descricao.united(celula.amostras), Qt::AlignLeft | Qt::AlignVCenter,
                     tr("Descrição do Erro"));
    painter.setPen(QPen(Qt::black, mm(painter, kEspessuraLinha)));
    painter.drawLine(QPointF(band.left(), titulos.bottom()),
                     QPointF(band.right(), titulos.bottom()));
}

// The outer columns have fixed widths and the description takes the rest: a 203.2 mm band gives
// 38, 83.2 and 82 mm.
RelatorioTabelaErros::Celulas RelatorioTabelaErros::celulas(const QPainter& painter,
                                                            const QRectF& band) const {
    const qreal codigo = mm(painter, kLarguraCodigo);
    const qreal amostras = mm(painter, kLarguraAmostras);
    return {
        QRectF(band.left(), band.top(), codigo, band.height()),
        QRectF(band.left() + codigo, band.top(), band.width() - codigo - amostras, band.height()),
        QRectF(band.right() - amostras, band.top(), amostras, band.height())};
}

qreal RelatorioTabelaErros::alturaDescricao(QPainter& painter, int row, qreal largura) const {
    painter.setFont(fonteTexto_);
    // This must equal the width left in drawDetail after both cell margins; the height of 1e6
    // leaves the text room to grow downwards.
    const qreal livre =
        largura - mm(painter, kLarguraCodigo + kLarguraAmostras + 2 * kMargemCelula);
    return painter
        .boundingRect(QRectF(0, 0, livre, 1e6), linhas_.at(row).descricao, textoQuebrado())
        .height();
}

// Two sample lines set the minimum: 2 x 4.2 plus margins of 2 x 1.5 gives 11.4 mm. A description
// 12 mm high makes the row 15 mm.
qreal RelatorioTabelaErros::detailHeight(QPainter& painter, int row, qreal width) {
    const qreal duasAmostras = 2 * mm(painter, kAlturaLinhaTexto);
    return qMax(duasAmostras, alturaDescricao(painter, row, width)) +
           2 * mm(painter, kMargemCelula);
}

void RelatorioTabelaErros::drawDetail(QPainter& painter, const QRectF& band, int row) {
    const production::ErroProducao& erro = linhas_.at(row);
    const Celulas celula = celulas(painter, band);
    const qreal margem = mm(painter, kMargemCelula);

    painter.setPen(QPen(Qt::black, mm(painter, kEspessuraLinha)));
    for (const QRectF& contorno : {celula.codigo, celula.descricao, celula.amostras})
        painter.drawRect(contorno);

    painter.setFont(fonteNegrito_);
    painter.drawText(celula.codigo.adjusted(margem, 0, -margem, 0), Qt::AlignCenter, erro.nome);
    painter.setFont(fonteTexto_);
    painter.drawText(celula.descricao.adjusted(margem, margem, -margem, -margem), erro.descricao,
                     textoQuebrado());

    painter.setFont(fonteAmostra_);
    const QRectF amostras = celula.amostras.adjusted(margem, margem, -margem, -margem);
    // The samples share the inner height equally, so they spread out when a long description makes
    // the row higher.
    const qreal meio = amostras.top() + amostras.height() / 2;
    painter.drawText(
        QRectF(amostras.left(), amostras.top(), amostras.width(), meio - amostras.top()),
        Qt::AlignLeft | Qt::AlignVCenter, erro.label1);
    painter.drawText(QRectF(amostras.left(), meio, amostras.width(), amostras.bottom() - meio),
                     Qt::AlignLeft | Qt::AlignVCenter, erro.label2);
}

qreal RelatorioTabelaErros::footerHeight(QPainter& painter, qreal) {
    return mm(painter, kAlturaRodape);
}

void RelatorioTabelaErros::drawFooter(QPainter& painter, const QRectF& band, int page) {
    painter.setPen(QPen(Qt::black, mm(painter, kEspessuraLinha)));
    const qreal topo = band.top() + mm(painter, 1);
    painter.drawLine(QPointF(band.left(), topo), QPointF(band.right(), topo));
    painter.setFont(fonteTexto_);
    // Page number and moment share this rectangle, aligned to opposite sides. It ends 6.2 mm down,
    // inside the 9 mm footer.
    const QRectF linha(band.left(), topo + mm(painter, 1), band.width(),
                       mm(painter, kAlturaLinhaTexto));
    painter.drawText(linha, Qt::AlignLeft | Qt::AlignVCenter, tr("Página %1").arg(page));
    painter.drawText(linha, Qt::AlignRight | Qt::AlignVCenter,
                     momento_.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
}

} // namespace korvo::station
