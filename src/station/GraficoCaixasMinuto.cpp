/*
 * Keeps the two per-minute lists it was last given and redraws the whole chart from them on each
 * paint. All bars share one scale, set by the busiest minute's total of accepted plus refused
 * boxes. Axis and captions are drawn even without data; the bars follow only when a list has
 * entries.
 */
#include "station/GraficoCaixasMinuto.h"

#include <QPainter>

#include <algorithm>

namespace korvo::station {

// Far from the grid's row colours, so that a screen can still be read by colour.
const QColor GraficoCaixasMinuto::kCorAceitas(0x2E, 0x7D, 0x32);
const QColor GraficoCaixasMinuto::kCorRecusadas(0xE0, 0x6C, 0x00);

GraficoCaixasMinuto::GraficoCaixasMinuto(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("grfCaixasMinuto"));
    setMinimumHeight(90);
}

void GraficoCaixasMinuto::mostrar(const QList<int>& aceitas, const QList<int>& recusadas) {
    aceitas_ = aceitas;
    recusadas_ = recusadas;
    update();
}

QSize GraficoCaixasMinuto::sizeHint() const {
    return {360, 110};
}

void GraficoCaixasMinuto::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    // The lists may differ in length: value(i) reads 0 past the end of the shorter one.
    const int barras = static_cast<int>(std::max(aceitas_.size(), recusadas_.size()));
    const QRect area = rect().adjusted(28, 6, -6, -18);
    p.setPen(QColor(0xA0, 0xA0, 0xA0));
    p.drawLine(area.bottomLeft(), area.bottomRight());
    // Starting at 1 keeps the height divisions below from dividing by zero when no minute had a
    // box.
    int maior = 1;
    for (int i = 0; i < barras; ++i)
        maior = std::max(maior, aceitas_.value(i) + recusadas_.value(i));
    p.setPen(Qt::black);
    QFont pequena = font();
    pequena.setPixelSize(10);
    p.setFont(pequena);
    p.drawText(QRect(0, area.top(), area.left() - 4, 12), Qt::AlignRight, QString::number(maior));
    p.drawText(QRect(0, area.bottom() - 12, area.left() - 4, 12), Qt::AlignRight,
               QStringLiteral("0"));
    p.drawText(QRect(area.left(), area.bottom() + 3, 60, 12), Qt::AlignLeft,
               QStringLiteral("-60 min"));
    p.drawText(QRect(area.right() - 60, area.bottom() + 3, 60, 12), Qt::AlignRight,
               QStringLiteral("0"));
    if (barras == 0)
        return;
    // Kept fractional so rounding does not add up across the bars: with an area 326 wide and 60
    // bars, each step is 5.43 and bar 59 starts at offset 320, where whole steps of 5 would reach
    // only 295.
    const double largura = area.width() / static_cast<double>(barras);
    for (int i = 0; i < barras; ++i) {
        const int x = area.left() + static_cast<int>(i * largura);
        // One pixel is left as a gap, but a bar never gets thinner than one pixel.
        const int w = std::max(1, static_cast<int>(largura) - 1);
        // Both heights round down, so the stack never exceeds the area: at height 86 with maior 4,
        // 3 accepted and 1 refused give 64 + 21 = 85.
        const int hA = area.height() * aceitas_.value(i) / maior;
        const int hR = area.height() * recusadas_.value(i) / maior;
        p.fillRect(x, area.bottom() - hA, w, hA, kCorAceitas);
        p.fillRect(x, area.bottom() - hA - hR, w, hR, kCorRecusadas);
    }
}

} // namespace korvo::station
