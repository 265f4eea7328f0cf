#pragma once

struct sqlite3;

namespace korvo::hostdb {

struct SessionState;

// Oracle's built-in SQL functions for the embedded database: NVL, DECODE, TO_CHAR, TO_NUMBER and
// TO_DATE with their format models, TRUNC and ROUND for numbers and dates, the character
// functions with Oracle's rules (the empty string is Null, positions count Unicode characters),
// the date functions, SYSDATE and USER. Several replace SQLite's own functions of the same name
// (UPPER, LOWER, SUBSTR, TRIM, ROUND, ...) on this connection, because SQLite's differ.
//
// Numbers that arrive as binary doubles are taken to 15 significant digits before rounding or
// formatting, so that a value written as 2.675 rounds as Oracle's decimal NUMBER does.
// Functions report Oracle's error texts ("ORA-01722: invalid number", ...) as SQLite errors.
class OracleFunctions {
public:
    // session must outlive the connection; nullptr uses default settings and the real clock.
    // Throws std::runtime_error when SQLite refuses a registration.
    static void registerAll(sqlite3* db, SessionState* session);
};

} // namespace korvo::hostdb
