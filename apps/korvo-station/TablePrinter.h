#pragma once

#include "platform/db/Backend.h"

#include <QTextStream>

// Prints a result as a plain text table, the way a technician reads it in a terminal.
class TablePrinter {
public:
    // dateColumns: the columns that hold dates (DateResults::find), printed as Oracle's
    // DD/MM/YYYY HH24:MI:SS does; other dates keep the short form (no time at midnight).
    static void print(QTextStream& out, const korvo::db::StatementResult& result,
                      const QList<bool>& dateColumns = {});
    static QString cellText(const korvo::Variant& value, bool date = false);
};
