#pragma once

#include <QObject>

#include <exception>

namespace korvo::dialogs {

// The error dialog that shows every exception reaching the library's event handling.
class TF_Erro : public QObject {
    Q_OBJECT
public:
    explicit TF_Erro(QObject* owner = nullptr);

    // The application's exception handler: shows the exception to the operator.
    void Translate(const std::exception& error);
};

} // namespace korvo::dialogs
