#pragma once

#include <QString>

#include <stdexcept>

namespace korvo {

// An error raised by the system with a message meant for the operator or the error dialog.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    Error(const QString& message, const std::string& detail)
        : std::runtime_error(detail), message_(message) {}

    const QString& message() const { return message_; }

private:
    QString message_;
};

} // namespace korvo
