#include "dialogs/KorvoApplication.h"

#include "dialogs/ApplicationExceptions.h"

namespace korvo::dialogs {

KorvoApplication::KorvoApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool KorvoApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ApplicationExceptions::handleCurrent(receiver);
        return false;
    }
}

} // namespace korvo::dialogs
