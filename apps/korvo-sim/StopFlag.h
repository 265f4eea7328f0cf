#pragma once

namespace korvo::sim {

// SIGINT and SIGTERM ask a run to stop; every wait of the simulator checks this flag.
class StopFlag {
public:
    // Installs the handlers and ignores SIGPIPE (a peer that went away is seen on the socket).
    static void install();
    static bool raised();
    static void raise();
    // Sleeps in short slices; false when a stop was asked for.
    static bool sleep(int milliseconds);

    // The slice every blocking wait is cut into so that a stop is seen quickly.
    static constexpr int kSliceMs = 20;
};

} // namespace korvo::sim
