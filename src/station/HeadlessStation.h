#pragma once

#include "platform/OperatorNotifier.h"

#include <QList>
#include <QString>

#include <mutex>

namespace korvo::db {
class Database;
}

namespace korvo::station {

class StationController;

// The station without a window, for service installs, demos and tests: it drives the station
// controller as the window would (show, choose the line, start), writes the operator's
// messages and the monitor log to standard output, and stops like "Parar" on SIGINT/SIGTERM
// or after a number of boxes. Runs on the main thread with its own event loop.
class HeadlessStation : public OperatorNotifier {
public:
    struct Options {
        double idLinhaProducao = 0;
        int pararApos = 0; // boxes; 0 = until stopped
        bool reiniciar = false;
    };
    enum Saida { Normal = 0, ErroNoCiclo = 1, LinhaIndisponivel = 3, NaoIniciado = 4 };

    HeadlessStation(db::Database& database, const Options& options);
    ~HeadlessStation() override;

    // Runs until the cycle has ended; the exit code tells how it ended.
    int run();

    void messageBox(const QString& text, const QString& caption, Icon icon) override;
    void standardMessage(const QString& text, int fontSize, bool errorSound) override;

    // Writes one line to standard output (any thread).
    void escrever(const QString& linha);

private:
    void imprimirResumo(const StationController& controller);

    db::Database& database_;
    Options options_;
    std::mutex saida_;
    QList<double> tempos_;
};

} // namespace korvo::station
