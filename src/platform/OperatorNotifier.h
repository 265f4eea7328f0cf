#pragma once

#include <QCoreApplication>
#include <QString>

namespace korvo {

// Every message meant for the operator goes through here: modal dialogs in the window,
// log lines when the station runs headless, recorded calls in tests.
class OperatorNotifier {
public:
    enum class Icon { None, Information, Warning, Error, Question };

    static inline const QString kWarningCaption = QStringLiteral(".:: Advertência ::.");

    virtual ~OperatorNotifier() = default;

    // The platform's message box: text, caption and icon, an OK button; returns when closed.
    virtual void messageBox(const QString& text, const QString& caption, Icon icon) = 0;
    // The large always-on-top message of label problems, optionally with the error sound.
    virtual void standardMessage(const QString& text, int fontSize, bool errorSound) = 0;

    // The warning box of port and connection problems.
    void warning(const QString& text) { messageBox(text, kWarningCaption, Icon::Warning); }
    // The platform's plain warning: the application's title, the warning icon, OK.
    void plainWarning(const QString& text) {
        messageBox(text, QCoreApplication::applicationName(), Icon::Warning);
    }
};

} // namespace korvo
