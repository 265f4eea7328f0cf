// Waiting for a tag to change instead of polling it, against the simulated PLC: a change made by
// another client wakes the wait, a change made between two waits is not missed, other calls on
// the connection go on while a wait blocks, and releasing the connection ends the wait.
#include "TagClientFixture.h"

#include <atomic>
#include <thread>

namespace {

using namespace std::chrono_literals;

// A wait on another thread, its result and its value.
class Waiter {
public:
    Waiter(std::int32_t connection, std::int32_t subscription, std::int32_t timeoutMs)
        : thread_([=, this] {
              WTVariant v{};
              status_ = WaitOPCSubscription(connection, subscription, timeoutMs, &v, nullptr);
              value_ = v.text;
          }) {
        std::this_thread::sleep_for(100ms); // let it block first
    }
    std::int32_t result() {
        thread_.join();
        return status_;
    }
    const std::string& value() const { return value_; }

private:
    std::int32_t status_ = 1;
    std::string value_;
    std::thread thread_;
};

TEST_F(TagClient, SubscriptionWakesTheWaitOnAChange) {
    const std::int32_t c = connect();
    ASSERT_GT(c, 0);
    const std::int32_t g = group(c);
    const std::int32_t dtr = item(c, g, "ns=1;s=Linha1.DTR");
    const std::int32_t element = item(c, g, "ns=1;s=Linha3.DADOS[2]");
    const std::int32_t s = AddOPCSubscription(c, g, dtr, 0);
    ASSERT_GT(s, 0) << lastError();
    const std::int32_t se = AddOPCSubscription(c, g, element, 0);
    ASSERT_GT(se, 0) << lastError();
    // The PLC's side: another client writes the tags.
    const std::int32_t plc = connect();
    const std::int32_t pg = group(plc);
    const std::int32_t plcDtr = item(plc, pg, "ns=1;s=Linha1.DTR");
    const std::int32_t plcElement = item(plc, pg, "ns=1;s=Linha3.DADOS[2]");

    // The first notification brings the value at subscribing; an element comes as a scalar.
    WTVariant v{};
    std::int32_t quality = -1;
    ASSERT_EQ(WaitOPCSubscription(c, s, 5000, &v, &quality), WT_OK) << lastError();
    EXPECT_STREQ(v.text, "0");
    EXPECT_EQ(quality, WT_QUALITY_GOOD);
    ASSERT_EQ(WaitOPCSubscription(c, se, 5000, &v, nullptr), WT_OK) << lastError();
    EXPECT_STREQ(v.text, "0");
    EXPECT_EQ(v.type, WT_VT_TEXT);

    const auto start = Clock::now();
    EXPECT_EQ(WaitOPCSubscription(c, s, 300, &v, nullptr), WT_E_TIMEOUT) << "nothing changed";
    EXPECT_GE(Clock::now() - start, 300ms);

    Waiter woken(c, s, 5000);
    write(plc, pg, plcDtr, text("1"));
    EXPECT_EQ(woken.result(), WT_OK) << "woken by the change, not by the time-out";
    EXPECT_EQ(woken.value(), "1");

    // Changes made while nobody waits are kept, the newest value only, and taken once.
    write(plc, pg, plcElement, text("66"));
    write(plc, pg, plcDtr, text("2"));
    write(plc, pg, plcDtr, text("0"));
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(WaitOPCSubscription(c, s, 0, &v, nullptr), WT_OK);
    EXPECT_STREQ(v.text, "0");
    EXPECT_EQ(WaitOPCSubscription(c, se, 0, &v, nullptr), WT_OK);
    EXPECT_STREQ(v.text, "66");
    EXPECT_EQ(WaitOPCSubscription(c, s, 0, &v, nullptr), WT_E_TIMEOUT);

    // While a wait blocks, the same connection serves the other threads' calls.
    Waiter blocked(c, s, 5000);
    const std::int32_t both[] = {dtr, element};
    WTVariant values[2];
    EXPECT_EQ(ReadOPCItems(c, g, 2, both, values, nullptr), WT_OK) << lastError();
    EXPECT_STREQ(values[1].text, "66");
    write(c, g, dtr, text("1"));
    EXPECT_EQ(blocked.result(), WT_OK);
    EXPECT_EQ(blocked.value(), "1");

    EXPECT_EQ(RemoveOPCSubscription(c, se), WT_OK) << lastError();
    EXPECT_EQ(WaitOPCSubscription(c, se, 0, &v, nullptr), WT_E_HANDLE);
    EXPECT_EQ(RemoveOPCSubscription(c, se), WT_E_HANDLE);
    EXPECT_EQ(AddOPCSubscription(c, g, dtr + 100000, 0), WT_INVALID_HANDLE);
    EXPECT_EQ(AddOPCSubscription(c, g, dtr, -1), WT_INVALID_HANDLE);
    EXPECT_EQ(WaitOPCSubscription(c, s, -1, &v, nullptr), WT_E_ARGUMENT);
    EXPECT_EQ(WaitOPCSubscription(c + 100000, s, 0, &v, nullptr), WT_E_HANDLE);

    Waiter released(c, s, 20000);
    const auto disconnected = Clock::now();
    EXPECT_EQ(DisconnectOPC(c), WT_OK) << lastError();
    EXPECT_EQ(released.result(), WT_E_CONNECTION);
    EXPECT_LT(Clock::now() - disconnected, 5s) << "not after the wait's 20 s";
    EXPECT_EQ(WaitOPCSubscription(c, s, 0, &v, nullptr), WT_E_HANDLE);
    EXPECT_EQ(DisconnectOPC(plc), WT_OK) << lastError();
}

} // namespace
