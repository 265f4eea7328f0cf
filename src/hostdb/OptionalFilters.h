#pragma once

#include "platform/Variant.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace korvo::hostdb {

// The optional filters of a statement, written "(:x = 0 OR column = :x)" (or with '0'): the
// value 0 means "any". SQLite plans a statement once, before it sees the values, so such a
// filter never uses an index on its column, and a statement filtered by order or product reads
// every row the other filters leave. For values that do filter, the statement is run as
// "(:x <> 0 AND column = :x)", which means the same for them and lets SQLite use the column's
// index; the markers stay where they were, so the values bind as before.
class OptionalFilters {
public:
    // The filters of a statement in positional form; names gives each marker's name.
    static OptionalFilters find(const QString& positionalSql, const QStringList& names);

    bool isEmpty() const { return filters_.isEmpty(); }
    // Which filters filter for these values (positional, one per marker): one bit per filter.
    quint64 mask(const QList<Variant>& values) const;
    // The statement to run for the filters of a mask, and for these values.
    QString variant(quint64 mask);
    QString variant(const QList<Variant>& values) { return variant(mask(values)); }

private:
    struct Filter {
        int marker = 0;            // the marker compared with the constant
        bool textConstant = false; // '0' instead of 0
        qsizetype equals = 0;      // token of its "="
        qsizetype disjunction = 0; // token of its "OR"
    };
    static bool isAny(const Variant& value, bool textConstant);

    QList<QString> tokens_;
    QList<Filter> filters_;
    QHash<quint64, QString> variants_;
};

} // namespace korvo::hostdb
