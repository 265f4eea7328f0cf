#pragma once

#include <QApplication>

namespace korvo::plugin {

// The library's own application object, made when the process has none. Its event delivery
// catches any exception that escaped an event handler and hands it to the application's
// exception handler, so that none unwinds through Qt's event loop.
class KorvoApplication : public QApplication {
    Q_OBJECT
public:
    KorvoApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace korvo::plugin
