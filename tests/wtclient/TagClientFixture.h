#pragma once

#include "OpcUaTestServer.h"
#include "WTClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

// The end-to-end tests' fixture: one simulated PLC per test, the library's time-out set short,
// and the calls the tests repeat.
class TagClient : public ::testing::Test {
protected:
    static constexpr int kTimeoutMs = 1500;

    void SetUp() override;
    virtual std::vector<std::string> serverArgs() const { return {}; }

    std::int32_t connect();
    std::int32_t group(std::int32_t connection);
    std::int32_t item(std::int32_t connection, std::int32_t group, const std::string& tag);
    // Reads and checks the value's quality and time stamp; its text.
    std::string read(std::int32_t c, std::int32_t g, std::int32_t item);
    void write(std::int32_t c, std::int32_t g, std::int32_t item, const WTVariant& v);

    OpcUaTestServer server_;
};

using Clock = std::chrono::steady_clock;

WTVariant text(const std::string& s);
WTVariant integer(std::int64_t n);
std::string lastError();
