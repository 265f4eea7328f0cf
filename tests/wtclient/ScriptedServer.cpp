#include "ScriptedServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Waits for the socket or for the stop pipe; false when stopping.
bool waitReadable(int fd, int wake) {
    pollfd p[2] = {{fd, POLLIN, 0}, {wake, POLLIN, 0}};
    for (;;) {
        if (::poll(p, 2, -1) < 0) {
            continue;
        }
        return (p[1].revents & POLLIN) == 0;
    }
}

} // namespace

ScriptedServer::ScriptedServer(std::vector<std::vector<std::uint8_t>> replies, Then then)
    : replies_(std::move(replies)), then_(then) {
    [[maybe_unused]] const int piped = ::pipe(wake_);
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listener_, 1);
    socklen_t length = sizeof a;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &length);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { run(); });
}

ScriptedServer::~ScriptedServer() {
    const char stop = 1;
    [[maybe_unused]] const auto written = ::write(wake_[1], &stop, 1);
    thread_.join();
    ::close(listener_);
    ::close(wake_[0]);
    ::close(wake_[1]);
}

void ScriptedServer::run() {
    if (!waitReadable(listener_, wake_[0])) {
        return;
    }
    const int peer = ::accept(listener_, nullptr, nullptr);
    for (const auto& reply : replies_) {
        std::uint8_t buffer[65536];
        if (!waitReadable(peer, wake_[0]) || ::recv(peer, buffer, sizeof buffer, 0) <= 0) {
            ::close(peer);
            return;
        }
        ::send(peer, reply.data(), reply.size(), MSG_NOSIGNAL);
    }
    if (then_ == Then::Hold) {
        // Read and ignore until the test ends, so the client sees a live but useless peer.
        std::uint8_t buffer[4096];
        while (waitReadable(peer, wake_[0]) && ::recv(peer, buffer, sizeof buffer, 0) > 0) {
        }
    }
    ::close(peer);
}
