#include "opcua/NodeId.h"
#include "TagName.h"

#include <gtest/gtest.h>

namespace {

using wtclient::TagName;
using wtclient::opcua::NodeId;

struct Valid {
    const char* text;
    NodeId id;
    const char* namespaceUri;
    const char* canonical; // toText of the result
};

class NodeIdText : public ::testing::TestWithParam<Valid> {};

TEST_P(NodeIdText, ParsesAndWritesBack) {
    NodeId id;
    std::string uri = "untouched";
    ASSERT_TRUE(NodeId::parse(GetParam().text, &id, &uri));
    EXPECT_EQ(id, GetParam().id);
    EXPECT_EQ(uri, GetParam().namespaceUri);
    EXPECT_EQ(id.toText(), GetParam().canonical);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, NodeIdText,
    ::testing::Values(
        Valid{"i=85", NodeId::numeric(0, 85), "", "i=85"},
        Valid{"ns=0;i=2255", NodeId::numeric(0, 2255), "", "i=2255"},
        Valid{"ns=1;s=Linha1.DSR", NodeId::string(1, "Linha1.DSR"), "", "ns=1;s=Linha1.DSR"},
        Valid{"ns=1;s=Linha1.DATA[31]", NodeId::string(1, "Linha1.DATA[31]"), "",
              "ns=1;s=Linha1.DATA[31]"},
        // Everything after "s=" belongs to the identifier, semicolons and "=" included.
        Valid{"ns=2;s=a;b=c", NodeId::string(2, "a;b=c"), "", "ns=2;s=a;b=c"},
        Valid{"ns=65535;i=4294967295", NodeId::numeric(65535, 4294967295u), "",
              "ns=65535;i=4294967295"},
        Valid{"nsu=urn:korvo:plc;s=Linha2.DTR", NodeId::string(0, "Linha2.DTR"), "urn:korvo:plc",
              "s=Linha2.DTR"},
        Valid{"ns=3;g=09087e75-8e5e-499b-954f-f2a9603db28a",
              NodeId::guid(3, {0x09, 0x08, 0x7e, 0x75, 0x8e, 0x5e, 0x49, 0x9b, 0x95, 0x4f, 0xf2,
                               0xa9, 0x60, 0x3d, 0xb2, 0x8a}),
              "", "ns=3;g=09087e75-8e5e-499b-954f-f2a9603db28a"},
        Valid{"ns=4;b=AQID", NodeId::opaque(4, std::string("\x01\x02\x03", 3)), "",
              "ns=4;b=AQID"}));

TEST(NodeIdText, RefusesMalformedText) {
    const char* invalid[] = {
        "",
        "Linha1.DSR",
        "s=",
        "ns=1;",
        "ns=1;x=5",
        "ns=-1;i=1",
        "ns=65536;i=1",
        "ns=a;i=1",
        "i=",
        "i=-3",
        "i=4294967296",
        "i=12a",
        "ns=1",
        "nsu=;s=x",
        "g=09087e75-8e5e-499b-954f",
        "g=09087e75x8e5e-499b-954f-f2a9603db28a",
        "b=!!",
        "ns=1 ;i=2",
        "S=x",
    };
    for (const char* text : invalid) {
        NodeId id;
        std::string uri;
        EXPECT_FALSE(NodeId::parse(text, &id, &uri)) << text;
    }
    // A namespace URI needs somewhere to go.
    NodeId id;
    EXPECT_FALSE(NodeId::parse("nsu=urn:x;i=1", &id, nullptr));
}

// A name ending in "[i]" offers both readings, the exact node and element i of the rest; the
// server decides which exists. Only a plain non-negative decimal index makes an element.
TEST(TagName, OffersTheNodeAndTheElement) {
    struct Case {
        const char* name;
        bool node;
        const char* array;      // nullptr: no element reading
        const char* indexRange; // the element's IndexRange
    };
    const Case cases[] = {
        {"ns=1;s=Linha1.DSR", true, nullptr, ""},
        {"ns=1;s=Linha3.DADOS[0]", true, "ns=1;s=Linha3.DADOS", "0"},
        {"ns=1;s=Linha3.DADOS[31]", true, "ns=1;s=Linha3.DADOS", "31"},
        {"ns=1;s=Linha3.DADOS[007]", true, "ns=1;s=Linha3.DADOS", "7"},
        {"ns=1;s=M[2][3]", true, "ns=1;s=M[2]", "3"},
        {"ns=2;i=1001[4]", false, "ns=2;i=1001", "4"},
        {"nsu=urn:plc;s=V[1]", true, "s=V", "1"},
        {"ns=1;s=V[2147483647]", true, "ns=1;s=V", "2147483647"},
        {"ns=1;s=V[2147483648]", true, nullptr, ""},
        {"ns=1;s=V[-1]", true, nullptr, ""},
        {"ns=1;s=V[+1]", true, nullptr, ""},
        {"ns=1;s=V[ 1]", true, nullptr, ""},
        {"ns=1;s=V[]", true, nullptr, ""},
        {"ns=1;s=V[1a]", true, nullptr, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TagName t;
        ASSERT_TRUE(TagName::parse(k.name, &t));
        EXPECT_EQ(t.hasNode(), k.node);
        EXPECT_EQ(t.hasElement(), k.array != nullptr);
        if (k.array != nullptr) {
            EXPECT_EQ(t.arrayNode().toText(), k.array);
            EXPECT_EQ(t.indexRange(), k.indexRange);
        }
    }
    const char* neither[] = {"Linha1.DSR", "Linha1.DSR[3]", "ns=1;i=x[1]", ""};
    for (const char* name : neither) {
        TagName t;
        EXPECT_FALSE(TagName::parse(name, &t)) << name;
    }
    TagName uri;
    ASSERT_TRUE(TagName::parse("nsu=urn:plc;s=V[1]", &uri));
    EXPECT_EQ(uri.arrayNamespaceUri(), "urn:plc");
}

} // namespace
