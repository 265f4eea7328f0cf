#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace korvo {

// The platform's text rules in one place: its Trim, its general number format and its
// short date format, all with the process locale (the workstation's; pt_BR at the plants).
class TextFormat {
public:
    // Removes every character with a code up to 32 at both ends (blanks, STX, CR, LF, ...).
    static QString trim(const QString& text);
    // Every control character (codes below 32, and 127) shown as "?", so that a text received
    // from equipment can be recorded and read whatever bytes it held.
    static QString visible(const QString& text);
    // Up to 15 significant digits, no group separators, the locale's decimal separator.
    static QString formatGeneral(double value);
    // Short date "dd/mm/yyyy", with " hh:mm:ss" only when there is a time of day.
    static QString formatDateTime(double days);
    // Up to 15 digits, with a minus sign or not, between characters up to 32: the whole number
    // every locale reads it as, and exactly a double. Nothing for any other text. Asking the
    // system's locale is slow, and a box reads several such numbers.
    static std::optional<qint64> plainInteger(QStringView text);
    static std::optional<qint64> plainInteger(QByteArrayView utf8);
    // Locale number text; a '.' is accepted as well when the locale uses ','. 0 when not a number.
    static double parseNumber(const QString& text, bool* ok = nullptr);
    // "dd/mm/yyyy" optionally followed by " hh:mm[:ss]"; 0 when not a date.
    static double parseDateTime(const QString& text, bool* ok = nullptr);
};

} // namespace korvo
