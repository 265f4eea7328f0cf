/*
 * Turns the raw bytes of a field into text in two passes: escapes become the bytes they name, then
 * the whole result is decoded at once. Decoding must come second because one UTF-8 character can
 * be spread over several escapes, as in "_C3_A9" for é. Doubtful input still yields text, with
 * flags telling what was wrong.
 */
#include "labels/TextoCampoZpl.h"

#include "platform/AnsiCodec.h"

#include <algorithm>

#include <QStringDecoder>

namespace korvo::labels {

namespace {

int hex(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

// The flag is only ever raised here, so the caller must start it at false; it may be null.
QByteArray TextoCampoZpl::aplicarHex(const QByteArray& dados, char indicador, bool* invalido) {
    QByteArray saida;
    saida.reserve(dados.size());
    for (qsizetype i = 0; i < dados.size(); ++i) {
        const char c = dados.at(i);
        if (c != indicador) {
            saida.append(c);
            continue;
        }
        // An escape cut off by the end of the data counts as malformed. With '_' as indicator,
        // "_41" gives 4 * 16 + 1 = 65, 'A'; for "_4G" just the '_' is copied, and "4G" follows as
        // ordinary characters.
        const int alto = i + 1 < dados.size() ? hex(dados.at(i + 1)) : -1;
        const int baixo = i + 2 < dados.size() ? hex(dados.at(i + 2)) : -1;
        if (alto < 0 || baixo < 0) {
            if (invalido)
                *invalido = true;
            saida.append(c);
            continue;
        }
        saida.append(static_cast<char>(alto * 16 + baixo));
        i += 2;
    }
    return saida;
}

TextoCampoZpl::Texto TextoCampoZpl::decodificar(const QByteArray& dados, char indicadorHex,
                                                int conjunto) {
    Texto resultado;
    const QByteArray bytes =
        indicadorHex ? aplicarHex(dados, indicadorHex, &resultado.escapeInvalido) : dados;
    if (conjunto == kUtf8) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        resultado.texto = utf8.decode(bytes);
        resultado.utf8Invalido = utf8.hasError();
        return resultado;
    }
    // Windows-1252 is ^CI27; the other single-byte sets are read the same way, which holds for
    // their ASCII part and is said when a field goes beyond it.
    resultado.texto = AnsiCodec::decode(bytes);
    resultado.conjuntoAproximado =
        conjunto != kWindows1252 &&
        std::any_of(bytes.cbegin(), bytes.cend(), [](char c) { return (c & 0x80) != 0; });
    return resultado;
}

} // namespace korvo::labels
