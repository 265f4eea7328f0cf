#pragma once

#include "platform/OperatorNotifier.h"

#include <QPointer>
#include <QWidget>

namespace korvo::station {

// The operator's messages while the station has its window: the platform's message box and
// the large message dialog of label problems, shown modally over the window on the main thread.
// A caller on another thread (the reading cycle, a label job) waits until the operator has
// closed the dialog.
class NotificadorJanela : public OperatorNotifier {
public:
    explicit NotificadorJanela(QWidget* janela = nullptr);

    void messageBox(const QString& text, const QString& caption, Icon icon) override;
    void standardMessage(const QString& text, int fontSize, bool errorSound) override;

private:
    QPointer<QWidget> janela_;
};

} // namespace korvo::station
