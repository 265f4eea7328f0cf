#pragma once

#include "opcua/TransportLimits.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace wtclient::opcua {

// The framing of OPC UA TCP: Hello, Acknowledge and Error messages, and the chunks of the
// secure channel (OPN, MSG, CLO) with security policy None, where a chunk carries its body in
// clear with no signature or padding.
class ChunkCodec {
public:
    static constexpr std::size_t kHeaderSize = 8;
    // Message header, channel id, token id, sequence number, request id.
    static constexpr std::size_t kSymmetricHeaderSize = 24;
    static constexpr std::uint32_t kMinBufferSize = 8192;
    static constexpr const char* kSecurityPolicyNone =
        "http://opcfoundation.org/UA/SecurityPolicy#None";

    enum class Kind { Hello, Acknowledge, Error, ReverseHello, Open, Close, Message };

    struct Chunk {
        Kind kind = Kind::Message;
        char chunkType = 'F'; // 'F' final, 'C' intermediate, 'A' abort
        std::uint32_t channelId = 0;
        std::uint32_t tokenId = 0;     // MSG and CLO only
        std::string securityPolicyUri; // OPN only
        std::uint32_t sequenceNumber = 0;
        std::uint32_t requestId = 0;
        const std::uint8_t* body = nullptr; // Hello, Acknowledge, Error: after the 8-byte header
        std::size_t bodySize = 0;
    };

    struct ErrorMessage {
        std::uint32_t status = 0;
        std::string reason;
    };

    // The whole size of the chunk whose 8-byte header starts at header, after checking the
    // message type and that the size lies between the smallest valid chunk and maxSize.
    // Throws UaError on a header that cannot start a valid chunk.
    static std::uint32_t chunkSize(const std::uint8_t* header, std::uint32_t maxSize);
    // Splits one complete chunk (as delimited by chunkSize) into its parts; body points into
    // the given bytes. Throws UaError(BadDecodingError) on a malformed chunk.
    static Chunk parse(const std::uint8_t* data, std::size_t size);

    static std::vector<std::uint8_t> hello(const TransportLimits& ours,
                                           const std::string& endpointUrl);
    // The server's limits, checked against ours; throws UaError when they cannot work.
    static TransportLimits acknowledge(const Chunk& chunk, const TransportLimits& ours);
    static ErrorMessage error(const std::uint8_t* body, std::size_t size);

    static std::vector<std::uint8_t> openChunk(std::uint32_t channelId,
                                               std::uint32_t sequenceNumber,
                                               std::uint32_t requestId,
                                               const std::vector<std::uint8_t>& body);
    // One MSG or CLO chunk.
    static std::vector<std::uint8_t> symmetricChunk(Kind kind, char chunkType,
                                                    std::uint32_t channelId, std::uint32_t tokenId,
                                                    std::uint32_t sequenceNumber,
                                                    std::uint32_t requestId,
                                                    const std::uint8_t* body, std::size_t size);
};

} // namespace wtclient::opcua
