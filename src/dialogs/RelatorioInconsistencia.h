#pragma once

#include "dialogs/BandedReport.h"

#include <QCoreApplication>
#include <QFont>

namespace korvo::dialogs {

class DataSetModel;

// The printed list of accounting inconsistencies: title, company and period, column titles;
// one line per inconsistency with its whole description; footer with the issue date and page.
class RelatorioInconsistencia : public BandedReport {
    Q_DECLARE_TR_FUNCTIONS(RelatorioInconsistencia)
public:
    explicit RelatorioInconsistencia(const DataSetModel& pipeline);

    QString pplbEmpresa;
    QString pplbPeriodo;

protected:
    int detailCount() const override;
    qreal headerHeight(QPainter& painter, qreal width) override;
    void drawHeader(QPainter& painter, const QRectF& band, int page) override;
    qreal detailHeight(QPainter& painter, int row, qreal width) override;
    void drawDetail(QPainter& painter, const QRectF& band, int row) override;
    qreal footerHeight(QPainter& painter, qreal width) override;
    void drawFooter(QPainter& painter, const QRectF& band, int page) override;

private:
    qreal descriptionHeight(QPainter& painter, int row, qreal width) const;

    const DataSetModel& pipeline_;
    QFont titleFont_;
    QFont textFont_;
    QFont boldFont_;
};

} // namespace korvo::dialogs
