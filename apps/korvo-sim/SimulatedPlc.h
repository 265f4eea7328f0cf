#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace korvo::sim {

// The simulated PLC: the node-opcua server script run by node on 127.0.0.1, with node-opcua
// from the folder scripts/ensure-opcua-server.sh fills (KORVO_OPCUA_NODE_MODULES, else
// ~/.cache/korvo/opcua-server/node_modules). Stopped with this object, and by the system should
// the simulator die first.
class SimulatedPlc {
public:
    SimulatedPlc();
    ~SimulatedPlc();
    SimulatedPlc(const SimulatedPlc&) = delete;
    SimulatedPlc& operator=(const SimulatedPlc&) = delete;

    // The server script of the source tree.
    static QString defaultScript();
    // Prints "PLC <url>" and writes the URL to the ready file (when one is given).
    static void announce(const QString& url, const QString& readyFile);

    // Starts the script (an empty one = the default) on port (0 = a free one) and waits until
    // it listens. False when a stop was asked for meanwhile; throws korvo::Error when node,
    // node-opcua or the script is missing or the server does not start.
    bool start(const QString& script, int port);
    // Keeps the PLC running until a stop is asked for; throws korvo::Error when it ends first.
    void runUntilStopped();
    // SIGTERM, then SIGKILL when it has not ended after a few seconds.
    void stop();

    QString url() const;

private:
    static constexpr int kStartTimeoutMs = 120000;
    static constexpr int kTermGraceMs = 3000;
    static constexpr int kPollMs = 50;
    static constexpr int kPortAttempts = 3;

    enum class Outcome { Listening, PortTaken, Stopped };

    Outcome launch(const QString& node, const QString& script, int port);
    Outcome awaitListening();
    QString logPath() const;
    QString log() const;
    QString logTail() const;

    QTemporaryDir dir_;
    QProcess process_;
    int port_ = 0;
};

} // namespace korvo::sim
