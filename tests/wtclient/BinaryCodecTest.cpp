// The binary encoding against byte layouts the protocol fixes, and the decoder's limits.
#include "opcua/BinaryReader.h"
#include "opcua/BinaryWriter.h"
#include "opcua/StatusCodes.h"
#include "opcua/UaError.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace wtclient::opcua;
using Bytes = std::vector<std::uint8_t>;

Bytes encode(const NodeId& id) {
    BinaryWriter w;
    w.nodeId(id);
    return w.take();
}

struct NodeIdLayout {
    NodeId id;
    Bytes bytes;
};

class NodeIdEncoding : public ::testing::TestWithParam<NodeIdLayout> {};

TEST_P(NodeIdEncoding, UsesTheShortestFormAndReadsBack) {
    EXPECT_EQ(encode(GetParam().id), GetParam().bytes);
    BinaryReader r(GetParam().bytes);
    EXPECT_EQ(r.nodeId(), GetParam().id);
    EXPECT_TRUE(r.atEnd());
}

INSTANTIATE_TEST_SUITE_P(
    Forms, NodeIdEncoding,
    ::testing::Values(
        NodeIdLayout{NodeId::numeric(0, 72), {0x00, 0x48}},
        NodeIdLayout{NodeId::numeric(5, 1025), {0x01, 0x05, 0x01, 0x04}},
        NodeIdLayout{NodeId::numeric(0, 631), {0x01, 0x00, 0x77, 0x02}},
        NodeIdLayout{NodeId::numeric(300, 70000), {0x02, 0x2C, 0x01, 0x70, 0x11, 0x01, 0x00}},
        NodeIdLayout{NodeId::string(1, "Hot\xE6"),
                     {0x03, 0x01, 0x00, 0x04, 0x00, 0x00, 0x00, 'H', 'o', 't', 0xE6}},
        NodeIdLayout{NodeId::guid(4, {0x72, 0x96, 0x2B, 0x91, 0xFA, 0x75, 0x4A, 0xE6, 0x8D, 0x28,
                                      0xB4, 0x04, 0xDC, 0x7D, 0xAF, 0x63}),
                     {0x04, 0x04, 0x00, 0x91, 0x2B, 0x96, 0x72, 0x75, 0xFA, 0xE6, 0x4A, 0x8D, 0x28,
                      0xB4, 0x04, 0xDC, 0x7D, 0xAF, 0x63}}));

TEST(BinaryCodec, ScalarVariantsReadBackAsWritten) {
    const Variant values[] = {
        Variant::fromInt(Variant::Boolean, 1),
        Variant::fromInt(Variant::SByte, -128),
        Variant::fromInt(Variant::Byte, 255),
        Variant::fromInt(Variant::Int16, -32768),
        Variant::fromInt(Variant::UInt16, 65535),
        Variant::fromInt(Variant::Int32, std::numeric_limits<std::int32_t>::min()),
        Variant::fromInt(Variant::UInt32, 4294967295LL),
        Variant::fromInt(Variant::Int64, std::numeric_limits<std::int64_t>::min()),
        Variant::fromUInt64(std::numeric_limits<std::uint64_t>::max()),
        Variant::fromReal(Variant::Float, 1.5),
        Variant::fromReal(Variant::Double, -12.345),
        Variant::fromText(Variant::String, "A\xC3\xA7\xC3\xA3o"),
        Variant::fromInt(Variant::DateTime, 133485986450000000LL),
        Variant::fromText(Variant::ByteString, std::string("\0\x01", 2)),
        Variant::fromText(Variant::LocalizedText, "texto"),
        Variant::array(Variant::Int32,
                       {Variant::fromInt(Variant::Int32, 1), Variant::fromInt(Variant::Int32, -2)}),
    };
    for (const Variant& v : values) {
        BinaryWriter w;
        w.variant(v);
        BinaryReader r(w.bytes());
        EXPECT_EQ(r.variant(), v) << "type " << int(v.type());
        EXPECT_TRUE(r.atEnd());
    }
}

TEST(BinaryCodec, VariantLayoutOfAnInt32AndANullString) {
    BinaryWriter w;
    w.variant(Variant::fromInt(Variant::Int32, 65));
    EXPECT_EQ(w.bytes(), (Bytes{0x06, 0x41, 0x00, 0x00, 0x00}));
    // A null String (length -1) reads as an empty text.
    const Bytes nullString = {0x0C, 0xFF, 0xFF, 0xFF, 0xFF};
    BinaryReader r(nullString);
    EXPECT_EQ(r.variant(), Variant::fromText(Variant::String, ""));
}

TEST(BinaryCodec, DataValueFieldsFollowTheMask) {
    // value Int32 7, status Uncertain, source and server time stamps, both picoseconds.
    Bytes b = {0x3F, 0x06, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40};
    for (std::uint8_t x :
         {1, 0, 0, 0, 0, 0, 0, 0, 0xAA, 0xAA, 2, 0, 0, 0, 0, 0, 0, 0, 0xBB, 0xBB}) {
        b.push_back(x);
    }
    BinaryReader r(b);
    const DataValue dv = r.dataValue();
    EXPECT_TRUE(dv.hasValue);
    EXPECT_EQ(dv.value, Variant::fromInt(Variant::Int32, 7));
    EXPECT_EQ(dv.status, 0x40000000u);
    EXPECT_EQ(dv.sourceTimestamp, 1);
    EXPECT_EQ(dv.serverTimestamp, 2);
    EXPECT_TRUE(r.atEnd());
}

// Declared sizes the bytes cannot back, and structures built to exhaust memory or the stack.
TEST(BinaryCodec, LimitsRejectWhatTheBytesCannotBack) {
    struct Case {
        const char* name;
        Bytes bytes;
    };
    Bytes deep;
    for (int i = 0; i <= BinaryReader::kMaxDepth; ++i) {
        // A Variant array of one Variant, again and again.
        for (std::uint8_t x : {0x98, 0x01, 0x00, 0x00, 0x00}) {
            deep.push_back(x);
        }
    }
    deep.push_back(0x00);
    Bytes tooLong = {0x83};
    const std::uint32_t count = BinaryReader::kMaxArrayLength + 1;
    for (int i = 0; i < 4; ++i) {
        tooLong.push_back(static_cast<std::uint8_t>(count >> (8 * i)));
    }
    tooLong.resize(tooLong.size() + count, 0);
    Bytes diagnostics;
    for (int i = 0; i <= BinaryReader::kMaxDepth + 1; ++i) {
        diagnostics.push_back(0x40); // inner diagnostic info follows
    }
    diagnostics.push_back(0x00);

    const Case cases[] = {
        {"string longer than the message", {0x0C, 0x10, 0x00, 0x00, 0x00, 'a'}},
        {"negative string length", {0x0C, 0xFE, 0xFF, 0xFF, 0xFF}},
        {"array count beyond the bytes", {0x86, 0xFF, 0xFF, 0xFF, 0x7F, 0x01}},
        {"negative array count", {0x86, 0xFE, 0xFF, 0xFF, 0xFF}},
        {"array longer than allowed", tooLong},
        {"variants nested too deep", deep},
        {"scalar variant of variant", {0x18, 0x00}},
        {"dimensions without array", {0x46, 0x01, 0x00, 0x00, 0x00}},
        {"node id encoding unknown", {0x11, 0x09, 0x00}},
        {"truncated double", {0x0B, 0x00, 0x00}},
    };
    for (const Case& k : cases) {
        BinaryReader r(k.bytes);
        try {
            r.variant();
            ADD_FAILURE() << k.name << ": accepted";
        } catch (const UaError& e) {
            EXPECT_EQ(e.status(), StatusCodes::BadDecodingError) << k.name;
        }
    }
    BinaryReader r(diagnostics);
    EXPECT_THROW(r.skipDiagnosticInfo(), UaError);
}

TEST(BinaryCodec, ElementBudgetSpansTheWholeMessage) {
    // Two arrays, each within the per-array limit, together beyond the per-message budget.
    const std::size_t each = BinaryReader::kMaxArrayLength;
    const std::size_t arrays = BinaryReader::kMaxElementsPerMessage / each + 1;
    Bytes b;
    for (std::size_t a = 0; a < arrays; ++a) {
        b.push_back(0x81); // Boolean array
        for (int i = 0; i < 4; ++i) {
            b.push_back(static_cast<std::uint8_t>(each >> (8 * i)));
        }
        b.resize(b.size() + each, 1);
    }
    BinaryReader r(b);
    EXPECT_THROW(
        {
            for (std::size_t a = 0; a < arrays; ++a) {
                r.variant();
            }
        },
        UaError);
}

TEST(BinaryCodec, WriterRefusesValuesNoTagHolds) {
    BinaryWriter w;
    EXPECT_THROW(w.variant(Variant::fromText(Variant::NodeIdType, "i=1")), UaError);
    EXPECT_THROW(w.variant(Variant::nestedDataValue(0, {})), UaError);
}

} // namespace
