#pragma once

#include "labels/TFieldType.h"
#include "platform/Variant.h"

#include <QString>

namespace korvo::labels {

// One value offered to a layout's data statement: its parameter name, the value (Null or
// Unassigned allowed) and the type the parameter receives.
struct TParametrosEtiqueta {
    QString nome;
    Variant valor;
    TFieldType tipoDados = TFieldType::ftUnknown;

    // The value as the parameter receives it once its type is set: Null and Unassigned bind
    // SQL NULL; a text that is no number for a number type raises the platform's conversion error.
    Variant valorParametro() const;
    static Variant converter(const Variant& valor, TFieldType tipo);
};

using PParametrosEtiqueta = TParametrosEtiqueta*;

} // namespace korvo::labels
