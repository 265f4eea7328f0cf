/*
 * Parses numbers strictly, throwing an Error that quotes the offending text instead of returning a
 * default, and pads texts with zeros.
 */
#include "station/ConversoesEstacao.h"

#include "platform/Error.h"
#include "platform/TextFormat.h"

namespace korvo::station {

using namespace Qt::StringLiterals;

qint64 ConversoesEstacao::inteiro(const QString& texto) {
    bool ok = false;
    const qint64 valor = TextFormat::trim(texto).toLongLong(&ok);
    // Blanks are accepted in front only: " 12" gives 12, while "12 " throws.
    if (!ok || texto.isEmpty() || texto.back().isSpace())
        throw Error(u"'%1' is not a valid integer value"_s.arg(texto));
    return valor;
}

double ConversoesEstacao::decimalComPonto(const QString& texto) {
    bool ok = false;
    const double valor = TextFormat::trim(texto).toDouble(&ok);
    if (!ok)
        throw Error(u"'%1' is not a valid floating point value"_s.arg(texto));
    return valor;
}

QString ConversoesEstacao::completarZeros(const QString& texto, int tamanho) {
    // Nothing is cut: with size 3, "7" becomes "007" and "1234" stays whole.
    return texto.rightJustified(tamanho, u'0');
}

} // namespace korvo::station
