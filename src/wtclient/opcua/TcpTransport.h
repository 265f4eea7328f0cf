#pragma once

#include "opcua/Deadline.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace wtclient::opcua {

// A TCP connection on a plain socket in non-blocking mode, every wait bounded by a deadline.
// It needs no event loop. One thread may send while another receives; shutdown() may come from
// any thread and wakes both at once; connect() and close() need every other user gone.
class TcpTransport {
public:
    enum class Result { Ok, TimedOut, Closed, Failed };

    TcpTransport();
    ~TcpTransport();
    TcpTransport(const TcpTransport&) = delete;
    TcpTransport& operator=(const TcpTransport&) = delete;

    // Resolves host and connects to the first address that answers. On failure error tells why.
    Result connect(const std::string& host, std::uint16_t port, const Deadline& deadline,
                   std::string* error);
    Result sendAll(const std::uint8_t* data, std::size_t size, const Deadline& deadline);
    // Waits until some bytes arrive (at most max), the peer closes, or the deadline passes.
    Result receiveSome(std::uint8_t* buffer, std::size_t max, std::size_t* received,
                       const Deadline& deadline);
    // Ends both directions without releasing the socket: a blocked receive or send returns.
    void shutdown();
    void close();
    bool isOpen() const;

private:
    enum class Wait { Readable, Writable };
    Result waitFor(Wait what, const Deadline& deadline);

#ifdef _WIN32
    using Socket = std::uintptr_t;
#else
    using Socket = int;
#endif
    Socket socket_;
};

} // namespace wtclient::opcua
