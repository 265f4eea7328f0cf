#include "opcua/TcpTransport.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace wtclient::opcua {

namespace {

#ifdef _WIN32
constexpr std::uintptr_t kNoSocket = INVALID_SOCKET;
int lastError() {
    return WSAGetLastError();
}
bool wouldBlock(int e) {
    return e == WSAEWOULDBLOCK || e == WSAEINPROGRESS;
}
bool interrupted(int e) {
    return e == WSAEINTR;
}
void closeSocket(std::uintptr_t s) {
    ::closesocket(s);
}
void shutdownSocket(std::uintptr_t s) {
    ::shutdown(s, SD_BOTH);
}
bool setNonBlocking(std::uintptr_t s) {
    u_long on = 1;
    return ::ioctlsocket(s, FIONBIO, &on) == 0;
}
int pollOne(pollfd* p, int timeoutMs) {
    return ::WSAPoll(p, 1, timeoutMs);
}
constexpr int kSendFlags = 0;
// Winsock must be started once per process before the first socket.
struct WinsockStartup {
    WinsockStartup() {
        WSADATA data;
        ::WSAStartup(MAKEWORD(2, 2), &data);
    }
};
#else
constexpr int kNoSocket = -1;
int lastError() {
    return errno;
}
bool wouldBlock(int e) {
    return e == EAGAIN || e == EWOULDBLOCK || e == EINPROGRESS;
}
bool interrupted(int e) {
    return e == EINTR;
}
void closeSocket(int s) {
    ::close(s);
}
void shutdownSocket(int s) {
    ::shutdown(s, SHUT_RDWR);
}
bool setNonBlocking(int s) {
    const int flags = ::fcntl(s, F_GETFL, 0);
    return flags >= 0 && ::fcntl(s, F_SETFL, flags | O_NONBLOCK) == 0;
}
int pollOne(pollfd* p, int timeoutMs) {
    return ::poll(p, 1, timeoutMs);
}
#ifdef MSG_NOSIGNAL
// A peer that closed must give an error, not a SIGPIPE that ends the host process.
constexpr int kSendFlags = MSG_NOSIGNAL;
#else
constexpr int kSendFlags = 0;
#endif
#endif

std::string errorText(int e) {
#ifdef _WIN32
    return "socket error " + std::to_string(e);
#else
    return std::strerror(e);
#endif
}

} // namespace

TcpTransport::TcpTransport() : socket_(kNoSocket) {
#ifdef _WIN32
    static WinsockStartup startup;
#endif
}

TcpTransport::~TcpTransport() {
    close();
}

bool TcpTransport::isOpen() const {
    return socket_ != kNoSocket;
}

void TcpTransport::shutdown() {
    if (socket_ != kNoSocket) {
        shutdownSocket(socket_);
    }
}

void TcpTransport::close() {
    if (socket_ != kNoSocket) {
        closeSocket(socket_);
        socket_ = kNoSocket;
    }
}

TcpTransport::Result TcpTransport::waitFor(Wait what, const Deadline& deadline) {
    for (;;) {
        pollfd p{};
        p.fd = socket_;
        p.events = what == Wait::Readable ? POLLIN : POLLOUT;
        const int ready = pollOne(&p, deadline.remainingMs());
        if (ready > 0) {
            return Result::Ok; // errors and hang-ups show up in the recv/send that follows
        }
        if (ready == 0) {
            return Result::TimedOut;
        }
        if (!interrupted(lastError())) {
            return Result::Failed;
        }
        if (deadline.expired()) {
            return Result::TimedOut;
        }
    }
}

TcpTransport::Result TcpTransport::connect(const std::string& host, std::uint16_t port,
                                           const Deadline& deadline, std::string* error) {
    close();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
    if (rc != 0 || found == nullptr) {
        *error = "cannot resolve host " + host;
        return Result::Failed;
    }
    Result result = Result::Failed;
    *error = "no address of " + host + " answered";
    for (addrinfo* a = found; a != nullptr && result != Result::Ok; a = a->ai_next) {
        socket_ = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (socket_ == kNoSocket) {
            *error = errorText(lastError());
            continue;
        }
        if (!setNonBlocking(socket_)) {
            *error = errorText(lastError());
            close();
            continue;
        }
        // Requests and replies are small and answered one by one: send each at once.
        int on = 1;
        ::setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on),
                     sizeof on);
#if defined(SO_NOSIGPIPE)
        ::setsockopt(socket_, SOL_SOCKET, SO_NOSIGPIPE, &on, sizeof on);
#endif
        if (::connect(socket_, a->ai_addr, static_cast<socklen_t>(a->ai_addrlen)) == 0) {
            result = Result::Ok;
            break;
        }
        if (!wouldBlock(lastError())) {
            *error = errorText(lastError());
            close();
            continue;
        }
        const Result waited = waitFor(Wait::Writable, deadline);
        if (waited != Result::Ok) {
            *error = waited == Result::TimedOut ? "connection timed out" : "poll failed";
            close();
            if (waited == Result::TimedOut) {
                result = Result::TimedOut;
                break;
            }
            continue;
        }
        int soError = 0;
        socklen_t length = sizeof soError;
        ::getsockopt(socket_, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&soError), &length);
        if (soError != 0) {
            *error = errorText(soError);
            close();
            continue;
        }
        result = Result::Ok;
    }
    ::freeaddrinfo(found);
    if (result == Result::Ok) {
        error->clear();
    }
    return result;
}

TcpTransport::Result TcpTransport::sendAll(const std::uint8_t* data, std::size_t size,
                                           const Deadline& deadline) {
    if (!isOpen()) {
        return Result::Closed;
    }
    std::size_t sent = 0;
    while (sent < size) {
        const auto n = ::send(socket_, reinterpret_cast<const char*>(data + sent),
                              static_cast<int>(size - sent), kSendFlags);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        const int e = lastError();
        if (n < 0 && interrupted(e)) {
            continue;
        }
        if (n < 0 && wouldBlock(e)) {
            const Result waited = waitFor(Wait::Writable, deadline);
            if (waited != Result::Ok) {
                return waited;
            }
            continue;
        }
        return Result::Closed;
    }
    return Result::Ok;
}

TcpTransport::Result TcpTransport::receiveSome(std::uint8_t* buffer, std::size_t max,
                                               std::size_t* received, const Deadline& deadline) {
    *received = 0;
    if (!isOpen()) {
        return Result::Closed;
    }
    for (;;) {
        const auto n = ::recv(socket_, reinterpret_cast<char*>(buffer), static_cast<int>(max), 0);
        if (n > 0) {
            *received = static_cast<std::size_t>(n);
            return Result::Ok;
        }
        if (n == 0) {
            return Result::Closed;
        }
        const int e = lastError();
        if (interrupted(e)) {
            continue;
        }
        if (!wouldBlock(e)) {
            return Result::Closed;
        }
        const Result waited = waitFor(Wait::Readable, deadline);
        if (waited != Result::Ok) {
            return waited;
        }
    }
}

} // namespace wtclient::opcua
