#pragma once

#include <QString>

namespace korvo::station {

// The text conversions of the equipment links and of the station string's decoding, as the
// original platform made them: a text that is no number raises a conversion error.
class ConversoesEstacao {
public:
    // Optional sign and digits (blanks around them allowed), else a conversion error.
    static qint64 inteiro(const QString& texto);
    // A number whose decimal point is ".", whatever the locale, else a conversion error.
    static double decimalComPonto(const QString& texto);
    // Left-padded with zeros to the size.
    static QString completarZeros(const QString& texto, int tamanho);
};

} // namespace korvo::station
