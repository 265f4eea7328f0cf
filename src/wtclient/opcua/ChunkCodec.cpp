#include "opcua/ChunkCodec.h"

#include "opcua/BinaryReader.h"
#include "opcua/BinaryWriter.h"
#include "opcua/StatusCodes.h"
#include "opcua/UaError.h"

#include <cstring>

namespace wtclient::opcua {

namespace {

struct TypeName {
    const char* name;
    ChunkCodec::Kind kind;
};

constexpr TypeName kTypes[] = {
    {"HEL", ChunkCodec::Kind::Hello},   {"ACK", ChunkCodec::Kind::Acknowledge},
    {"ERR", ChunkCodec::Kind::Error},   {"RHE", ChunkCodec::Kind::ReverseHello},
    {"OPN", ChunkCodec::Kind::Open},    {"CLO", ChunkCodec::Kind::Close},
    {"MSG", ChunkCodec::Kind::Message},
};

bool kindOf(const std::uint8_t* header, ChunkCodec::Kind* kind) {
    for (const TypeName& t : kTypes) {
        if (std::memcmp(header, t.name, 3) == 0) {
            *kind = t.kind;
            return true;
        }
    }
    return false;
}

const char* nameOf(ChunkCodec::Kind kind) {
    for (const TypeName& t : kTypes) {
        if (t.kind == kind) {
            return t.name;
        }
    }
    return "???";
}

bool isSecure(ChunkCodec::Kind kind) {
    return kind == ChunkCodec::Kind::Open || kind == ChunkCodec::Kind::Close ||
           kind == ChunkCodec::Kind::Message;
}

[[noreturn]] void fail(std::uint32_t status, const std::string& what) {
    throw UaError(status, what);
}

void header(BinaryWriter& w, const char* type, char chunkType) {
    w.raw(type, 3);
    w.byte(static_cast<std::uint8_t>(chunkType));
    w.uint32(0); // size, patched when the chunk is complete
}

std::vector<std::uint8_t> finish(BinaryWriter& w) {
    w.patchUint32(4, static_cast<std::uint32_t>(w.size()));
    return w.take();
}

} // namespace

std::uint32_t ChunkCodec::chunkSize(const std::uint8_t* header, std::uint32_t maxSize) {
    Kind kind;
    if (!kindOf(header, &kind)) {
        fail(StatusCodes::BadTcpMessageTypeInvalid, "unknown message type");
    }
    const char chunkType = static_cast<char>(header[3]);
    if (chunkType != 'F' && !(isSecure(kind) && (chunkType == 'C' || chunkType == 'A'))) {
        fail(StatusCodes::BadTcpMessageTypeInvalid, "invalid chunk type");
    }
    const std::uint32_t size =
        static_cast<std::uint32_t>(header[4]) | static_cast<std::uint32_t>(header[5]) << 8 |
        static_cast<std::uint32_t>(header[6]) << 16 | static_cast<std::uint32_t>(header[7]) << 24;
    const std::size_t smallest =
        kind == Kind::Message || kind == Kind::Close
            ? kSymmetricHeaderSize
            : (kind == Kind::Open ? kHeaderSize + 4 + 12 + 8 : kHeaderSize);
    if (size < smallest) {
        fail(StatusCodes::BadTcpMessageTypeInvalid, "chunk smaller than its header");
    }
    if (size > maxSize) {
        fail(StatusCodes::BadTcpMessageTooLarge,
             "chunk of " + std::to_string(size) + " bytes exceeds " + std::to_string(maxSize));
    }
    return size;
}

ChunkCodec::Chunk ChunkCodec::parse(const std::uint8_t* data, std::size_t size) {
    BinaryReader r(data, size);
    if (size < kHeaderSize) {
        fail(StatusCodes::BadDecodingError, "truncated chunk header");
    }
    Chunk c;
    if (!kindOf(data, &c.kind)) {
        fail(StatusCodes::BadTcpMessageTypeInvalid, "unknown message type");
    }
    r.skip(3);
    c.chunkType = static_cast<char>(r.byte());
    if (r.uint32() != size) {
        fail(StatusCodes::BadDecodingError, "chunk size mismatch");
    }
    if (isSecure(c.kind)) {
        c.channelId = r.uint32();
        if (c.kind == Kind::Open) {
            c.securityPolicyUri = r.string();
            r.string(); // sender certificate
            r.string(); // receiver certificate thumbprint
        } else {
            c.tokenId = r.uint32();
        }
        c.sequenceNumber = r.uint32();
        c.requestId = r.uint32();
    }
    c.body = r.current();
    c.bodySize = r.remaining();
    return c;
}

std::vector<std::uint8_t> ChunkCodec::hello(const TransportLimits& ours,
                                            const std::string& endpointUrl) {
    BinaryWriter w;
    header(w, "HEL", 'F');
    w.uint32(0); // protocol version
    w.uint32(ours.receiveBufferSize);
    w.uint32(ours.sendBufferSize);
    w.uint32(ours.maxMessageSize);
    w.uint32(ours.maxChunkCount);
    w.string(endpointUrl);
    return finish(w);
}

TransportLimits ChunkCodec::acknowledge(const Chunk& chunk, const TransportLimits& ours) {
    if (chunk.kind != Kind::Acknowledge) {
        fail(StatusCodes::BadTcpMessageTypeInvalid,
             std::string("expected ACK, got ") + nameOf(chunk.kind));
    }
    BinaryReader r(chunk.body, chunk.bodySize);
    r.uint32(); // protocol version
    TransportLimits server;
    server.receiveBufferSize = r.uint32();
    server.sendBufferSize = r.uint32();
    server.maxMessageSize = r.uint32();
    server.maxChunkCount = r.uint32();
    if (server.receiveBufferSize < kMinBufferSize || server.sendBufferSize < kMinBufferSize) {
        fail(StatusCodes::BadTcpInternalError, "server buffers below the protocol's minimum");
    }
    if (server.sendBufferSize > ours.receiveBufferSize) {
        fail(StatusCodes::BadTcpMessageTooLarge, "server chunks larger than our buffer");
    }
    // Our chunks must fit the smaller of our send buffer and the server's receive buffer.
    if (server.receiveBufferSize > ours.sendBufferSize) {
        server.receiveBufferSize = ours.sendBufferSize;
    }
    return server;
}

ChunkCodec::ErrorMessage ChunkCodec::error(const std::uint8_t* body, std::size_t size) {
    BinaryReader r(body, size);
    ErrorMessage e;
    e.status = r.statusCode();
    std::string reason = r.string();
    // Only for the log: keep it short.
    if (reason.size() > 256) {
        reason.resize(256);
    }
    e.reason = std::move(reason);
    return e;
}

std::vector<std::uint8_t> ChunkCodec::openChunk(std::uint32_t channelId,
                                                std::uint32_t sequenceNumber,
                                                std::uint32_t requestId,
                                                const std::vector<std::uint8_t>& body) {
    BinaryWriter w;
    header(w, "OPN", 'F');
    w.uint32(channelId);
    w.string(kSecurityPolicyNone);
    w.nullString(); // sender certificate
    w.nullString(); // receiver certificate thumbprint
    w.uint32(sequenceNumber);
    w.uint32(requestId);
    w.raw(body.data(), body.size());
    return finish(w);
}

std::vector<std::uint8_t> ChunkCodec::symmetricChunk(Kind kind, char chunkType,
                                                     std::uint32_t channelId, std::uint32_t tokenId,
                                                     std::uint32_t sequenceNumber,
                                                     std::uint32_t requestId,
                                                     const std::uint8_t* body, std::size_t size) {
    BinaryWriter w;
    header(w, kind == Kind::Close ? "CLO" : "MSG", chunkType);
    w.uint32(channelId);
    w.uint32(tokenId);
    w.uint32(sequenceNumber);
    w.uint32(requestId);
    w.raw(body, size);
    return finish(w);
}

} // namespace wtclient::opcua
