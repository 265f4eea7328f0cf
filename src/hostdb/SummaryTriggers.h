#pragma once

#include <QString>

struct sqlite3;

namespace korvo::hostdb {

// The triggers that keep a summary table in step with the table it summarises, in the same
// transaction as each write: a row is counted in when it is inserted or changed into the
// summary's reach, and out when it is deleted or changed out of it.
class SummaryTriggers {
public:
    // The SQL of a trigger's condition or body for the trigger's row ("new" or "old").
    using RowSql = QString (*)(const char* row);

    // Triggers named name_i, name_d, name_uo and name_un on source; counted tells whether a
    // row is in the summary's reach, columns are those whose change may move it.
    static void create(sqlite3* db, const QString& name, const QString& source,
                       const QString& columns, RowSql counted, RowSql countIn, RowSql countOut);
    // Whether the database has the table (a database made before a summary lacks it).
    static bool exists(sqlite3* db, const char* table);
};

} // namespace korvo::hostdb
