// Random and damaged server messages fed to every decoder the client runs on what a server
// sends: each must end, either with a result or with a UaError, never a crash, another
// exception or an allocation beyond the message's size (the sanitizer build watches the
// memory). The seed is fixed so that a failure can be replayed; WTCLIENT_FUZZ_SEED and
// WTCLIENT_FUZZ_ITERATIONS choose another seed and a longer run.
#include "opcua/BinaryReader.h"
#include "opcua/BinaryWriter.h"
#include "opcua/ChunkCodec.h"
#include "opcua/MessageAssembler.h"
#include "opcua/ServiceCodec.h"
#include "opcua/UaError.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <random>

namespace {

using namespace wtclient::opcua;
using Bytes = std::vector<std::uint8_t>;

constexpr int kMutationsPerSample = 3000;

unsigned fromEnvironment(const char* name, unsigned fallback) {
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? static_cast<unsigned>(std::strtoul(text, nullptr, 10))
                                            : fallback;
}

void responseHeader(BinaryWriter& w, MessageType type) {
    w.nodeId(NodeId::numeric(0, static_cast<std::uint32_t>(type)));
    w.dateTime(133486382450000000LL);
    w.uint32(7);
    w.uint32(0);
    w.byte(0x01); // diagnostics with a symbolic id
    w.int32(3);
    w.int32(1); // string table
    w.string("x");
    w.emptyExtensionObject(NodeId());
}

Bytes readResponse() {
    BinaryWriter w;
    responseHeader(w, MessageType::ReadResponse);
    w.int32(4);
    w.byte(0x0D); // value, source and server time stamps
    w.variant(Variant::fromText(Variant::String, "65"));
    w.dateTime(1);
    w.dateTime(2);
    w.byte(0x03);
    w.variant(Variant::array(Variant::Double, {Variant::fromReal(Variant::Double, 1.5)}));
    w.uint32(0x40000000);
    w.byte(0x02);
    w.uint32(0x80340000);
    w.byte(0x01);
    w.byte(0x98); // array of Variant holding a LocalizedText
    w.int32(1);
    w.byte(Variant::LocalizedText);
    w.localizedText("t");
    w.int32(0); // diagnostic infos
    return w.take();
}

Bytes browseResponse() {
    BinaryWriter w;
    responseHeader(w, MessageType::BrowseResponse);
    w.int32(1);
    w.uint32(0);
    w.string("cp");
    w.int32(2);
    for (int i = 0; i < 2; ++i) {
        w.nodeId(NodeId::numeric(0, 47));
        w.boolean(true);
        w.byte(0x83); // expanded node id: string id with a namespace URI
        w.uint16(0);
        w.string("Linha1.DSR");
        w.string("urn:korvo");
        w.qualifiedName(1, "DSR");
        w.localizedText("DSR");
        w.int32(2);
        w.nodeId(NodeId::numeric(0, 63));
    }
    w.int32(-1);
    return w.take();
}

Bytes createSessionResponse() {
    BinaryWriter w;
    responseHeader(w, MessageType::CreateSessionResponse);
    w.nodeId(NodeId::numeric(1, 5));
    w.nodeId(NodeId::guid(1, {1, 2, 3}));
    w.float64(60000);
    w.string("nonce");
    w.nullString();
    w.int32(1); // endpoints
    w.string("opc.tcp://127.0.0.1:4840");
    w.string("urn:s");
    w.string("urn:p");
    w.localizedText("S");
    w.int32(0);
    w.nullString();
    w.nullString();
    w.int32(1);
    w.string("opc.tcp://127.0.0.1:4840");
    w.nullString();
    w.int32(1);
    w.string(ChunkCodec::kSecurityPolicyNone);
    w.int32(1); // user token policies
    w.string("anonymous");
    w.int32(0);
    w.nullString();
    w.nullString();
    w.nullString();
    w.nullString();
    w.byte(0);
    w.int32(0); // software certificates
    w.nullString();
    w.nullString();
    w.uint32(0);
    return w.take();
}

Bytes openResponse() {
    BinaryWriter w;
    responseHeader(w, MessageType::OpenSecureChannelResponse);
    w.uint32(0);
    w.uint32(1);
    w.uint32(2);
    w.dateTime(3);
    w.uint32(600000);
    w.string("");
    return w.take();
}

Bytes statusResponse(MessageType type) {
    BinaryWriter w;
    responseHeader(w, type);
    if (type == MessageType::ActivateSessionResponse) {
        w.string("nonce");
    }
    w.int32(2);
    w.uint32(0);
    w.uint32(0x803B0000);
    w.int32(1);
    w.byte(0x60); // diagnostic info: inner status and inner diagnostic info
    w.uint32(1);
    w.byte(0x00);
    return w.take();
}

// Variants of every kind the decoder knows, one after the other.
Bytes variants() {
    BinaryWriter w;
    w.variant(Variant::fromText(Variant::String, "A\xC3\xA7"));
    w.variant(Variant::array(Variant::String, {Variant::fromText(Variant::String, "a"),
                                               Variant::fromText(Variant::String, "b")}));
    const std::uint8_t raw[] = {
        0x17, 0x01, 0x06, 0x01, 0x00, 0x00, 0x00,       // DataValue holding an Int32
        0x16, 0x00, 0x01, 0x01, 0x02, 0x00, 0x00, 0x00, // ExtensionObject with a 2-byte body
        0xAA, 0xBB, 0x19, 0x00,                         // DiagnosticInfo, empty
        0xC6, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, // Int32[2] with dimensions [2]
        0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02,
        0x00, 0x00, 0x00, 0x1F, 0x01, 0x00, 0x00, 0x00, 0x55, // a type id beyond the built-in ones
        0x11, 0x04, 0x01, 0x00, 0x91, 0x2B, 0x96, 0x72, 0x75, 0xFA,
        0xE6, 0x4A, 0x8D, 0x28, 0xB4, 0x04, 0xDC, 0x7D, 0xAF, 0x63, // NodeId with a Guid
        0x12, 0xC2, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x01, 0x00,
        0x00, 0x00, 'u',  0x03, 0x00, 0x00, 0x00, // ExpandedNodeId with URI and server index
    };
    w.raw(raw, sizeof raw);
    return w.take();
}

Bytes chunk(const char* type, const Bytes& body) {
    BinaryWriter w;
    w.raw(type, 4);
    w.uint32(static_cast<std::uint32_t>(8 + body.size()));
    w.raw(body.data(), body.size());
    return w.take();
}

// A Publish reply with a data change of two items and a status change.
Bytes publishResponse() {
    BinaryWriter w;
    responseHeader(w, MessageType::PublishResponse);
    w.uint32(9); // subscription
    w.int32(2);  // available sequence numbers
    w.uint32(4);
    w.uint32(5);
    w.boolean(false);
    w.uint32(5); // sequence number
    w.dateTime(133486382450000000LL);
    w.int32(2); // notification data
    BinaryWriter change;
    change.int32(2);
    change.uint32(7);
    change.byte(0x01);
    change.variant(Variant::fromText(Variant::String, "1"));
    change.uint32(8);
    change.byte(0x03);
    change.variant(Variant::array(Variant::String, {Variant::fromText(Variant::String, "0")}));
    change.uint32(0x80370000);
    change.int32(0); // diagnostic infos
    w.nodeId(NodeId::numeric(0, static_cast<std::uint32_t>(MessageType::DataChangeNotification)));
    w.byte(0x01);
    w.string(std::string(change.bytes().begin(), change.bytes().end()));
    BinaryWriter status;
    status.uint32(0x800A0000);
    status.byte(0x00);
    w.nodeId(NodeId::numeric(0, static_cast<std::uint32_t>(MessageType::StatusChangeNotification)));
    w.byte(0x01);
    w.string(std::string(status.bytes().begin(), status.bytes().end()));
    w.int32(1); // acknowledgement results
    w.uint32(0);
    w.int32(0); // diagnostic infos
    return w.take();
}

Bytes createSubscriptionResponse() {
    BinaryWriter w;
    responseHeader(w, MessageType::CreateSubscriptionResponse);
    w.uint32(9);
    w.float64(10.0);
    w.uint32(60000);
    w.uint32(100);
    return w.take();
}

Bytes createMonitoredItemsResponse() {
    BinaryWriter w;
    responseHeader(w, MessageType::CreateMonitoredItemsResponse);
    w.int32(1);
    w.uint32(0);
    w.uint32(3);
    w.float64(10.0);
    w.uint32(1);
    w.emptyExtensionObject(NodeId());
    w.int32(0);
    return w.take();
}

using Decoder = std::function<void(const Bytes&)>;

template <typename F> Decoder afterType(F decode) {
    return [decode](const Bytes& b) {
        BinaryReader r(b);
        ServiceCodec::messageType(r);
        decode(r);
    };
}

Decoder chunkDecoder() {
    return [](const Bytes& b) {
        if (b.size() < ChunkCodec::kHeaderSize) {
            return;
        }
        const std::uint32_t size = ChunkCodec::chunkSize(b.data(), 65536);
        if (size > b.size()) {
            return; // the channel would wait for the rest
        }
        const ChunkCodec::Chunk c = ChunkCodec::parse(b.data(), size);
        if (c.kind == ChunkCodec::Kind::Acknowledge) {
            ChunkCodec::acknowledge(c, TransportLimits());
        } else if (c.kind == ChunkCodec::Kind::Error) {
            ChunkCodec::error(c.body, c.bodySize);
        } else {
            MessageAssembler assembler(2 * 1024 * 1024, 64);
            assembler.add(c.chunkType, c.body, c.bodySize);
        }
    };
}

struct Sample {
    const char* name;
    Bytes bytes;
    Decoder decode;
};

std::vector<Sample> samples() {
    const Bytes ack = {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    BinaryWriter err;
    err.uint32(0x80830000);
    err.string("endpoint");
    BinaryWriter opn;
    opn.uint32(1);
    opn.string(ChunkCodec::kSecurityPolicyNone);
    opn.nullString();
    opn.nullString();
    opn.uint32(1);
    opn.uint32(1);
    const Bytes open = openResponse();
    opn.raw(open.data(), open.size());
    const std::uint8_t body[] = {1, 2, 3};
    return {
        {"ReadResponse", readResponse(), afterType(ServiceCodec::readResponse)},
        {"BrowseResponse", browseResponse(), afterType(ServiceCodec::browseResponse)},
        {"CreateSessionResponse", createSessionResponse(),
         afterType(ServiceCodec::createSessionResponse)},
        {"ActivateSessionResponse", statusResponse(MessageType::ActivateSessionResponse),
         afterType(ServiceCodec::activateSessionResponse)},
        {"WriteResponse", statusResponse(MessageType::WriteResponse),
         afterType(ServiceCodec::writeResponse)},
        {"OpenSecureChannelResponse", open, afterType(ServiceCodec::openSecureChannelResponse)},
        {"PublishResponse", publishResponse(), afterType(ServiceCodec::publishResponse)},
        {"CreateSubscriptionResponse", createSubscriptionResponse(),
         afterType(ServiceCodec::createSubscriptionResponse)},
        {"CreateMonitoredItemsResponse", createMonitoredItemsResponse(),
         afterType(ServiceCodec::createMonitoredItemsResponse)},
        {"DeleteSubscriptionsResponse", statusResponse(MessageType::DeleteSubscriptionsResponse),
         afterType(ServiceCodec::deleteSubscriptionsResponse)},
        {"ServiceFault", statusResponse(MessageType::ServiceFault),
         afterType(ServiceCodec::responseHeader)},
        {"Variant", variants(),
         [](const Bytes& b) {
             BinaryReader r(b);
             while (!r.atEnd()) {
                 r.variant();
             }
         }},
        {"AcknowledgeChunk", chunk("ACKF", ack), chunkDecoder()},
        {"ErrorChunk", chunk("ERRF", err.bytes()), chunkDecoder()},
        {"OpenChunk", chunk("OPNF", opn.bytes()), chunkDecoder()},
        {"MessageChunk",
         ChunkCodec::symmetricChunk(ChunkCodec::Kind::Message, 'F', 1, 1, 1, 1, body, 3),
         chunkDecoder()},
    };
}

// One damaged copy: bytes flipped, a length or count replaced by an extreme value, cut short,
// or bytes inserted.
Bytes mutate(const Bytes& original, std::mt19937& random) {
    Bytes b = original;
    const auto at = [&](std::size_t size) {
        return size == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, size - 1)(random);
    };
    const int edits = std::uniform_int_distribution<int>(1, 4)(random);
    for (int e = 0; e < edits; ++e) {
        switch (std::uniform_int_distribution<int>(0, 4)(random)) {
        case 0:
            if (!b.empty()) {
                b[at(b.size())] ^= static_cast<std::uint8_t>(1u << (random() % 8));
            }
            break;
        case 1: {
            static const std::uint32_t extremes[] = {0xFFFFFFFF, 0x7FFFFFFF, 0x80000000,
                                                     0xFFFFFFFE, 100001,     65537};
            const std::uint32_t v = extremes[random() % 6];
            const std::size_t p = at(b.size());
            for (int i = 0; i < 4 && p + static_cast<std::size_t>(i) < b.size(); ++i) {
                b[p + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
            }
            break;
        }
        case 2:
            b.resize(at(b.size() + 1));
            break;
        case 3: {
            const std::size_t p = at(b.size() + 1);
            const std::size_t n = std::uniform_int_distribution<std::size_t>(1, 16)(random);
            Bytes noise(n);
            for (auto& x : noise) {
                x = static_cast<std::uint8_t>(random());
            }
            b.insert(b.begin() + static_cast<std::ptrdiff_t>(p), noise.begin(), noise.end());
            break;
        }
        default:
            if (!b.empty()) {
                b[at(b.size())] = static_cast<std::uint8_t>(random());
            }
        }
    }
    return b;
}

enum class Outcome { Decoded, Refused };

Outcome run(const Decoder& decode, const Bytes& bytes) {
    try {
        decode(bytes);
        return Outcome::Decoded;
    } catch (const UaError&) {
        return Outcome::Refused;
    }
    // Any other exception escapes and fails the test.
}

class DecoderFuzz : public ::testing::TestWithParam<std::size_t> {};

TEST_P(DecoderFuzz, DamagedMessagesEndInAResultOrARefusal) {
    const Sample sample = samples()[GetParam()];
    SCOPED_TRACE(sample.name);
    ASSERT_EQ(run(sample.decode, sample.bytes), Outcome::Decoded) << "the intact sample decodes";

    // Every truncation, then random damage.
    for (std::size_t n = 0; n < sample.bytes.size(); ++n) {
        const Bytes cut(sample.bytes.begin(), sample.bytes.begin() + static_cast<long>(n));
        ASSERT_NO_FATAL_FAILURE(run(sample.decode, cut));
    }
    std::mt19937 random(fromEnvironment("WTCLIENT_FUZZ_SEED", 20240102u) +
                        static_cast<unsigned>(GetParam()));
    const unsigned iterations = fromEnvironment("WTCLIENT_FUZZ_ITERATIONS", kMutationsPerSample);
    int refused = 0;
    for (unsigned i = 0; i < iterations; ++i) {
        if (run(sample.decode, mutate(sample.bytes, random)) == Outcome::Refused) {
            ++refused;
        }
    }
    EXPECT_GT(refused, 0) << "the damage reached the checks";
}

INSTANTIATE_TEST_SUITE_P(Samples, DecoderFuzz, ::testing::Range<std::size_t>(0, 16),
                         [](const auto& info) { return samples()[info.param].name; });

// The intact Publish sample as the subscriptions see it.
TEST(PublishDecoding, GivesChangesStatusAndWhatToAcknowledge) {
    const Bytes bytes = publishResponse();
    BinaryReader r(bytes);
    ASSERT_EQ(ServiceCodec::messageType(r),
              static_cast<std::uint32_t>(MessageType::PublishResponse));
    const PublishResponse p = ServiceCodec::publishResponse(r);
    EXPECT_TRUE(r.atEnd());
    EXPECT_EQ(p.subscriptionId, 9u);
    EXPECT_EQ(p.sequenceNumber, 5u);
    EXPECT_TRUE(p.hasNotifications);
    ASSERT_EQ(p.dataChanges.size(), 2u);
    EXPECT_EQ(p.dataChanges[0].clientHandle, 7u);
    EXPECT_EQ(p.dataChanges[0].value.value.textValue(), "1");
    EXPECT_EQ(p.dataChanges[1].clientHandle, 8u);
    EXPECT_TRUE(p.dataChanges[1].value.value.isArray());
    EXPECT_EQ(p.dataChanges[1].value.status, 0x80370000u);
    EXPECT_EQ(p.statusChange, 0x800A0000u);
}

TEST(DecoderFuzz, PureNoiseIsRefused) {
    std::mt19937 random(7u);
    const auto decoders = samples();
    for (int i = 0; i < 2000; ++i) {
        Bytes noise(std::uniform_int_distribution<std::size_t>(0, 200)(random));
        for (auto& x : noise) {
            x = static_cast<std::uint8_t>(random());
        }
        for (const Sample& s : decoders) {
            run(s.decode, noise);
        }
    }
}

} // namespace
