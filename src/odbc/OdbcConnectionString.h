#pragma once

#include <QString>

namespace korvo::odbc {

// An ODBC connection string ("DSN=plant;UID=korvo;PWD=..."), and where its password may come
// from without ever showing on a command line: the data source itself, an environment variable
// or a file that only its owner can read.
class OdbcConnectionString {
public:
    // The string with every PWD value replaced by "****", for logs and messages.
    static QString masked(const QString& connectionString);
    // The text with the connection string's password removed wherever it appears (a driver may
    // echo it in a diagnostic).
    static QString withoutPassword(const QString& text, const QString& connectionString);

    // The value of a key (case-insensitive), braces removed; empty when absent.
    static QString value(const QString& connectionString, const QString& key);
    // Sets a key, replacing an earlier value; braces the value when it needs them.
    static QString with(const QString& connectionString, const QString& key, const QString& value);

    // The connection string with its password where the station takes it from: the string's
    // own PWD, else the environment variable KORVO_ODBC_PASSWORD, else the first line of the
    // file named by KORVO_ODBC_PASSWORD_FILE (owner-only), else none (the data source's own
    // Password setting applies). Throws Error for a password file it must refuse.
    static QString withStationPassword(const QString& connectionString);

    // The password in the environment variable name; empty when it is not set.
    static QString passwordFromEnvironment(const char* name);
    // The first line of the file. Throws Error when it cannot be read or when its permissions
    // let anyone but its owner read or write it.
    static QString passwordFromFile(const QString& path);
};

} // namespace korvo::odbc
