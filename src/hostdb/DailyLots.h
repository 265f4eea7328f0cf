#pragma once

#include "platform/Variant.h"
#include "platform/db/ParsedSql.h"

#include <QList>
#include <QString>

#include <optional>

struct sqlite3;

namespace korvo::hostdb {

// The separation lots that the pre-labels of each order and product joined, per day of the
// pre-labels' creation, kept in sys__lotes_do_dia by triggers on the pre-labels and the lots, so
// in the same transaction as every write that changes them.
//
// For each box the lot step asks for this order's pre-labels of the day in the newest lot
// (highest sequencia_lote) that holds any of them. Run as written, that statement reads every
// pre-label the order made that day twice, to find the newest lot and then its rows, because no
// index reaches a lot's sequence through the pre-labels: each box of a separation-lot line took
// longer than the one before. From the summary the newest lot is one index step, and its rows
// are read through the lot. Its answer is the statement's for every value; values of another
// case than the lot step's (any order, a single pre-label, a day that does not start at
// midnight) run the statement as written.
class DailyLots {
public:
    // Creates the summary and its triggers and fills it from the rows already there.
    static void create(sqlite3* db);
    // Whether the database has the summary (a database made before it runs the statement as
    // written).
    static bool exists(sqlite3* db);

    // Whether sql is the lot step's pre-label statement (named in the statement catalog).
    bool serves(const db::ParsedSql& sql);

    // The statement as the summary answers it for these values (positional, those of the
    // statement that serves() recognised); nothing when the values are not the lot step's case.
    struct Form {
        const db::ParsedSql& sql;
        QList<Variant> values;
    };
    std::optional<Form> form(const QList<Variant>& values) const;

private:
    bool findStatement();
    static Variant value(const QList<Variant>& values, qsizetype position);

    QString statementText_; // positional form, empty until found in the catalog
    db::ParsedSql form_;
    // Positions among the statement's values: of each of the form's, and of those the guard
    // reads (-1: the statement has none of that name).
    QList<qsizetype> formPositions_;
    qsizetype produto_ = -1;
    qsizetype ordem_ = -1;
    qsizetype preEtiqueta_ = -1;
    qsizetype dia_ = -1;
};

} // namespace korvo::hostdb
