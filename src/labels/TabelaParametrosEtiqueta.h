#pragma once

#include "labels/TEtiqueta.h"
#include "labels/TParametrosEtiqueta.h"
#include "labels/TParametrosEtiquetaList.h"

#include <QStringList>

#include <optional>

namespace korvo::labels {

// The named values a label job offers to a layout's data statement, taken from the label record.
// New-format layouts receive them as list items; fixed-column layouts have them set on the
// statement directly, with a few differences (some not offered, some converted).
class TabelaParametrosEtiqueta {
public:
    enum class Destino { NovoLayout, ColunasFixas };

    // Every parameter name of the table, in table order.
    static const QStringList& nomes();
    // The entry for a parameter name (case ignored); none when the table does not offer that
    // name to this kind of layout. Values that need the database are read only when asked for.
    static std::optional<TParametrosEtiqueta> Parametro(const TEtiqueta& etiqueta,
                                                        const QString& nome, Destino destino);
    // What a new-format layout whose statement uses the names usados receives: one item per
    // name of the table it uses, in table order.
    static void PreencherLista(TParametrosEtiquetaList& lista, const TEtiqueta& etiqueta,
                               const QStringList& usados);
};

} // namespace korvo::labels
