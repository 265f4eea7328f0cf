#pragma once

#include "opcua/ChunkCodec.h"
#include "opcua/Deadline.h"
#include "opcua/ServiceTypes.h"
#include "opcua/TcpTransport.h"
#include "opcua/TransportLimits.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wtclient::opcua {

// A secure channel with security policy None over one TCP connection: Hello/Acknowledge, the
// OpenSecureChannel exchange, its renewal before the token's lifetime runs out, service calls
// one at a time, and CloseSecureChannel.
//
// Failures throw UaError. Anything that leaves the byte stream in doubt (the peer closed, a
// malformed chunk, an Error message, a send cut short) closes the channel for good; a time-out
// while waiting for a reply does not: a partly received chunk stays buffered and a late reply
// to an abandoned request is recognised by its request id and dropped.
class SecureChannel {
public:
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
    // Says goodbye when the channel still works and closes the socket; never throws.
    void close(std::chrono::milliseconds timeout);

    bool isOpen() const { return transport_.isOpen(); }
    std::uint32_t channelId() const { return token_.channelId; }
    std::uint32_t tokenId() const { return token_.tokenId; }
    std::uint32_t revisedLifetimeMs() const { return token_.revisedLifetimeMs; }
    const TransportLimits& serverLimits() const { return server_; }
    const TransportLimits& clientLimits() const { return ours_; }

    // OPC UA time: 100-ns ticks since 1601-01-01 UTC.
    static std::int64_t now();

private:
    void openSteps(const std::string& host, std::uint16_t port, const std::string& endpointUrl,
                   std::uint32_t requestedLifetimeMs, std::chrono::milliseconds timeout);
    [[noreturn]] void fault(std::uint32_t status, const std::string& what);
    void renewIfDue(const Deadline& deadline);
    void openToken(bool renew, const Deadline& deadline);
    void sendChunk(const std::vector<std::uint8_t>& chunk, const Deadline& deadline);
    void sendMessage(ChunkCodec::Kind kind, std::uint32_t requestId,
                     const std::vector<std::uint8_t>& body, const Deadline& deadline);
    std::vector<std::uint8_t> nextChunk(const Deadline& deadline);
    std::vector<std::uint8_t> receive(ChunkCodec::Kind kind, std::uint32_t requestId,
                                      const Deadline& deadline);
    void checkSequence(std::uint32_t sequenceNumber);
    std::uint32_t nextSequenceNumber();

    TcpTransport transport_;
    TransportLimits ours_;
    TransportLimits server_;
    std::vector<std::uint8_t> rx_;
    std::vector<std::uint8_t> readBuffer_ = std::vector<std::uint8_t>(65536);
    ChannelSecurityToken token_;
    std::uint32_t previousTokenId_ = 0;
    std::chrono::steady_clock::time_point tokenIssued_;
    std::uint32_t requestedLifetimeMs_ = 0;
    std::uint32_t sequenceNumber_ = 0;
    std::optional<std::uint32_t> lastServerSequence_;
    std::uint32_t requestId_ = 0;
    std::uint32_t requestHandle_ = 0;
};

} // namespace wtclient::opcua
