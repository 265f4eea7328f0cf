#pragma once

#include "platform/db/Connection.h"

#include <QLibrary>
#include <QStringList>

// What the enterprise system's desktop application does around the station library: it hands
// over its connection parameters in the session table, loads the library from its own folder
// and calls the exports in their fixed order.
class HostSession {
public:
    struct Options {
        QString serverName; // what the connection points at (no secret)
        QString userName;
        int language = 1;
        int defaultCompany = 1;
    };

    explicit HostSession(korvo::db::Connection& connection);
    ~HostSession();

    // Writes the '*BDE*' rows of the session table, ordered by n_value.
    void writeSessionParameters(const Options& options);
    // Loads the library and calls DBSync. Throws korvo::Error with the library's message.
    void start();
    // The library's statement listing (loads the library when needed).
    QString statementCatalog();
    // Runs the station of a line without a window (after start); returns its exit code.
    int runHeadless(double idLinhaProducao, int stopAfter, bool restart);
    // The line the station window opens on and whether it starts at once (before runWindow).
    void presetStation(double idLinhaProducao, bool start);
    // Opens the station window (after start). Modal: returns once it is closed. Non-modal: the
    // call returns at once and the library's event loop runs here until the window is closed.
    // Returns the export's result (0 shown; 2 the clock warning instead of the window).
    int runWindow(bool modal);

    // Calls LibExit and unloads the library.
    void finish();

    static QString libraryPath();

private:
    static constexpr int kHeadlessFailure = 5;
    static constexpr int kWindowFailure = 1;
    void load();

    korvo::db::Connection& connection_;
    QLibrary library_;
    bool started_ = false;
};
