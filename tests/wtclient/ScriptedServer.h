#pragma once

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

// A hostile or broken peer on 127.0.0.1 for one connection: it answers each message the client
// sends with the next canned reply (raw bytes), then holds the connection open or closes it.
class ScriptedServer {
public:
    enum class Then { Hold, Close };

    ScriptedServer(std::vector<std::vector<std::uint8_t>> replies, Then then);
    ~ScriptedServer();
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    std::uint16_t port() const { return port_; }

private:
    void run();

    std::vector<std::vector<std::uint8_t>> replies_;
    Then then_;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    std::uint16_t port_ = 0;
    std::thread thread_;
};
