#pragma once

#include "labels/TEtiqueta.h"

#include <QByteArray>

namespace korvo::labels {

// A label record's label made again without printing it: the bytes its primary layout would
// send to the printer for the first label, for a preview. Nothing is written: no layout use,
// no box number.
class MontagemEtiqueta {
public:
    // Throws Error with the operator's message when the layout is missing, inactive or cannot
    // make the label, and the database's errors.
    static QByteArray montar(const TEtiqueta& etiqueta);
};

} // namespace korvo::labels
