#include "plugin/KorvoApplication.h"

#include "dialogs/ApplicationExceptions.h"

namespace korvo::plugin {

KorvoApplication::KorvoApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool KorvoApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        dialogs::ApplicationExceptions::handleCurrent(receiver);
        return false;
    }
}

} // namespace korvo::plugin
