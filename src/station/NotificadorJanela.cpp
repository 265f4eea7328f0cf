/*
 * Shows operator messages as dialogs, handing the work to the main thread because Qt widgets may
 * only be used there. The cycle can therefore call it from its own thread.
 */
#include "station/NotificadorJanela.h"

#include "dialogs/TF_MensagemPadrao.h"
#include "labels/ChamadaThreadPrincipal.h"

#include <QMessageBox>

namespace korvo::station {

namespace {

QMessageBox::Icon iconeDaCaixa(OperatorNotifier::Icon icone) {
    switch (icone) {
    case OperatorNotifier::Icon::Information:
        return QMessageBox::Information;
    case OperatorNotifier::Icon::Warning:
        return QMessageBox::Warning;
    case OperatorNotifier::Icon::Error:
        return QMessageBox::Critical;
    case OperatorNotifier::Icon::Question:
        return QMessageBox::Question;
    case OperatorNotifier::Icon::None:
        break;
    }
    // Reached for None and for a value outside the enumeration.
    return QMessageBox::NoIcon;
}

} // namespace

NotificadorJanela::NotificadorJanela(QWidget* janela) : janela_(janela) {}

void NotificadorJanela::messageBox(const QString& text, const QString& caption, Icon icon) {
    // The lambda borrows the arguments by reference, so this relies on the call returning only
    // after the dialog has run. exec() holds it until the operator closes the box.
    labels::ChamadaThreadPrincipal::executar([&] {
        QMessageBox caixa(iconeDaCaixa(icon), caption, text, QMessageBox::Ok, janela_.data());
        caixa.setObjectName(QStringLiteral("MensagemOperador"));
        caixa.exec();
    });
}

void NotificadorJanela::standardMessage(const QString& text, int fontSize, bool errorSound) {
    labels::ChamadaThreadPrincipal::executar(
        [&] { dialogs::MostrarMensagemPadrao(text, fontSize, errorSound); });
}

} // namespace korvo::station
