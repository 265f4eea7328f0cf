#pragma once

#include <QChar>
#include <QString>

#include <optional>

namespace korvo::weighing {

// Text to number as the platform's StrToFloat reads it: blanks around the number, an optional
// sign, digits with at most one decimal separator, an optional exponent; no group separators.
class NumberText {
public:
    static std::optional<long double> parse(const QString& text, QChar decimalSeparator);
    // The process locale's decimal separator (the workstation's).
    static QChar localeDecimalSeparator();
    static QChar localeGroupSeparator();
};

} // namespace korvo::weighing
