// The function set against a real OPC UA server (the simulated PLC on 127.0.0.1), in the order
// the station uses it, with the failures a plant meets: wrong endpoint, unknown tags; the
// values of one box in one request, and array elements as tags.
#include "TagClientFixture.h"
#include "TagSubscriptions.h"
#include "opcua/Session.h"
#include "opcua/StatusCodes.h"

#include <atomic>
#include <cstring>
#include <set>
#include <thread>

namespace {

using wtclient::opcua::StatusCodes;

constexpr const char* kIntNamespace = "urn:korvo:simulated-plc:int32";
constexpr int kDataTags = 32;

// The station's whole use of one line: connect, group, list names, register DSR (slot 98), DTR
// (slot 99) and the 32 data tags, the handshake of one box, and the orderly release. Once for
// the String line and once for the Int32 line, whose namespace is named by URI.
TEST_F(TagClient, StationSequenceOnStringAndInt32Lines) {
    const std::string intPrefix = std::string("nsu=") + kIntNamespace + ";s=Linha2";
    const std::vector<std::string> lines = {"ns=1;s=Linha1", intPrefix};
    // 32 characters, as the PLC delivers them one per data tag.
    const std::string box = "00012345600000012341R1 05%12345g";
    ASSERT_EQ(box.size(), 32u);

    for (const std::string& prefix : lines) {
        SCOPED_TRACE(prefix);
        const std::int32_t c = connect();
        ASSERT_GT(c, 0);
        std::int32_t rate = 0;
        float deadBand = 0.0f;
        const std::int32_t g = AddOPCGroup(c, "", &rate, &deadBand);
        ASSERT_GT(g, 0) << lastError();
        EXPECT_EQ(rate, 0);
        EXPECT_EQ(deadBand, 0.0f);

        const std::int32_t count = NumberOfOPCItems(c);
        // Two lines of 34 tags and their box load, the array line's 3 and its load, the read
        // counter and 12 of other types.
        EXPECT_EQ(count, 2 * 35 + 4 + 1 + 12) << lastError();
        std::set<std::string> names;
        for (std::int32_t i = 0; i < count && i < 100; ++i) {
            char name[100];
            ASSERT_EQ(GetOPCItemName(c, i, name, sizeof name), WT_OK) << lastError();
            names.insert(name);
        }
        EXPECT_TRUE(names.count("ns=1;s=Linha1.DSR"));
        EXPECT_TRUE(names.count("ns=2;s=Linha2.DATA[31]"));
        EXPECT_TRUE(names.count("ns=1;s=Tipos.Vetor"));
        EXPECT_FALSE(names.count("ns=1;s=Linha1")) << "folders are not items";
        for (const std::string& n : names) {
            EXPECT_NE(n.rfind("ns=", 0), std::string::npos) << "standard node listed: " << n;
        }

        std::int32_t slot[100] = {};
        slot[98] = AddOPCItem(c, g, (prefix + ".DSR").c_str());
        slot[99] = AddOPCItem(c, g, (prefix + ".DTR").c_str());
        for (int i = 0; i <= 31; ++i) {
            slot[i] = AddOPCItem(c, g, (prefix + ".DATA[" + std::to_string(i) + "]").c_str());
        }
        std::set<std::int32_t> handles;
        for (int i = 0; i < 100; ++i) {
            if (i <= 31 || i >= 98) {
                ASSERT_GT(slot[i], 0) << "slot " << i << ": " << lastError();
                handles.insert(slot[i]);
            }
        }
        EXPECT_EQ(handles.size(), 34u) << "each slot has its own handle";

        // Ready for a box; the PLC fills the data tags and raises DTR.
        write(c, g, slot[98], text("1"));
        EXPECT_EQ(read(c, g, slot[98]), "1");
        for (int i = 0; i <= 31; ++i) {
            write(c, g, slot[i], integer(static_cast<unsigned char>(box[i])));
        }
        write(c, g, slot[99], text("1"));

        // The station's poll: DTR, then the 32 data tags, each value the code of a character.
        ASSERT_EQ(read(c, g, slot[99]), "1");
        std::string received;
        for (int i = 0; i <= 31; ++i) {
            const std::string value = read(c, g, slot[i]);
            if (!value.empty()) {
                received += static_cast<char>(std::stoi(value));
            }
        }
        EXPECT_EQ(received, box);

        // Box taken: DSR and DTR back to 0; on stop DSR 0 again, then the release.
        write(c, g, slot[98], text("0"));
        write(c, g, slot[99], text("0"));
        EXPECT_EQ(read(c, g, slot[99]), "0");
        write(c, g, slot[98], text("0"));
        for (std::int32_t h : handles) {
            EXPECT_EQ(RemoveOPCItem(c, g, h), WT_OK);
        }
        EXPECT_EQ(RemoveOPCGroup(c, g), WT_OK);
        EXPECT_EQ(DisconnectOPC(c), WT_OK) << lastError();

        WTVariant v{};
        EXPECT_EQ(ReadOPCItem(c, g, slot[99], &v, nullptr, nullptr), WT_E_HANDLE);
        EXPECT_EQ(DisconnectOPC(c), WT_E_HANDLE);
    }
}

// What each variable type reads as, and which written texts it takes or refuses.
TEST_F(TagClient, ValuesConvertToAndFromEachVariablesType) {
    struct Case {
        const char* tag;
        const char* written; // nullptr: read only
        std::int32_t writeStatus;
        const char* readBack;
        std::int32_t type;
    };
    const Case cases[] = {
        {"ns=1;s=Tipos.Boolean", nullptr, WT_OK, "0", WT_VT_BOOLEAN},
        {"ns=1;s=Tipos.Boolean", "1", WT_OK, "1", WT_VT_BOOLEAN},
        {"ns=1;s=Tipos.Boolean", "2", WT_E_TYPE, "1", WT_VT_BOOLEAN},
        {"ns=1;s=Tipos.Boolean", "false", WT_OK, "0", WT_VT_BOOLEAN},
        {"ns=1;s=Tipos.Byte", nullptr, WT_OK, "7", WT_VT_INTEGER},
        {"ns=1;s=Tipos.Byte", "300", WT_E_TYPE, "7", WT_VT_INTEGER},
        {"ns=1;s=Tipos.Byte", "255", WT_OK, "255", WT_VT_INTEGER},
        {"ns=1;s=Tipos.Int16", "-5", WT_OK, "-5", WT_VT_INTEGER},
        {"ns=1;s=Tipos.UInt32", nullptr, WT_OK, "4000000000", WT_VT_INTEGER},
        {"ns=1;s=Tipos.Int64", nullptr, WT_OK, "9223372036854775807", WT_VT_INTEGER},
        {"ns=1;s=Tipos.Float", "2,5", WT_OK, "2.5", WT_VT_REAL},
        {"ns=1;s=Tipos.Double", nullptr, WT_OK, "12.345", WT_VT_REAL},
        {"ns=1;s=Tipos.Double", "abc", WT_E_TYPE, "12.345", WT_VT_REAL},
        {"ns=1;s=Tipos.DateTime", nullptr, WT_OK, "2024-01-02T03:04:05.000Z", WT_VT_DATE},
        {"ns=1;s=Tipos.Acentos", nullptr, WT_OK, "A\xE7\xE3o", WT_VT_TEXT},
        {"ns=1;s=Tipos.Acentos", "Cora\xE7\xE3o \x80", WT_OK, "Cora\xE7\xE3o \x80", WT_VT_TEXT},
        {"ns=1;s=Linha1.DSR", "12", WT_OK, "12", WT_VT_TEXT},
        {"ns=2;s=Linha2.DSR", "1", WT_OK, "1", WT_VT_INTEGER},
        {"ns=2;s=Linha2.DSR", "abc", WT_E_TYPE, "1", WT_VT_INTEGER},
        {"ns=2;s=Linha2.DSR", "2147483648", WT_E_TYPE, "1", WT_VT_INTEGER},
        {"ns=1;s=Tipos.SomenteLeitura", "x", WT_E_SERVER, "fixo", WT_VT_TEXT},
    };
    const std::int32_t c = connect();
    ASSERT_GT(c, 0);
    const std::int32_t g = group(c);
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.tag) + " <- " + (k.written ? k.written : "(read)"));
        const std::int32_t item = AddOPCItem(c, g, k.tag);
        ASSERT_GT(item, 0) << lastError();
        if (k.written != nullptr) {
            const WTVariant v = text(k.written);
            EXPECT_EQ(WriteOPCItem(c, g, item, &v, 0), k.writeStatus) << lastError();
        }
        WTVariant v{};
        ASSERT_EQ(ReadOPCItem(c, g, item, &v, nullptr, nullptr), WT_OK) << lastError();
        EXPECT_STREQ(v.text, k.readBack);
        EXPECT_EQ(v.type, k.type);
        EXPECT_EQ(v.truncated, 0);
    }

    // A read-only variable: the server's refusal is the status behind the failure.
    const std::int32_t fixed = AddOPCItem(c, g, "ns=1;s=Tipos.SomenteLeitura");
    const WTVariant x = text("x");
    EXPECT_EQ(WriteOPCItem(c, g, fixed, &x, 0), WT_E_SERVER);
    EXPECT_TRUE(StatusCodes::isBad(WTLastStatusCode()));

    // A text longer than the variant holds is cut and marked; an array is no tag value.
    const std::int32_t longText = AddOPCItem(c, g, "ns=1;s=Tipos.Longo");
    WTVariant v{};
    ASSERT_EQ(ReadOPCItem(c, g, longText, &v, nullptr, nullptr), WT_OK);
    EXPECT_EQ(std::strlen(v.text), static_cast<std::size_t>(WT_MAX_TEXT));
    EXPECT_EQ(v.truncated, 1);
    const std::int32_t array = AddOPCItem(c, g, "ns=1;s=Tipos.Vetor");
    ASSERT_GT(array, 0);
    EXPECT_EQ(ReadOPCItem(c, g, array, &v, nullptr, nullptr), WT_E_TYPE);

    EXPECT_EQ(DisconnectOPC(c), WT_OK);
}

// Wrong endpoints fail to connect; unknown or malformed tags fail to register; foreign handles
// are refused. None of it waits longer than the time-out.
TEST_F(TagClient, WrongEndpointsTagsAndHandlesFail) {
    struct Endpoint {
        std::string url;
        std::uint32_t status;
    };
    const Endpoint endpoints[] = {
        {"opc.tcp://127.0.0.1:" + std::to_string(OpcUaTestServer::freePort()),
         StatusCodes::BadConnectionRejected},
        {"http://127.0.0.1:" + std::to_string(server_.port()),
         StatusCodes::BadTcpEndpointUrlInvalid},
        {"", StatusCodes::BadTcpEndpointUrlInvalid},
        {"opc.tcp://127.0.0.1:" + std::to_string(server_.port()) + "/" + std::string(90, 'x'),
         StatusCodes::BadTcpEndpointUrlInvalid},
    };
    for (const Endpoint& e : endpoints) {
        SCOPED_TRACE(e.url);
        const auto start = Clock::now();
        EXPECT_EQ(ConnectOPC("", e.url.c_str(), 1), WT_INVALID_HANDLE);
        EXPECT_EQ(WTLastStatusCode(), e.status) << lastError();
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(kTimeoutMs));
    }

    struct Tag {
        std::string name;
        std::uint32_t status;
    };
    const Tag tags[] = {
        {"ns=1;s=NaoExiste", StatusCodes::BadNodeIdUnknown},
        {"ns=9;s=Linha1.DSR", StatusCodes::BadNodeIdUnknown},
        {"nsu=urn:nao:existe;s=Linha1.DSR", StatusCodes::BadNodeIdUnknown},
        {"ns=1;s=Linha1", StatusCodes::BadAttributeIdInvalid},
        {"Linha1.DSR", StatusCodes::BadNodeIdInvalid},
        {"ns=1;s=" + std::string(94, 'x'), StatusCodes::BadNodeIdInvalid},
    };
    const std::int32_t c = connect();
    ASSERT_GT(c, 0);
    const std::int32_t g = group(c);
    for (const Tag& t : tags) {
        SCOPED_TRACE(t.name);
        EXPECT_EQ(AddOPCItem(c, g, t.name.c_str()), WT_INVALID_HANDLE);
        EXPECT_EQ(WTLastStatusCode(), t.status) << lastError();
    }

    const std::int32_t dsr = AddOPCItem(c, g, "ns=1;s=Linha1.DSR");
    const std::int32_t other = group(c);
    WTVariant v{};
    EXPECT_EQ(AddOPCItem(c, g + 1000, "ns=1;s=Linha1.DSR"), WT_INVALID_HANDLE);
    EXPECT_EQ(ReadOPCItem(c, other, dsr, &v, nullptr, nullptr), WT_E_HANDLE);
    EXPECT_EQ(ReadOPCItem(c + 1000, g, dsr, &v, nullptr, nullptr), WT_E_HANDLE);
    EXPECT_EQ(WriteOPCItem(c, g, dsr, nullptr, 0), WT_E_ARGUMENT);
    EXPECT_EQ(RemoveOPCItem(c, other, dsr), WT_E_HANDLE);

    char name[8];
    EXPECT_EQ(GetOPCItemName(c, 100000, name, sizeof name), WT_E_RANGE);
    EXPECT_EQ(GetOPCItemName(c, 0, name, sizeof name), WT_E_TRUNCATED);
    EXPECT_EQ(std::strlen(name), sizeof name - 1);
    EXPECT_EQ(DisconnectOPC(c), WT_OK);
}

// The station's read of one box: DTR and the 32 data tags in one Read request, so a box that
// the PLC writes meanwhile cannot tear it. Once over the data tags of a line, once over the 32
// elements of the array line.
TEST_F(TagClient, OneBoxInOneReadRequest) {
    const std::string box = "00012345600000012341R1 05%12345g";
    ASSERT_EQ(box.size(), static_cast<std::size_t>(kDataTags));
    struct Line {
        std::string dtr;
        std::string data; // + index + "]"
    };
    const Line lines[] = {{"ns=1;s=Linha1.DTR", "ns=1;s=Linha1.DATA["},
                          {"ns=1;s=Linha3.DTR", "ns=1;s=Linha3.DADOS["}};
    const std::int32_t c = connect();
    ASSERT_GT(c, 0);
    const std::int32_t g = group(c);
    const std::int32_t counter = item(c, g, "ns=1;s=Diagnostico.Leituras");
    for (const Line& line : lines) {
        SCOPED_TRACE(line.dtr);
        std::vector<std::int32_t> items = {item(c, g, line.dtr)};
        for (int i = 0; i < kDataTags; ++i) {
            items.push_back(item(c, g, line.data + std::to_string(i) + "]"));
            write(c, g, items.back(), integer(static_cast<unsigned char>(box[i])));
        }
        write(c, g, items.front(), text("1"));

        const unsigned long before = std::stoul(read(c, g, counter));
        std::vector<WTVariant> values(items.size());
        std::vector<std::int32_t> qualities(items.size(), -1);
        ASSERT_EQ(ReadOPCItems(c, g, static_cast<std::int32_t>(items.size()), items.data(),
                               values.data(), qualities.data()),
                  WT_OK)
            << lastError();
        EXPECT_EQ(std::stoul(read(c, g, counter)), before + 2)
            << "one request for the box, one for the counter";
        EXPECT_STREQ(values[0].text, "1");
        std::string received;
        for (std::size_t i = 1; i < values.size(); ++i) {
            EXPECT_EQ(qualities[i], WT_QUALITY_GOOD);
            received += static_cast<char>(std::stoi(values[i].text));
        }
        EXPECT_EQ(received, box);
    }

    std::int32_t handles[] = {counter, counter + 100000};
    WTVariant values[2];
    struct Refused {
        std::int32_t count;
        const std::int32_t* items;
        WTVariant* values;
        std::int32_t status;
    };
    const Refused refused[] = {{0, handles, values, WT_E_ARGUMENT},
                               {1025, handles, values, WT_E_ARGUMENT},
                               {1, nullptr, values, WT_E_ARGUMENT},
                               {1, handles, nullptr, WT_E_ARGUMENT},
                               {2, handles, values, WT_E_HANDLE}};
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.count);
        EXPECT_EQ(ReadOPCItems(c, g, r.count, r.items, r.values, nullptr), r.status);
    }
    EXPECT_EQ(ReadOPCItems(c, g + 1000, 1, handles, values, nullptr), WT_E_HANDLE);
    EXPECT_EQ(DisconnectOPC(c), WT_OK);
}

// Elements of an array node as tags: each read and written alone; past the end a bad value,
// alone or among good ones; the whole array stays no tag value; a scalar has no elements.
TEST_F(TagClient, ArrayElementsAreTags) {
    const std::int32_t c = connect();
    ASSERT_GT(c, 0);
    const std::int32_t g = group(c);
    const std::int32_t first = item(c, g, "ns=1;s=Linha3.DADOS[0]");
    const std::int32_t fifth = item(c, g, "ns=1;s=Linha3.DADOS[5]");
    const std::int32_t last = item(c, g, "ns=1;s=Linha3.DADOS[31]");
    const std::int32_t beyond = item(c, g, "ns=1;s=Linha3.DADOS[32]");
    const std::int32_t number = item(c, g, "ns=1;s=Tipos.Vetor[1]");

    EXPECT_EQ(read(c, g, first), "0");
    write(c, g, fifth, text("65"));
    EXPECT_EQ(read(c, g, fifth), "65");
    EXPECT_EQ(read(c, g, first), "0") << "only the element was written";
    EXPECT_EQ(read(c, g, number), "2");
    write(c, g, number, text("7"));
    WTVariant v{};
    ASSERT_EQ(ReadOPCItem(c, g, number, &v, nullptr, nullptr), WT_OK) << lastError();
    EXPECT_EQ(v.type, WT_VT_INTEGER);
    EXPECT_EQ(v.integer, 7);

    std::int32_t quality = -1;
    EXPECT_EQ(ReadOPCItem(c, g, beyond, &v, nullptr, &quality), WT_E_QUALITY);
    EXPECT_EQ(quality, WT_QUALITY_BAD);
    EXPECT_STREQ(v.text, "");
    EXPECT_TRUE(StatusCodes::isBad(WTLastStatusCode()));
    const WTVariant one = text("1");
    EXPECT_EQ(WriteOPCItem(c, g, beyond, &one, 0), WT_E_SERVER) << lastError();
    const std::int32_t mixed[] = {first, beyond, last};
    WTVariant values[3];
    std::int32_t qualities[3];
    EXPECT_EQ(ReadOPCItems(c, g, 3, mixed, values, qualities), WT_E_QUALITY);
    EXPECT_STREQ(values[0].text, "0");
    EXPECT_EQ(qualities[0], WT_QUALITY_GOOD);
    EXPECT_STREQ(values[1].text, "");
    EXPECT_EQ(qualities[1], WT_QUALITY_BAD);
    EXPECT_STREQ(values[2].text, "0");
    EXPECT_EQ(qualities[2], WT_QUALITY_GOOD);

    const std::int32_t whole = item(c, g, "ns=1;s=Linha3.DADOS");
    EXPECT_EQ(ReadOPCItem(c, g, whole, &v, nullptr, nullptr), WT_E_TYPE);

    struct Refused {
        const char* name;
        std::uint32_t status;
    };
    const Refused refused[] = {
        {"ns=1;s=Linha1.DSR[0]", StatusCodes::BadIndexRangeInvalid},
        {"ns=1;s=NaoExiste[0]", StatusCodes::BadNodeIdUnknown},
        {"ns=1;s=Linha3.DADOS[-1]", StatusCodes::BadNodeIdUnknown},
        {"ns=1;s=Linha3.DADOS[ 1]", StatusCodes::BadNodeIdUnknown},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(AddOPCItem(c, g, r.name), WT_INVALID_HANDLE);
        EXPECT_EQ(WTLastStatusCode(), r.status) << lastError();
    }
    EXPECT_EQ(DisconnectOPC(c), WT_OK);
}

// With a token lifetime of 2.5 s the channel must renew its token to keep working.
class ShortTokenLifetime : public TagClient {
protected:
    std::vector<std::string> serverArgs() const override { return {"--token-lifetime", "2500"}; }
};

TEST_F(ShortTokenLifetime, ChannelRenewsItsToken) {
    namespace ua = wtclient::opcua;
    ua::SecureChannel channel;
    ua::Session session(channel);
    const auto timeout = std::chrono::milliseconds(kTimeoutMs);
    channel.open("127.0.0.1", server_.port(), server_.url(), 3600000, timeout);
    EXPECT_EQ(channel.revisedLifetimeMs(), 2500u);
    session.create(server_.url(), timeout);
    const std::uint32_t firstToken = channel.tokenId();
    const ua::ReadValueId dsr{ua::NodeId::string(1, "Linha1.DSR"), ua::AttributeId::Value};

    const std::int32_t c = connect();
    ASSERT_GT(c, 0);
    const std::int32_t g = group(c);
    const std::int32_t item = AddOPCItem(c, g, "ns=1;s=Linha1.DSR");
    // Past three lifetimes, reading all along through both the function set and the channel.
    const auto end = Clock::now() + std::chrono::milliseconds(3 * 2500 + 500);
    while (Clock::now() < end) {
        read(c, g, item);
        EXPECT_TRUE(ua::StatusCodes::isGood(session.read({dsr}, 0, timeout).front().status));
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    EXPECT_NE(channel.tokenId(), firstToken);
    EXPECT_EQ(DisconnectOPC(c), WT_OK) << lastError();
    EXPECT_TRUE(session.close(timeout));
    channel.close(timeout);
}

// A station that only waits sends nothing but its Publish requests: those must renew the
// channel's token by themselves, and keep the subscription alive, past three lifetimes.
TEST_F(ShortTokenLifetime, IdleSubscriptionRenewsTheChannelByItself) {
    namespace ua = wtclient::opcua;
    using Wait = wtclient::TagSubscriptions::Wait;
    const auto timeout = std::chrono::milliseconds(kTimeoutMs);
    ua::SecureChannel channel;
    ua::Session session(channel);
    wtclient::TagSubscriptions subscriptions(channel, session);
    // The channel's reader calls into the subscriptions: it ends first.
    struct CloseFirst {
        ua::SecureChannel& channel;
        ~CloseFirst() { channel.close(std::chrono::milliseconds(0)); }
    } closeFirst{channel};
    channel.open("127.0.0.1", server_.port(), server_.url(), 3600000, timeout);
    session.create(server_.url(), timeout);
    subscriptions.add(1, {ua::NodeId::string(1, "Linha1.DTR"), ua::AttributeId::Value}, false, 0,
                      timeout);
    ua::DataValue value;
    ASSERT_EQ(subscriptions.wait(1, std::chrono::seconds(5), timeout, &value), Wait::Changed);
    const std::uint32_t firstToken = channel.tokenId();

    EXPECT_EQ(subscriptions.wait(1, std::chrono::milliseconds(3 * 2500 + 500), timeout, &value),
              Wait::TimedOut);
    EXPECT_NE(channel.tokenId(), firstToken);
    const std::int32_t plc = connect();
    const std::int32_t pg = group(plc);
    write(plc, pg, item(plc, pg, "ns=1;s=Linha1.DTR"), text("1"));
    EXPECT_EQ(subscriptions.wait(1, std::chrono::seconds(5), timeout, &value), Wait::Changed);
    EXPECT_EQ(value.value.textValue(), "1");
    EXPECT_EQ(DisconnectOPC(plc), WT_OK) << lastError();
    subscriptions.stop();
    EXPECT_TRUE(session.close(timeout));
}

// The cycle thread reads while the main thread writes the handshake; on two connections at
// once, each of its own.
TEST_F(TagClient, TwoThreadsAndTwoConnections) {
    const std::int32_t c1 = connect();
    const std::int32_t c2 = connect();
    ASSERT_GT(c1, 0);
    ASSERT_GT(c2, 0);
    ASSERT_NE(c1, c2);
    const std::int32_t g1 = group(c1);
    const std::int32_t g2 = group(c2);
    const std::int32_t dtr = AddOPCItem(c1, g1, "ns=1;s=Linha1.DTR");
    const std::int32_t dsr = AddOPCItem(c2, g2, "ns=2;s=Linha2.DSR");
    ASSERT_GT(dtr, 0);
    ASSERT_GT(dsr, 0);

    std::atomic<int> failures{0};
    std::thread cycle([&] {
        for (int i = 0; i < 200; ++i) {
            WTVariant v{};
            if (ReadOPCItem(c1, g1, dtr, &v, nullptr, nullptr) != WT_OK) {
                ++failures;
            }
        }
    });
    for (int i = 0; i < 200; ++i) {
        const WTVariant v = text(i % 2 ? "1" : "0");
        if (WriteOPCItem(c2, g2, dsr, &v, 0) != WT_OK) {
            ++failures;
        }
    }
    cycle.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(read(c2, g2, dsr), "1");
    EXPECT_EQ(DisconnectOPC(c1), WT_OK);
    EXPECT_EQ(read(c2, g2, dsr), "1") << "the other connection goes on";
    EXPECT_EQ(DisconnectOPC(c2), WT_OK);
}

} // namespace
