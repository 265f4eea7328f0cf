#pragma once

#include "platform/db/ParsedSql.h"

#include <QHash>
#include <QString>

struct sqlite3;

namespace korvo::hostdb {

// The boxes and kilograms produced for each order item (its stock entries with producao = 1),
// kept in sys__producao_do_item by triggers on the stock entries, so in the same transaction as
// every write that changes them.
//
// After each stored box the cycle asks how much its order item has produced, to close the item
// once its planned quantity is reached. Run as written, that statement counts (or sums the
// weights of) every stock entry the item has, so each box of an item took longer than the one
// before; from the summary it is one row. The counts are the statement's; the kilograms are its
// sum added up box by box, which may differ from it in the last digit of a double.
class ItemTotals {
public:
    // Creates the summary and its triggers and fills it from the rows already there.
    static void create(sqlite3* db);
    // Whether the database has the summary (a database made before it runs the statements as
    // written).
    static bool exists(sqlite3* db);

    // The statement that reads the item's totals from the summary, with the same parameters in
    // the same order; empty when sql is not one of the statements it answers (named in the
    // statement catalog).
    QString formOf(const db::ParsedSql& sql);

private:
    void findStatements();

    bool found_ = false;
    QHash<QString, QString> forms_; // by the statement's positional text
};

} // namespace korvo::hostdb
