// Framing: the Hello we send, what we accept as a chunk header, the limits we hold the server
// to, and the joining of chunks into one message.
#include "opcua/ChunkCodec.h"
#include "opcua/BinaryReader.h"
#include "opcua/MessageAssembler.h"
#include "opcua/StatusCodes.h"
#include "opcua/UaError.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

using namespace wtclient::opcua;
using Bytes = std::vector<std::uint8_t>;

std::uint32_t statusOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const UaError& e) {
        return e.status();
    }
    return StatusCodes::Good;
}

Bytes header(const char* type, std::uint32_t size) {
    Bytes b(type, type + 4);
    for (int i = 0; i < 4; ++i) {
        b.push_back(static_cast<std::uint8_t>(size >> (8 * i)));
    }
    return b;
}

TEST(ChunkCodec, HelloCarriesOurLimitsAndTheUrl) {
    const TransportLimits ours;
    const Bytes hello = ChunkCodec::hello(ours, "opc.tcp://127.0.0.1:4840");
    ASSERT_EQ(hello.size(), 8u + 20u + 4u + 24u);
    EXPECT_EQ(std::memcmp(hello.data(), "HELF", 4), 0);
    BinaryReader r(hello);
    r.skip(4);
    EXPECT_EQ(r.uint32(), hello.size());
    EXPECT_EQ(r.uint32(), 0u); // protocol version
    EXPECT_EQ(r.uint32(), ours.receiveBufferSize);
    EXPECT_EQ(r.uint32(), ours.sendBufferSize);
    EXPECT_EQ(r.uint32(), ours.maxMessageSize);
    EXPECT_EQ(r.uint32(), ours.maxChunkCount);
    EXPECT_EQ(r.string(), "opc.tcp://127.0.0.1:4840");
}

TEST(ChunkCodec, HeaderChecks) {
    struct Case {
        Bytes header;
        std::uint32_t status; // Good: accepted
    };
    const Case cases[] = {
        {header("ACKF", 28), StatusCodes::Good},
        {header("MSGF", 24), StatusCodes::Good},
        {header("MSGC", 65536), StatusCodes::Good},
        {header("MSGA", 32), StatusCodes::Good},
        {header("MSGF", 23), StatusCodes::BadTcpMessageTypeInvalid},
        {header("MSGF", 65537), StatusCodes::BadTcpMessageTooLarge},
        {header("MSGF", 0xFFFFFFFF), StatusCodes::BadTcpMessageTooLarge},
        {header("OPNF", 31), StatusCodes::BadTcpMessageTypeInvalid},
        {header("ACKC", 28), StatusCodes::BadTcpMessageTypeInvalid},
        {header("MSGX", 32), StatusCodes::BadTcpMessageTypeInvalid},
        {header("GET ", 32), StatusCodes::BadTcpMessageTypeInvalid},
        {header("ERRF", 7), StatusCodes::BadTcpMessageTypeInvalid},
    };
    for (const Case& k : cases) {
        const std::string name(k.header.begin(), k.header.begin() + 4);
        EXPECT_EQ(statusOf([&] { ChunkCodec::chunkSize(k.header.data(), 65536); }), k.status)
            << name;
    }
}

TEST(ChunkCodec, SymmetricChunkLayout) {
    const std::uint8_t body[] = {0xAA, 0xBB};
    const Bytes chunk =
        ChunkCodec::symmetricChunk(ChunkCodec::Kind::Message, 'C', 7, 8, 9, 10, body, 2);
    const ChunkCodec::Chunk c = ChunkCodec::parse(chunk.data(), chunk.size());
    EXPECT_EQ(c.kind, ChunkCodec::Kind::Message);
    EXPECT_EQ(c.chunkType, 'C');
    EXPECT_EQ(c.channelId, 7u);
    EXPECT_EQ(c.tokenId, 8u);
    EXPECT_EQ(c.sequenceNumber, 9u);
    EXPECT_EQ(c.requestId, 10u);
    ASSERT_EQ(c.bodySize, 2u);
    EXPECT_EQ(c.body[1], 0xBB);

    Bytes lying = chunk;
    lying[4] = static_cast<std::uint8_t>(lying[4] + 1); // size field no longer the chunk's
    EXPECT_EQ(statusOf([&] { ChunkCodec::parse(lying.data(), lying.size()); }),
              StatusCodes::BadDecodingError);
}

TEST(ChunkCodec, AcknowledgeIsHeldToOurLimits) {
    struct Case {
        std::uint32_t receive, send, maxMessage, maxChunks;
        std::uint32_t status;
        std::uint32_t usedChunkSize; // the size our chunks will have
    };
    const Case cases[] = {
        {65536, 65536, 0, 0, StatusCodes::Good, 65536},
        {1 << 20, 8192, 0, 0, StatusCodes::Good, 65536},
        {8192, 8192, 100000, 4, StatusCodes::Good, 8192},
        {8191, 65536, 0, 0, StatusCodes::BadTcpInternalError, 0},
        {65536, 4096, 0, 0, StatusCodes::BadTcpInternalError, 0},
        {65536, 65537, 0, 0, StatusCodes::BadTcpMessageTooLarge, 0},
    };
    const TransportLimits ours;
    for (const Case& k : cases) {
        Bytes ack = header("ACKF", 28);
        for (std::uint32_t v : {0u, k.receive, k.send, k.maxMessage, k.maxChunks}) {
            for (int i = 0; i < 4; ++i) {
                ack.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
            }
        }
        const ChunkCodec::Chunk c = ChunkCodec::parse(ack.data(), ack.size());
        TransportLimits server;
        EXPECT_EQ(statusOf([&] { server = ChunkCodec::acknowledge(c, ours); }), k.status)
            << k.receive << "/" << k.send;
        if (k.status == StatusCodes::Good) {
            EXPECT_EQ(server.receiveBufferSize, k.usedChunkSize);
            EXPECT_EQ(server.maxChunkCount, k.maxChunks);
        }
    }
}

TEST(MessageAssembler, JoinsChunksWithinLimits) {
    const std::uint8_t part[] = {1, 2, 3};
    MessageAssembler joined(100, 3);
    EXPECT_EQ(joined.add('C', part, 3), MessageAssembler::Step::Incomplete);
    EXPECT_EQ(joined.add('C', part, 3), MessageAssembler::Step::Incomplete);
    EXPECT_EQ(joined.add('F', part, 3), MessageAssembler::Step::Complete);
    EXPECT_EQ(joined.take().size(), 9u);

    MessageAssembler fewChunks(100, 2);
    fewChunks.add('C', part, 3);
    fewChunks.add('C', part, 3);
    EXPECT_EQ(statusOf([&] { fewChunks.add('F', part, 3); }), StatusCodes::BadResponseTooLarge);

    MessageAssembler fewBytes(5, 0);
    fewBytes.add('C', part, 3);
    EXPECT_EQ(statusOf([&] { fewBytes.add('F', part, 3); }), StatusCodes::BadResponseTooLarge);

    // An abort carries the server's reason; a malformed abort is a decoding failure.
    const std::uint8_t abort[] = {0x00, 0x00, 0x80, 0x80, 0x02, 0x00, 0x00, 0x00, 'n', 'o'};
    MessageAssembler aborted(100, 3);
    aborted.add('C', part, 3);
    EXPECT_EQ(aborted.add('A', abort, sizeof abort), MessageAssembler::Step::Aborted);
    EXPECT_EQ(aborted.abortStatus(), StatusCodes::BadTcpMessageTooLarge);
    EXPECT_EQ(aborted.abortReason(), "no");
    EXPECT_EQ(statusOf([&] { aborted.add('A', abort, 6); }), StatusCodes::BadDecodingError);
}

} // namespace
