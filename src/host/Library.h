#pragma once

#include <QByteArray>

namespace korvo::db {
class Connection;
}

namespace korvo::host {

// What the library does at load, at each entry point and at unload.
class Library {
public:
    // Load step: the application object when the process has none, the error dialog, the data
    // module, the short date format.
    static void load();
    static void unload();
    static void dbSync(db::Connection* hostConnection);
    static void libExit();
    // Runs the headless station; returns its exit code.
    static int headless(double idLinhaProducao, int stopAfter, bool restart);

    static QByteArray lastError;
};

} // namespace korvo::host
