#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

// The simulated PLC: opcua-server/server.js run by node on 127.0.0.1, with node-opcua from the
// folder that scripts/ensure-opcua-server.sh fills (KORVO_OPCUA_NODE_MODULES, else
// ~/.cache/korvo/opcua-server/node_modules). One process per object; stopped on destruction.
class OpcUaTestServer {
public:
    OpcUaTestServer() = default;
    ~OpcUaTestServer();
    OpcUaTestServer(const OpcUaTestServer&) = delete;
    OpcUaTestServer& operator=(const OpcUaTestServer&) = delete;

    // Why no server can be started here (node or node-opcua missing); empty when one can.
    static std::string unavailableReason();
    // A port on 127.0.0.1 that nothing listens on right now.
    static std::uint16_t freePort();

    // Starts the server and waits until it listens. false with error set when it does not.
    bool start(const std::string& script, const std::vector<std::string>& extraArgs,
               std::string* error);
    // Starts it again on the same port, as a PLC that comes back after a crash.
    bool restart(std::string* error);
    void stop();
    // A crash (SIGKILL) and a hang (SIGSTOP, undone by resume).
    void kill();
    void freeze();
    void resume();

    std::uint16_t port() const { return port_; }
    std::string url() const { return "opc.tcp://127.0.0.1:" + std::to_string(port_); }

private:
    std::string logTail() const;
    bool launch(std::string* error);

    std::string script_;
    std::vector<std::string> extraArgs_;
    pid_t pid_ = -1;
    std::uint16_t port_ = 0;
    std::string dir_;
    bool frozen_ = false;
};
