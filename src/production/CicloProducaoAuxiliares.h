#pragma once

// Rules that several steps of the production cycle share (the CicloProducao*.cpp files);
// not for use outside the cycle.

#include "platform/Error.h"
#include "platform/TextFormat.h"
#include "platform/db/Query.h"

#include <QString>

namespace korvo::production::auxiliares {

// Weights come in grams and lose exactness when the tare is taken off in floating point; a
// difference below a microgram is such rounding, not weight, so limits stay inclusive.
inline constexpr double kToleranciaPeso = 1e-9;

inline bool menor(double a, double b) {
    return a < b - kToleranciaPeso;
}
inline bool maior(double a, double b) {
    return a > b + kToleranciaPeso;
}
inline bool maiorOuIgual(double a, double b) {
    return !menor(a, b);
}

// The platform's text-to-number conversion: a text that is not a number is an error that ends
// the cycle through its general error path.
inline double textoParaNumero(const QString& texto) {
    using namespace Qt::Literals::StringLiterals;
    bool ok = false;
    const double valor = TextFormat::parseNumber(texto, &ok);
    if (!ok)
        throw Error(u"'%1' is not a valid floating point value"_s.arg(texto));
    return valor;
}

// A field of a query that may not have been opened (then it reads as null).
inline db::Field campoSeAberto(const db::Query& query, const QString& nome) {
    return query.isOpen() ? query.field(nome) : db::Field();
}

} // namespace korvo::production::auxiliares
