// Servers that answer the connection with nothing, garbage or lies: the connection fails with a
// status that names the fault, within the time-out, and without the client allocating what the
// server claims. And a server that drops the session of a working connection: the connection is
// lost at once.
#include "ScriptedServer.h"
#include "WTClient.h"
#include "opcua/BinaryWriter.h"
#include "opcua/ChunkCodec.h"
#include "opcua/ServiceTypes.h"
#include "opcua/StatusCodes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using wtclient::opcua::BinaryWriter;
using wtclient::opcua::ChunkCodec;
using wtclient::opcua::MessageType;
using wtclient::opcua::NodeId;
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

// The replies of a server that works: a connection through to its session, in the order the
// client asks (request ids and sequence numbers from 1), on channel 1 under token 1.
class SessionScript {
public:
    SessionScript() {
        replies_.push_back(goodAck());
        BinaryWriter open;
        header(open, MessageType::OpenSecureChannelResponse, StatusCodes::Good);
        open.uint32(0); // protocol version
        open.uint32(1); // channel
        open.uint32(1); // token
        open.dateTime(0);
        open.uint32(3600000); // lifetime
        open.nullString();    // nonce
        const std::uint32_t n = next();
        replies_.push_back(ChunkCodec::openChunk(1, n, n, open.bytes()));
        BinaryWriter created;
        header(created, MessageType::CreateSessionResponse, StatusCodes::Good);
        created.nodeId(NodeId::numeric(1, 1)); // session id
        created.nodeId(NodeId::numeric(1, 2)); // authentication token
        created.float64(600000.0);
        created.nullString(); // nonce
        created.nullString(); // certificate
        created.int32(-1);    // endpoints: the customary anonymous policy then
        created.int32(-1);    // software certificates
        created.nullString(); // signature algorithm
        created.nullString(); // signature
        created.uint32(0);    // max request size
        message(created);
        BinaryWriter activated;
        header(activated, MessageType::ActivateSessionResponse, StatusCodes::Good);
        activated.nullString(); // nonce
        activated.int32(-1);    // results
        activated.int32(-1);    // diagnostics
        message(activated);
        BinaryWriter namespaces;
        header(namespaces, MessageType::ReadResponse, StatusCodes::Good);
        namespaces.int32(1);
        namespaces.byte(0x01); // a DataValue with only a value: an array of strings
        namespaces.byte(0x80 | 12);
        namespaces.int32(2);
        namespaces.string("http://opcfoundation.org/UA/");
        namespaces.string("urn:plc");
        namespaces.int32(-1);
        message(namespaces);
    }

    // The next reply: a service fault, or a reply of the given type with only its header.
    SessionScript& reply(MessageType type, std::uint32_t status) {
        BinaryWriter w;
        header(w, type, status);
        message(w);
        return *this;
    }
    std::vector<Bytes> replies() const { return replies_; }

private:
    static void header(BinaryWriter& w, MessageType type, std::uint32_t status) {
        w.nodeId(NodeId::numeric(0, static_cast<std::uint32_t>(type)));
        w.dateTime(0);
        w.uint32(0); // request handle
        w.uint32(status);
        w.byte(0);   // no diagnostics
        w.int32(-1); // string table
        w.emptyExtensionObject(NodeId());
    }
    std::uint32_t next() { return ++next_; }
    void message(const BinaryWriter& body) {
        const std::uint32_t n = next();
        replies_.push_back(ChunkCodec::symmetricChunk(ChunkCodec::Kind::Message, 'F', 1, 1, n, n,
                                                      body.bytes().data(), body.size()));
    }

    std::uint32_t next_ = 0;
    std::vector<Bytes> replies_;
};

struct Dropped {
    const char* name;
    std::uint32_t status;
    bool lost;
};

class DroppedSession : public ::testing::TestWithParam<Dropped> {};

// The server answers a call with a fault: one that says the session or the channel is gone
// loses the connection, so every later call fails at once and the release does not wait; any
// other leaves it working.
TEST_P(DroppedSession, LosesTheConnectionOnlyWhenTheSessionIsGone) {
    const Dropped& k = GetParam();
    SessionScript script;
    script.reply(MessageType::ServiceFault, k.status);
    script.reply(MessageType::CloseSessionResponse, StatusCodes::Good);
    ScriptedServer server(script.replies(), ScriptedServer::Then::Close);
    const std::int32_t previous = WTSetTimeout(kTimeoutMs);
    const std::string url = "opc.tcp://127.0.0.1:" + std::to_string(server.port());
    const std::int32_t c = ConnectOPC("", url.c_str(), 1);
    ASSERT_GT(c, 0) << StatusCodes::name(WTLastStatusCode());
    const std::int32_t g = AddOPCGroup(c, "", nullptr, nullptr);
    ASSERT_GT(g, 0);

    EXPECT_EQ(AddOPCItem(c, g, "ns=1;s=Linha1.DTR"), WT_INVALID_HANDLE);
    EXPECT_EQ(WTLastStatusCode(), k.status);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(OPCConnectionState(c), k.lost ? WT_E_CONNECTION : WT_OK);
    if (k.lost) {
        EXPECT_EQ(WTLastStatusCode(), k.status);
        EXPECT_EQ(AddOPCGroup(c, "", nullptr, nullptr), WT_INVALID_HANDLE);
        EXPECT_EQ(NumberOfOPCItems(c), WT_E_CONNECTION);
        EXPECT_EQ(DisconnectOPC(c), WT_E_CONNECTION);
    } else {
        EXPECT_EQ(DisconnectOPC(c), WT_OK);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kTimeoutMs));
    WTSetTimeout(previous);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, DroppedSession,
    ::testing::Values(Dropped{"SessionIdInvalid", StatusCodes::BadSessionIdInvalid, true},
                      Dropped{"SessionClosed", StatusCodes::BadSessionClosed, true},
                      Dropped{"SecureChannelIdInvalid", StatusCodes::BadSecureChannelIdInvalid,
                              true},
                      Dropped{"SecureChannelClosed", StatusCodes::BadSecureChannelClosed, true},
                      Dropped{"ServerNotConnected", StatusCodes::BadServerNotConnected, true},
                      Dropped{"TooManyOperations", StatusCodes::BadTooManyOperations, false},
                      Dropped{"UserAccessDenied", StatusCodes::BadUserAccessDenied, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
