#include "labels/TParametrosEtiqueta.h"

#include "platform/Error.h"
#include "platform/TextFormat.h"

#include <cmath>

namespace korvo::labels {

namespace {

Error conversionError(const Variant& valor, const char* tipo) {
    return Error(QStringLiteral("Could not convert variant of type (%1) into type (%2)")
                     .arg(QString::fromLatin1(toString(valor.kind())), QString::fromLatin1(tipo)));
}

double numberOf(const Variant& valor, const char* tipo) {
    if (valor.kind() != Variant::Kind::Text)
        return valor.toDouble();
    bool ok = false;
    const double number = TextFormat::parseNumber(valor.toText(), &ok);
    if (!ok)
        throw conversionError(valor, tipo);
    return number;
}

double dateOf(const Variant& valor) {
    if (valor.kind() != Variant::Kind::Text)
        return valor.toDateTimeDays();
    bool ok = false;
    const double days = TextFormat::parseDateTime(valor.toText(), &ok);
    if (!ok)
        throw conversionError(valor, "Date");
    return days;
}

} // namespace

Variant TParametrosEtiqueta::valorParametro() const {
    return converter(valor, tipoDados);
}

Variant TParametrosEtiqueta::converter(const Variant& valor, TFieldType tipo) {
    if (valor.isNullOrUnassigned())
        return Variant::null();
    switch (tipo) {
    case TFieldType::ftString:
        return Variant(valor.toText());
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
        return Variant(static_cast<int>(std::llround(numberOf(valor, "Integer"))));
    case TFieldType::ftBoolean:
        return Variant(valor.toBool());
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD:
        return Variant(numberOf(valor, "Double"));
    case TFieldType::ftDate:
        return Variant::dateTime(std::floor(dateOf(valor)));
    case TFieldType::ftTime:
    case TFieldType::ftDateTime:
        return Variant::dateTime(dateOf(valor));
    case TFieldType::ftUnknown:
        break;
    }
    return valor;
}

} // namespace korvo::labels
