#pragma once

#include "platform/db/Backend.h"

#include <QList>
#include <QString>

#include <functional>

namespace korvo::db {
class Connection;
}

// Which columns of a query's result are dates although the database handed them over as
// numbers. The embedded database keeps a date as a day number: a column declared DATE comes
// back as a date, the result of an expression as a plain number. The select list tells the rest
// where it can: SYSDATE, CURRENT_DATE and TO_DATE(...) are dates; so are TRUNC, ROUND,
// ADD_MONTHS, LAST_DAY, NEXT_DAY, NVL, COALESCE, GREATEST and LEAST of a date, and a date plus
// or minus something that is not a date. A column named inside such an expression is a date
// when the database declares it DATE.
class DateResults {
public:
    // Whether the column reference ("le.data_producao") names a column declared DATE.
    using ColumnProbe = std::function<bool(const QString& column)>;

    // One entry per item of the statement's select list, true for a date; empty when the
    // statement is no SELECT whose list can be read (SELECT *, WITH, a syntax it does not know).
    static QList<bool> dateItems(const QString& sql, const ColumnProbe& isDateColumn);

    // The columns of result that are dates, declared or told by their expression; a column
    // reference is asked of the database with a statement that returns no row.
    static QList<bool> find(korvo::db::Connection& connection, const QString& sql,
                            const korvo::db::StatementResult& result);
};
