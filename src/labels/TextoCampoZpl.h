#pragma once

#include <QByteArray>
#include <QString>

namespace korvo::labels {

// Field data as the printer reads it: ^FH escapes first (they give bytes), then the bytes decoded
// by the active ^CI character set.
class TextoCampoZpl {
public:
    static constexpr int kUtf8 = 28;
    static constexpr int kWindows1252 = 27;

    struct Texto {
        QString texto;
        bool escapeInvalido = false;     // an indicator not followed by two hexadecimal digits
        bool utf8Invalido = false;       // ^CI28 bytes that are not UTF-8
        bool conjuntoAproximado = false; // bytes above 127 under a set read as Windows-1252
    };

    // indicadorHex is 0 when the field has no ^FH. A malformed escape stays as written.
    static Texto decodificar(const QByteArray& dados, char indicadorHex, int conjunto);
    static QByteArray aplicarHex(const QByteArray& dados, char indicador, bool* invalido);
};

} // namespace korvo::labels
