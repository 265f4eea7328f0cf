#pragma once

#include "dialogs/BandedReport.h"
#include "production/TabelaErros.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFont>
#include <QImage>

#include <optional>

namespace korvo::station {

// The printed table of the station's error codes (the window's "Tabela de Erros PLC/ERP"):
// title and company logo, the column captions and a line on every page; one table row per code
// with its description and the two sample readings, one above the other; page number and
// print date-time at the foot. Letter paper, 6.35 mm margins.
class RelatorioTabelaErros : public dialogs::BandedReport {
    Q_DECLARE_TR_FUNCTIONS(RelatorioTabelaErros)
public:
    explicit RelatorioTabelaErros(QList<production::ErroProducao> linhas);

    // The logo image control: shown when it is visible and has an image; its tag tells whether
    // it was filled already (0: not yet).
    bool logotipoVisivel = true;
    int logotipoTag = 0;
    std::optional<QImage> logotipo;

    int linhas() const { return static_cast<int>(linhas_.size()); }
    // The moment printed in the footer; the print's start unless set.
    void setMomentoImpressao(const QDateTime& momento) { momentoFixo_ = momento; }

protected:
    int detailCount() const override;
    qreal headerHeight(QPainter& painter, qreal width) override;
    void drawHeader(QPainter& painter, const QRectF& band, int page) override;
    qreal detailHeight(QPainter& painter, int row, qreal width) override;
    void drawDetail(QPainter& painter, const QRectF& band, int row) override;
    qreal footerHeight(QPainter& painter, qreal width) override;
    void drawFooter(QPainter& painter, const QRectF& band, int page) override;

private:
    struct Celulas {
        QRectF codigo;
        QRectF descricao;
        QRectF amostras;
    };
    Celulas celulas(const QPainter& painter, const QRectF& band) const;
    qreal alturaDescricao(QPainter& painter, int row, qreal largura) const;

    QList<production::ErroProducao> linhas_;
    QDateTime momentoFixo_;
    QDateTime momento_;
    QFont fonteTitulo_;
    QFont fonteTexto_;
    QFont fonteNegrito_;
    QFont fonteAmostra_;
};

} // namespace korvo::station
