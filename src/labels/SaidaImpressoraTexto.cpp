#include "labels/SaidaImpressoraTexto.h"

#include "labels/ImpressoraCorrente.h"
#include "labels/LabelsLog.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QRegularExpression>

namespace korvo::labels {

SaidaImpressoraTexto::SaidaImpressoraTexto() = default;

SaidaImpressoraTexto::~SaidaImpressoraTexto() {
    if (pintor_.isActive())
        pintor_.end();
}

bool SaidaImpressoraTexto::abrir() {
    // Drawing text needs the application's fonts.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        qCWarning(lcLabels) << "No application object: the printer cannot be opened";
        return false;
    }
    impressora_ = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
    const QString arquivo = ImpressoraCorrente::arquivoSaida();
    if (!arquivo.isEmpty()) {
        impressora_->setOutputFormat(QPrinter::PdfFormat);
        impressora_->setOutputFileName(arquivo);
    } else {
        impressora_->setPrinterName(ImpressoraCorrente::nome());
    }
    impressora_->setDocName(QStringLiteral("KORVO"));
    if (!pintor_.begin(impressora_.get())) {
        qCWarning(lcLabels) << "Printer" << impressora_->printerName() << "not opened";
        return false;
    }
    pintor_.setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    topo_ = 0;
    return true;
}

bool SaidaImpressoraTexto::escrever(const QString& texto) {
    if (!pintor_.isActive())
        return false;
    static const QRegularExpression fimDeLinha(QStringLiteral("\r\n|\n|\r"));
    pendente_ += texto;
    QStringList linhas = pendente_.split(fimDeLinha);
    pendente_ = linhas.takeLast();
    for (const QString& linha : std::as_const(linhas))
        escreverLinha(linha);
    return true;
}

void SaidaImpressoraTexto::escreverLinha(const QString& linha) {
    const int altura = pintor_.fontMetrics().lineSpacing();
    const int pagina =
        impressora_->pageLayout().paintRectPixels(impressora_->resolution()).height();
    if (topo_ > 0 && topo_ + altura > pagina) {
        impressora_->newPage();
        topo_ = 0;
    }
    pintor_.drawText(0, topo_ + pintor_.fontMetrics().ascent(), linha);
    topo_ += altura;
}

bool SaidaImpressoraTexto::fechar() {
    if (!pintor_.isActive())
        return false;
    if (!pendente_.isEmpty())
        escreverLinha(pendente_);
    pendente_.clear();
    return pintor_.end();
}

} // namespace korvo::labels
