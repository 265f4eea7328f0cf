#pragma once

#include "hostdb/OracleRewriter.h"

struct sqlite3;

namespace korvo::hostdb {

class Sequences;
struct SessionState;

// What an SQLite connection needs, besides the file, to run the system's Oracle SQL: the
// Oracle functions, the host's packages, NEXTVAL, the implicit conversions and the
// connection-private objects. The embedded database and the SQLite extension loaded through
// ODBC prepare their connections here, so both offer the same functions.
class SqliteSession {
public:
    // session and sequences must outlive the connection. Throws DatabaseError or
    // std::runtime_error when SQLite refuses a step.
    static void prepare(sqlite3* db, SessionState* session, Sequences* sequences);
    // Before the process's first connection: SQLite's own count of the memory it holds takes a
    // process-wide lock around every allocation, and nothing here reads that count.
    static void configureLibrary();

    // How the rewriter treats a column declared with this SQL type.
    static OracleRewriter::ColumnType columnType(const QString& declared);
    // The n of a text type declared "VARCHAR2(n)", "CHAR(n)", ...; 0 for any other type.
    static int declaredLength(const QString& declared);
    // Adds one column of the schema; tables outside the plant's schemas are skipped.
    static void addColumn(OracleRewriter::ColumnTypes& types, const QString& table,
                          const QString& column, const QString& declared);

private:
    static void registerImplicitConversions(sqlite3* db, SessionState* session);
    static void createSessionObjects(sqlite3* db);
};

} // namespace korvo::hostdb
