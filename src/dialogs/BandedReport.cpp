#include "dialogs/BandedReport.h"

#include "dialogs/DialogsLogging.h"
#include "platform/Error.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>

namespace korvo::dialogs {

namespace {
constexpr qreal kMillimetresPerInch = 25.4;
} // namespace

BandedReport::BandedReport(const QPageLayout& layout) : layout_(layout) {}

BandedReport::~BandedReport() = default;

qreal BandedReport::mm(const QPainter& painter, qreal millimetres) {
    return millimetres * painter.device()->logicalDpiY() / kMillimetresPerInch;
}

int BandedReport::print(QPagedPaintDevice& device) {
    if (beforePrint)
        beforePrint();
    device.setPageLayout(layout_);
    QPainter painter;
    if (!painter.begin(&device))
        throw Error(
            QStringLiteral("The report \"%1\" cannot be printed on this device").arg(title_));
    const QRectF area(QPointF(0, 0),
                      device.pageLayout().paintRectPixels(device.logicalDpiX()).size());
    int page = 1;
    qreal y = startPage(painter, area, page);
    const qreal bodyTop = y;
    const qreal bodyBottom = area.bottom() - footerHeight(painter, area.width());
    for (int row = 0; row < detailCount(); ++row) {
        const qreal height = detailHeight(painter, row, area.width());
        if (y + height > bodyBottom && y > bodyTop) {
            endPage(painter, area, page);
            device.newPage();
            y = startPage(painter, area, ++page);
        }
        // A detail taller than a whole page is cut at the footer.
        const QRectF band(area.left(), y, area.width(), qMin(height, bodyBottom - y));
        painter.save();
        painter.setClipRect(band);
        drawDetail(painter, band, row);
        painter.restore();
        y += height;
    }
    endPage(painter, area, page);
    painter.end();
    qCDebug(lcDialogs) << "Printed" << title_ << "in" << page << "pages";
    return page;
}

qreal BandedReport::startPage(QPainter& painter, const QRectF& area, int page) {
    const qreal height = headerHeight(painter, area.width());
    painter.save();
    drawHeader(painter, QRectF(area.left(), area.top(), area.width(), height), page);
    painter.restore();
    return area.top() + height;
}

void BandedReport::endPage(QPainter& painter, const QRectF& area, int page) {
    const qreal height = footerHeight(painter, area.width());
    painter.save();
    drawFooter(painter, QRectF(area.left(), area.bottom() - height, area.width(), height), page);
    painter.restore();
}

int BandedReport::printToPdf(const QString& fileName) {
    QPdfWriter writer(fileName);
    writer.setTitle(title_);
    writer.setCreator(QStringLiteral("KORVO"));
    writer.setResolution(300);
    return print(writer);
}

bool BandedReport::printOnPrinter(QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title_);
    printer.setPageLayout(layout_);
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    print(printer);
    return true;
}

} // namespace korvo::dialogs
