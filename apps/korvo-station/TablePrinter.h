#pragma once

#include "platform/db/Backend.h"

#include <QTextStream>

// Prints a result as a plain text table, the way a technician reads it in a terminal.
class TablePrinter {
public:
    static void print(QTextStream& out, const korvo::db::StatementResult& result);
    static QString cellText(const korvo::Variant& value);
};
