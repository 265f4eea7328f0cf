#pragma once

#include "platform/Variant.h"
#include "platform/db/Backend.h"

#include <QList>
#include <QString>

namespace korvo::labels {

// Fills a label template with one result row: "<<" name ">>" takes the column's value as text,
// "<<UNICODE " name ">>" its value decoded from hexadecimal UTF-16. A placeholder is found with
// the column name's exact case and then replaced wherever it appears, case ignored; columns are
// filled one after the other on the growing text.
class ModeloZpl {
public:
    static QString Preencher(const QString& modelo, const QList<db::ColumnInfo>& colunas,
                             const QList<Variant>& linha);
};

} // namespace korvo::labels
