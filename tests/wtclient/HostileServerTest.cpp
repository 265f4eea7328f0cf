// Servers that answer the connection with nothing, garbage or lies: the connection fails with a
// status that names the fault, within the time-out, and without the client allocating what the
// server claims.
#include "ScriptedServer.h"
#include "WTClient.h"
#include "opcua/StatusCodes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using wtclient::opcua::StatusCodes;

constexpr int kTimeoutMs = 400;

// Little-endian message builder for the canned replies.
class Message {
public:
    explicit Message(const char* type) { raw(type, 4), u32(0); }
    Message& u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        }
        return *this;
    }
    Message& str(const std::string& s) {
        u32(static_cast<std::uint32_t>(s.size()));
        return raw(s.data(), s.size());
    }
    Message& raw(const void* data, std::size_t size) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        bytes_.insert(bytes_.end(), p, p + size);
        return *this;
    }
    // The size field as written (a liar may say anything), or the true size.
    Bytes sized(std::uint32_t declared = 0) const {
        Bytes b = bytes_;
        const std::uint32_t size = declared ? declared : static_cast<std::uint32_t>(b.size());
        for (int i = 0; i < 4; ++i) {
            b[4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(size >> (8 * i));
        }
        return b;
    }

private:
    Bytes bytes_;
};

Bytes goodAck() {
    return Message("ACKF").u32(0).u32(65536).u32(65536).u32(0).u32(0).sized();
}

// An OPN reply header for channel 1 with the None policy, sequence 1, request id 1.
Message openReply() {
    Message m("OPNF");
    m.u32(1).str("http://opcfoundation.org/UA/SecurityPolicy#None").u32(0xFFFFFFFF).u32(0xFFFFFFFF);
    m.u32(1).u32(1);
    return m;
}

struct Case {
    const char* name;
    std::vector<Bytes> replies;
    ScriptedServer::Then then;
    std::uint32_t status;
};

class HostileServer : public ::testing::TestWithParam<Case> {};

TEST_P(HostileServer, ConnectionFailsNamingTheFault) {
    const Case& k = GetParam();
    ScriptedServer server(k.replies, k.then);
    const std::int32_t previous = WTSetTimeout(kTimeoutMs);
    const std::string url = "opc.tcp://127.0.0.1:" + std::to_string(server.port());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ConnectOPC("", url.c_str(), 1), WT_INVALID_HANDLE);
    // Each step of the connection has its own time-out; none may take longer.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(4 * kTimeoutMs));
    EXPECT_EQ(WTLastStatusCode(), k.status) << StatusCodes::name(WTLastStatusCode());
    WTSetTimeout(previous);
}

Bytes openWith(Message m) {
    return m.sized();
}

INSTANTIATE_TEST_SUITE_P(
    Replies, HostileServer,
    ::testing::Values(
        Case{"Silent", {}, ScriptedServer::Then::Hold, StatusCodes::BadTimeout},
        Case{"ClosesAtOnce", {}, ScriptedServer::Then::Close, StatusCodes::BadConnectionClosed},
        Case{"Garbage",
             {Bytes{'H', 'T', 'T', 'P', '/', '1', '.', '1', ' ', '4', '0', '0'}},
             ScriptedServer::Then::Hold,
             StatusCodes::BadTcpMessageTypeInvalid},
        Case{"AckClaimingFourGigabytes",
             {Message("ACKF").u32(0).u32(65536).u32(65536).u32(0).u32(0).sized(0xFFFFFFF0)},
             ScriptedServer::Then::Hold,
             StatusCodes::BadTcpMessageTooLarge},
        Case{"AckSmallerThanItsHeader",
             {Message("ACKF").sized(4)},
             ScriptedServer::Then::Hold,
             StatusCodes::BadTcpMessageTypeInvalid},
        Case{"AckWithChunksBeyondOurBuffer",
             {Message("ACKF").u32(0).u32(65536).u32(1 << 30).u32(0).u32(0).sized()},
             ScriptedServer::Then::Hold,
             StatusCodes::BadTcpMessageTooLarge},
        Case{"AckTruncated",
             {Message("ACKF").u32(0).u32(65536).sized()},
             ScriptedServer::Then::Hold,
             StatusCodes::BadDecodingError},
        Case{"ErrorMessage",
             {Message("ERRF")
                  .u32(StatusCodes::BadTcpEndpointUrlInvalid)
                  .str("no such endpoint")
                  .sized()},
             ScriptedServer::Then::Close,
             StatusCodes::BadTcpEndpointUrlInvalid},
        Case{"AckThenSilence", {goodAck()}, ScriptedServer::Then::Hold, StatusCodes::BadTimeout},
        Case{"AckThenClose",
             {goodAck()},
             ScriptedServer::Then::Close,
             StatusCodes::BadConnectionClosed},
        Case{"OpenReplyWithHugeString",
             {goodAck(),
              Message("OPNF").u32(1).u32(0x7FFFFFFF).raw(std::string(24, 'x').data(), 24).sized()},
             ScriptedServer::Then::Hold,
             StatusCodes::BadDecodingError},
        Case{"OpenReplyWithTruncatedBody",
             {goodAck(), openWith(openReply().raw("\x01\x00\xc1\x01", 4))},
             ScriptedServer::Then::Hold,
             StatusCodes::BadDecodingError},
        Case{"OpenReplyWithArrayCountBeyondItsBytes",
             {goodAck(), openWith(openReply()
                                      .raw("\x01\x00\xc1\x01", 4) // OpenSecureChannelResponse
                                      .raw("\0\0\0\0\0\0\0\0", 8) // timestamp
                                      .u32(1)                     // request handle
                                      .u32(0)                     // service result
                                      .raw("\x00", 1)             // diagnostics
                                      .u32(0x7FFFFFFF))},         // string table: 2^31 strings
             ScriptedServer::Then::Hold,
             StatusCodes::BadDecodingError},
        Case{"MessageInsteadOfOpenReply",
             {goodAck(), Message("MSGF").u32(1).u32(0).u32(1).u32(1).sized()},
             ScriptedServer::Then::Hold,
             StatusCodes::BadTcpMessageTypeInvalid},
        Case{"OpenReplyUnderAnotherPolicy",
             {goodAck(),
              Message("OPNF")
                  .u32(1)
                  .str("http://opcfoundation.org/UA/SecurityPolicy#Basic256Sha256")
                  .u32(0xFFFFFFFF)
                  .u32(0xFFFFFFFF)
                  .u32(1)
                  .u32(1)
                  .sized()},
             ScriptedServer::Then::Hold,
             StatusCodes::BadSecureChannelClosed}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
