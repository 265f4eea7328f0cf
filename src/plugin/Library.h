#pragma once

#include <QByteArray>

namespace korvo::db {
class Connection;
}

namespace korvo::plugin {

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

    enum ResultadoJanela { JanelaExibida = 0, RelogioDivergente = 2 };
    // The station window: non-modal, shown and left to free itself when closed; modal, after
    // the clock check, shown until closed and destroyed afterwards.
    static int producaoAutomatizada(bool modal);
    // The line the next station window opens on, and whether it starts at once.
    static void preselecionarEstacao(double idLinhaProducao, bool iniciar);
    // The server's clock (days) is at most three hours from the local one, to the millisecond.
    static bool relogioAceitavel(double servidor, double local);

    static QByteArray lastError;
};

} // namespace korvo::plugin
