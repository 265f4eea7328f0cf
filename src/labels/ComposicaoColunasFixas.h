#pragma once

#include "labels/TEtiqueta.h"
#include "platform/Variant.h"
#include "platform/db/Backend.h"

#include <QList>
#include <QStringList>

namespace korvo::db {
class Database;
class Query;
} // namespace korvo::db

namespace korvo::labels {

// A fixed-column layout run for one label record: its data statement with the record's values,
// the field expressions over it, and the rows that make the label. Printing and the preview
// both start here.
class ComposicaoColunasFixas {
public:
    struct Resultado {
        QStringList parametros; // the data statement's parameter names, each once
        QList<db::ColumnInfo> colunas;
        QList<QList<Variant>> linhas;
        bool textoDireto = false; // a Unicode field: the label goes as direct text
    };

    // Throws the database's errors, and DatabaseError when a field names no data column.
    static Resultado compor(db::Database& database, const TEtiqueta& etiqueta,
                            const db::Query& layout, double idLayout);
    // The statement's parameters set to the record's values, as fixed-column layouts take them.
    static void vincular(db::Query& query, const TEtiqueta& etiqueta,
                         const QStringList& parametros);
    // What the printer receives: the direct text, or the print file's lines joined.
    static QString texto(const Resultado& resultado);

private:
    static QString comandoDados(const TEtiqueta& etiqueta, const db::Query& layout);
    static QStringList expressoesCampos(db::Database& database, double idLayout,
                                        const db::Query& dados, bool& textoDireto);
};

} // namespace korvo::labels
