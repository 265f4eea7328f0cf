#include "TagClientFixture.h"

#include <cstring>

void TagClient::SetUp() {
    const std::string why = OpcUaTestServer::unavailableReason();
    if (!why.empty()) {
        GTEST_SKIP() << "no simulated PLC: " << why;
    }
    std::string error;
    ASSERT_TRUE(server_.start(WTCLIENT_TEST_SERVER_SCRIPT, serverArgs(), &error)) << error;
    WTSetTimeout(kTimeoutMs);
}

std::int32_t TagClient::connect() {
    const std::int32_t c = ConnectOPC("", server_.url().c_str(), 1);
    EXPECT_GT(c, 0) << lastError();
    return c;
}

std::int32_t TagClient::group(std::int32_t connection) {
    std::int32_t rate = 0;
    float deadBand = 0.0f;
    const std::int32_t g = AddOPCGroup(connection, "", &rate, &deadBand);
    EXPECT_GT(g, 0) << lastError();
    return g;
}

std::int32_t TagClient::item(std::int32_t connection, std::int32_t group, const std::string& tag) {
    const std::int32_t i = AddOPCItem(connection, group, tag.c_str());
    EXPECT_GT(i, 0) << tag << ": " << lastError();
    return i;
}

std::string TagClient::read(std::int32_t c, std::int32_t g, std::int32_t item) {
    WTVariant v{};
    WTFileTime stamp = 0;
    std::int32_t quality = -1;
    const std::int32_t status = ReadOPCItem(c, g, item, &v, &stamp, &quality);
    EXPECT_EQ(status, WT_OK) << lastError();
    EXPECT_EQ(quality, WT_QUALITY_GOOD);
    EXPECT_NE(stamp, 0);
    double date = 0;
    EXPECT_EQ(ConvertFileTimeToVBDate(&stamp, &date), WT_OK);
    EXPECT_GT(date, 45000.0); // a date of this century
    return v.text;
}

void TagClient::write(std::int32_t c, std::int32_t g, std::int32_t item, const WTVariant& v) {
    EXPECT_EQ(WriteOPCItem(c, g, item, &v, 0), WT_OK) << lastError();
}

WTVariant text(const std::string& s) {
    WTVariant v{};
    v.type = WT_VT_TEXT;
    std::strncpy(v.text, s.c_str(), WT_MAX_TEXT);
    return v;
}

WTVariant integer(std::int64_t n) {
    WTVariant v{};
    v.type = WT_VT_INTEGER;
    v.integer = n;
    return v;
}

std::string lastError() {
    char buffer[512];
    WTLastErrorText(buffer, sizeof buffer);
    return buffer;
}
