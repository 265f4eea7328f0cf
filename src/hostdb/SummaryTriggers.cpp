/*
 * Builds and creates the four AFTER triggers that maintain a summary table, and checks whether a
 * table exists. The caller's functions supply each condition and body as SQL for the row "new" or
 * "old". An update is treated as taking the old row out and putting the new one in.
 */
#include "hostdb/SummaryTriggers.h"

#include "hostdb/SqliteStatement.h"

namespace korvo::hostdb {

void SummaryTriggers::create(sqlite3* db, const QString& name, const QString& source,
                             const QString& columns, RowSql counted, RowSql countIn,
                             RowSql countOut) {
    const QString changes = QStringLiteral("UPDATE OF ") + columns;
    // An update that keeps a row in reach fires both uo and un, so a count goes down 1 and up 1;
    // one that leaves the reach fires uo only. Each body needs its own closing semicolon.
    const struct {
        const char* suffix;
        QString event;
        QString when;
        QString body;
    } triggers[] = {
        {"i", QStringLiteral("INSERT"), counted("new"), countIn("new")},
        {"d", QStringLiteral("DELETE"), counted("old"), countOut("old")},
        {"uo", changes, counted("old"), countOut("old")},
        {"un", changes, counted("new"), countIn("new")},
    };
    // One arg call fills all the places in a single pass, so a "%1" inside a condition or body is
    // left as it is.
    for (const auto& t : triggers)
        SqliteStatement::exec(
            db, QStringLiteral("CREATE TRIGGER %1_%2 AFTER %3 ON %4 WHEN %5 "
                               "BEGIN %6 END")
                    .arg(name, QLatin1String(t.suffix), t.event, source, t.when, t.body));
}

bool SummaryTriggers::exists(sqlite3* db, const char* table) {
    SqliteStatement st(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?");
    st.bindText(1, QString::fromLatin1(table));
    st.stepRow();
    return st.columnInt(0) == 1;
}

} // namespace korvo::hostdb
