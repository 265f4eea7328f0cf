#pragma once

#include "opcua/ChunkCodec.h"
#include "opcua/Deadline.h"
#include "opcua/MessageAssembler.h"
#include "opcua/ServiceTypes.h"
#include "opcua/TcpTransport.h"
#include "opcua/TransportLimits.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace wtclient::opcua {

// A secure channel with security policy None over one TCP connection: Hello/Acknowledge, the
// OpenSecureChannel exchange, its renewal before the token's lifetime runs out, service calls,
// and CloseSecureChannel.
//
// Once open, one reader thread of the channel reads the socket and hands each reply to the
// request it answers (by request id), so several threads may have requests in flight at once and
// none of them reads the socket itself; a reply nobody waits for any more is dropped.
//
// Failures throw UaError. Whatever leaves the channel in doubt fails it for good: the peer
// closed, a malformed chunk, an Error message, a send cut short, a reply that did not come in
// time, or fail() from outside. A failed channel wakes every call waiting on it at once and
// refuses every later one; only close() remains.
class SecureChannel {
public:
    // Runs on the reader thread with the reply's body (status Good) or the status of a reply
    // that the server abandoned or that broke our limits. Not run when the channel fails first.
    using ReplyHandler = std::function<void(std::uint32_t status, std::vector<std::uint8_t> body)>;

    SecureChannel() = default;
    ~SecureChannel();
    SecureChannel(const SecureChannel&) = delete;
    SecureChannel& operator=(const SecureChannel&) = delete;

    void open(const std::string& host, std::uint16_t port, const std::string& endpointUrl,
              std::uint32_t requestedLifetimeMs, std::chrono::milliseconds timeout);
    // Sends one encoded request (starting with its encoding id) and returns the body of its
    // response (starting with the response's encoding id).
    std::vector<std::uint8_t> call(const std::vector<std::uint8_t>& request,
                                   std::chrono::milliseconds timeout);
    // Sends one request and returns at once; handler gets the reply. timeout bounds the send.
    void post(const std::vector<std::uint8_t>& request, std::chrono::milliseconds timeout,
              ReplyHandler handler);
    // Fails the channel with status (the first failure is the one kept), ends the stream and
    // wakes every wait. Safe from any thread; never waits for the server.
    void fail(std::uint32_t status, const std::string& why);
    // Called (from the thread that failed the channel) once the channel has failed.
    void setFailureListener(std::function<void()> listener);
    // Says goodbye when the channel still works and releases the socket; never throws.
    void close(std::chrono::milliseconds timeout);

    bool isOpen() const { return open_ && failure_ == 0; }
    // Good while the channel works, else the status that failed it, and why.
    std::uint32_t failure() const { return failure_; }
    std::string failureText() const;
    std::uint32_t channelId() const;
    std::uint32_t tokenId() const;
    std::uint32_t revisedLifetimeMs() const;
    const TransportLimits& serverLimits() const { return server_; }
    const TransportLimits& clientLimits() const { return ours_; }

    // OPC UA time: 100-ns ticks since 1601-01-01 UTC.
    static std::int64_t now();

private:
    struct Pending {
        explicit Pending(ChunkCodec::Kind k, const TransportLimits& limits)
            : kind(k), assembler(limits.maxMessageSize, limits.maxChunkCount) {}
        ChunkCodec::Kind kind;
        MessageAssembler assembler; // the reader's alone
        ReplyHandler handler;       // empty for call(), which waits for done
        bool done = false;
        std::uint32_t status = 0;
        std::vector<std::uint8_t> body;
    };

    void openSteps(const std::string& host, std::uint16_t port, const std::string& endpointUrl,
                   std::uint32_t requestedLifetimeMs, std::chrono::milliseconds timeout);
    [[noreturn]] void fault(std::uint32_t status, const std::string& what);
    std::vector<std::uint8_t> openRequest(bool renew, const Deadline& deadline);
    void installToken(const std::vector<std::uint8_t>& reply, bool renew);
    void renewIfDue(const Deadline& deadline);
    void openToken(const Deadline& deadline);
    void sendChunk(const std::vector<std::uint8_t>& chunk, const Deadline& deadline);
    void sendMessage(ChunkCodec::Kind kind, std::uint32_t requestId,
                     const std::vector<std::uint8_t>& body, const Deadline& deadline);
    void sendOpen(std::uint32_t requestId, const std::vector<std::uint8_t>& body,
                  const Deadline& deadline);
    std::uint32_t expect(std::shared_ptr<Pending> pending);
    void forget(std::uint32_t requestId);
    std::vector<std::uint8_t> nextChunk(const Deadline& deadline);
    ChunkCodec::Chunk checkedChunk(const std::vector<std::uint8_t>& bytes);
    std::vector<std::uint8_t> receive(ChunkCodec::Kind kind, std::uint32_t requestId,
                                      const Deadline& deadline);
    void readLoop();
    void deliver(const ChunkCodec::Chunk& chunk);
    void complete(std::uint32_t requestId, std::uint32_t status, std::vector<std::uint8_t> body);
    void checkSequence(std::uint32_t sequenceNumber);
    std::uint32_t nextSequenceNumber();

    TcpTransport transport_;
    TransportLimits ours_;
    TransportLimits server_;
    std::vector<std::uint8_t> rx_; // the reader's alone once open
    std::vector<std::uint8_t> readBuffer_ = std::vector<std::uint8_t>(65536);
    std::optional<std::uint32_t> lastServerSequence_;
    std::thread reader_;

    // Lock order: sendMutex_, then mutex_; tokenMutex_ is taken alone.
    std::mutex sendMutex_; // one message's chunks leave together, in sequence order
    std::uint32_t sequenceNumber_ = 0;

    mutable std::mutex mutex_; // pending replies, failure text, the socket's release
    std::condition_variable replied_;
    std::map<std::uint32_t, std::shared_ptr<Pending>> pending_;
    std::string failureText_;
    std::function<void()> failureListener_;

    mutable std::mutex tokenMutex_;
    ChannelSecurityToken token_;
    std::uint32_t previousTokenId_ = 0;
    std::chrono::steady_clock::time_point tokenIssued_;
    bool renewing_ = false;
    std::uint32_t requestedLifetimeMs_ = 0;

    std::atomic<bool> open_{false};
    std::atomic<std::uint32_t> failure_{0};
    std::atomic<std::uint32_t> requestId_{0};
    std::atomic<std::uint32_t> requestHandle_{0};
};

} // namespace wtclient::opcua
