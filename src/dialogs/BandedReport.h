#pragma once

#include <QPageLayout>
#include <QRectF>
#include <QString>

#include <functional>

class QPagedPaintDevice;
class QPainter;
class QWidget;

namespace korvo::dialogs {

// A printed report in bands: a header at the top of every page, one detail band per row (as
// high as its content needs), a footer at the bottom of every page, and a page break where the
// next detail does not fit. print() is the one drawing routine behind the preview, a printer and
// a PDF file; a report only says what its bands hold.
//
// Bands draw in the device's pixels with (0, 0) at the top left corner inside the margins; mm()
// turns millimetres into those pixels, and fonts keep their point sizes on every device.
class BandedReport {
public:
    explicit BandedReport(const QPageLayout& layout);
    virtual ~BandedReport();

    const QPageLayout& pageLayout() const { return layout_; }
    QString title() const { return title_; }
    void setTitle(const QString& title) { title_ = title; }

    // Draws every page on device; returns the number of pages. Throws Error when the device
    // cannot be painted on.
    int print(QPagedPaintDevice& device);
    // The report as a PDF file; returns the number of pages.
    int printToPdf(const QString& fileName);
    // The platform's print dialog, then the report on the printer chosen; false when cancelled.
    bool printOnPrinter(QWidget* parent);

    // The report's "before print" event, run at the start of every printing.
    std::function<void()> beforePrint;

    static qreal mm(const QPainter& painter, qreal millimetres);

protected:
    virtual int detailCount() const = 0;
    virtual qreal headerHeight(QPainter& painter, qreal width) = 0;
    virtual void drawHeader(QPainter& painter, const QRectF& band, int page) = 0;
    virtual qreal detailHeight(QPainter& painter, int row, qreal width) = 0;
    virtual void drawDetail(QPainter& painter, const QRectF& band, int row) = 0;
    virtual qreal footerHeight(QPainter& painter, qreal width) = 0;
    virtual void drawFooter(QPainter& painter, const QRectF& band, int page) = 0;

private:
    qreal startPage(QPainter& painter, const QRectF& area, int page);
    void endPage(QPainter& painter, const QRectF& area, int page);

    QPageLayout layout_;
    QString title_;
};

} // namespace korvo::dialogs
