/*
 * Turns SIGINT and SIGTERM into one process-wide flag that the waits poll, so a stop is noticed
 * between slices instead of interrupting work.
 */
#include "StopFlag.h"

#include <QElapsedTimer>
#include <QThread>

#include <csignal>

namespace korvo::sim {

namespace {

// A handler may interrupt code anywhere, so it only stores to this type, which C++ allows there.
volatile std::sig_atomic_t stopRequested = 0;

extern "C" void onStopSignal(int) {
    stopRequested = 1;
}

} // namespace

void StopFlag::install() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

bool StopFlag::raised() {
    return stopRequested != 0;
}

void StopFlag::raise() {
    stopRequested = 1;
}

bool StopFlag::sleep(int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (!raised()) {
        // Taken afresh from the clock each round, so slices that oversleep do not add up.
        const qint64 left = milliseconds - clock.elapsed();
        if (left <= 0)
            return true;
        QThread::msleep(static_cast<unsigned long>(qMin<qint64>(left, kSliceMs)));
    }
    return false;
}

} // namespace korvo::sim
