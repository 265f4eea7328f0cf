#pragma once

#include <QStringList>

struct sqlite3;

namespace korvo::hostdb {

struct SessionState;

// The plant database's own packages, functions and procedures that the station calls, as the
// embedded database offers them: small stand-ins that keep the contract the station relies on
// (what they read, return or store), not the plant's full business rules.
//
// Each is an SQLite function named after its dotted name with "." replaced by "__"
// ("korvo.pkg_korvo.set_empresa" -> "korvo__pkg_korvo__set_empresa"). A procedure is a function
// that returns NULL; one without arguments is called with "()". Functions that touch tables run
// their own statements on the same connection, against the physical table names. A wrong number
// of arguments or a failing statement is reported as an SQLite error with an Oracle-style text.
class HostPackages {
public:
    // Dotted names as the system writes them, lower case, e.g. "korvo.pkg_korvo.set_empresa".
    static const QStringList& names();
    // Registers each under its SQLite name. session must outlive the connection; nullptr uses
    // default settings and the real clock. Throws std::runtime_error when SQLite refuses one.
    static void registerAll(sqlite3* db, SessionState* session);
};

} // namespace korvo::hostdb
