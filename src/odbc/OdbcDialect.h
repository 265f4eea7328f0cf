#pragma once

namespace korvo::odbc {

// The SQL the server understands: Oracle gets the system's statements unchanged; an SQLite
// data source gets them rewritten as for the embedded database.
enum class OdbcDialect { Oracle, Sqlite };

} // namespace korvo::odbc
