#include "dialogs/RelatorioInconsistencia.h"

#include "dialogs/DataSetModel.h"

#include <QDate>
#include <QPainter>
#include <QTextOption>

namespace korvo::dialogs {

namespace {

QPageLayout a4Portrait() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                       QMarginsF(6.35, 6.35, 6.35, 19.05), QPageLayout::Millimeter);
}

constexpr qreal kLineHeight = 4.2;    // mm, one line of Arial 8 with its leading
constexpr qreal kDetailPadding = 0.6; // mm above and below a detail line

struct Column {
    const char* field;
    const char* caption;
    qreal left;  // mm
    qreal width; // mm; 0 for the rest of the line
    Qt::Alignment alignment;
};

// The last column is the description, printed whole as a growing memo.
const Column kColumns[] = {
    {"CODIGO_EMPRESA", QT_TRANSLATE_NOOP("RelatorioInconsistencia", "Empresa"), 0, 14,
     Qt::AlignRight},
    {"DATA", QT_TRANSLATE_NOOP("RelatorioInconsistencia", "Data"), 17, 18, Qt::AlignLeft},
    {"CHAVE", QT_TRANSLATE_NOOP("RelatorioInconsistencia", "Chave"), 35, 18, Qt::AlignRight},
    {"ESPECIE", QT_TRANSLATE_NOOP("RelatorioInconsistencia", "Espécie"), 56, 15, Qt::AlignLeft},
    {"DOCUMENTO", QT_TRANSLATE_NOOP("RelatorioInconsistencia", "Documento"), 72, 28, Qt::AlignLeft},
    {"DESCRICAO_ERRO", QT_TRANSLATE_NOOP("RelatorioInconsistencia", "Descrição"), 102, 0,
     Qt::AlignLeft},
};
const Column& kDescricao = kColumns[std::size(kColumns) - 1];

QRectF columnRect(const QPainter& painter, const Column& column, const QRectF& band) {
    const qreal left = band.left() + BandedReport::mm(painter, column.left);
    const qreal right =
        column.width > 0 ? left + BandedReport::mm(painter, column.width) : band.right();
    return QRectF(left, band.top(), right - left, band.height());
}

QTextOption memoOption() {
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

void drawLine(QPainter& painter, qreal y, qreal left, qreal right) {
    painter.drawLine(QPointF(left, y), QPointF(right, y));
}

} // namespace

RelatorioInconsistencia::RelatorioInconsistencia(const DataSetModel& pipeline)
    : BandedReport(a4Portrait()), pipeline_(pipeline),
      titleFont_(QStringLiteral("Arial"), 14, QFont::Bold), textFont_(QStringLiteral("Arial"), 8),
      boldFont_(QStringLiteral("Arial"), 8, QFont::Bold) {
    setTitle(tr("Relação Inconsistências Contabilização"));
}

int RelatorioInconsistencia::detailCount() const {
    return pipeline_.rowCount();
}

qreal RelatorioInconsistencia::headerHeight(QPainter& painter, qreal) {
    return mm(painter, 30);
}

void RelatorioInconsistencia::drawHeader(QPainter& painter, const QRectF& band, int) {
    const qreal y0 = band.top();
    painter.setFont(titleFont_);
    painter.drawText(QRectF(band.left(), y0, band.width(), mm(painter, 8)), Qt::AlignCenter,
                     title());

    const qreal labelWidth = mm(painter, 16);
    const qreal infoTop = y0 + mm(painter, 11);
    const qreal lineHeight = mm(painter, kLineHeight);
    const Qt::Alignment inLine = Qt::AlignLeft | Qt::AlignVCenter;
    painter.setFont(boldFont_);
    painter.drawText(QRectF(band.left(), infoTop, labelWidth, lineHeight), inLine, tr("Empresa:"));
    painter.drawText(QRectF(band.left(), infoTop + lineHeight, labelWidth, lineHeight), inLine,
                     tr("Período:"));
    painter.setFont(textFont_);
    const qreal valueWidth = band.width() - labelWidth;
    painter.drawText(QRectF(band.left() + labelWidth, infoTop, valueWidth, lineHeight), inLine,
                     pplbEmpresa);
    painter.drawText(QRectF(band.left() + labelWidth, infoTop + lineHeight, valueWidth, lineHeight),
                     inLine, pplbPeriodo);

    const qreal titlesTop = y0 + mm(painter, 22);
    painter.setPen(QPen(Qt::black, mm(painter, 0.25)));
    drawLine(painter, titlesTop, band.left(), band.right());
    painter.setFont(boldFont_);
    const QRectF titles(band.left(), titlesTop + mm(painter, 0.8), band.width(), lineHeight);
    for (const Column& column : kColumns)
        painter.drawText(columnRect(painter, column, titles), column.alignment | Qt::AlignVCenter,
                         tr(column.caption));
    drawLine(painter, titlesTop + mm(painter, 6), band.left(), band.right());
}

qreal RelatorioInconsistencia::descriptionHeight(QPainter& painter, int row, qreal width) const {
    const qreal columnWidth = width - mm(painter, kDescricao.left);
    painter.setFont(textFont_);
    const QString text = pipeline_.value(row, QLatin1String(kDescricao.field)).toText();
    return painter.boundingRect(QRectF(0, 0, columnWidth, 1e6), text, memoOption()).height();
}

qreal RelatorioInconsistencia::detailHeight(QPainter& painter, int row, qreal width) {
    const qreal oneLine = mm(painter, kLineHeight);
    return qMax(oneLine, descriptionHeight(painter, row, width)) + 2 * mm(painter, kDetailPadding);
}

void RelatorioInconsistencia::drawDetail(QPainter& painter, const QRectF& band, int row) {
    painter.setFont(textFont_);
    const QRectF line = band.adjusted(0, mm(painter, kDetailPadding), 0, 0);
    for (const Column& column : kColumns) {
        const QRectF cell = columnRect(painter, column, line);
        const QString text = pipeline_.value(row, QLatin1String(column.field)).toText();
        if (&column == &kDescricao) {
            painter.drawText(cell, text, memoOption());
        } else {
            painter.drawText(cell, column.alignment | Qt::AlignTop, text);
        }
    }
}

qreal RelatorioInconsistencia::footerHeight(QPainter& painter, qreal) {
    return mm(painter, 8);
}

void RelatorioInconsistencia::drawFooter(QPainter& painter, const QRectF& band, int page) {
    painter.setPen(QPen(Qt::black, mm(painter, 0.25)));
    drawLine(painter, band.top() + mm(painter, 1), band.left(), band.right());
    painter.setFont(textFont_);
    const QRectF line(band.left(), band.top() + mm(painter, 2), band.width(),
                      mm(painter, kLineHeight));
    const QDate issued = QDate::currentDate();
    painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                     tr("Korvo - Sistemas Corporativos - RB"));
    painter.drawText(line, Qt::AlignHCenter | Qt::AlignVCenter,
                     tr("Emissão:") + QLatin1Char(' ') +
                         issued.toString(QStringLiteral("dd/MM/yyyy")));
    painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter,
                     tr("Pag.:") + QLatin1Char(' ') + QString::number(page));
}

} // namespace korvo::dialogs
