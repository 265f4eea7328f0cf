// A PLC that crashes or hangs, against the simulated PLC: the connection is marked lost and every
// later call on it fails at once; a blocked wait wakes at once; CancelOPC frees the threads stuck
// on a hung PLC; a lost connection is released without waiting; a PLC that comes back on its
// port takes a new connection.
#include "TagClientFixture.h"
#include "opcua/StatusCodes.h"

#include <atomic>
#include <thread>

namespace {

using namespace std::chrono_literals;
using wtclient::opcua::StatusCodes;

class LostConnection : public TagClient {
protected:
    struct Watched {
        std::int32_t c = -1, g = -1, dtr = -1, s = -1;
    };

    // A connection with a subscription on DTR whose first notification is taken.
    Watched watch() {
        Watched w;
        w.c = connect();
        w.g = group(w.c);
        w.dtr = item(w.c, w.g, "ns=1;s=Linha1.DTR");
        w.s = AddOPCSubscription(w.c, w.g, w.dtr, 0);
        EXPECT_GT(w.s, 0) << lastError();
        EXPECT_EQ(WaitOPCSubscription(w.c, w.s, 5000, nullptr, nullptr), WT_OK) << lastError();
        return w;
    }

    // Every call on a lost connection fails at once; it is released without a word to the
    // server.
    void expectLostAndReleased(const Watched& w) {
        const auto start = Clock::now();
        WTVariant v{};
        EXPECT_EQ(OPCConnectionState(w.c), WT_E_CONNECTION);
        EXPECT_TRUE(StatusCodes::isBad(WTLastStatusCode()));
        EXPECT_EQ(ReadOPCItem(w.c, w.g, w.dtr, &v, nullptr, nullptr), WT_E_CONNECTION);
        EXPECT_EQ(ReadOPCItems(w.c, w.g, 1, &w.dtr, &v, nullptr), WT_E_CONNECTION);
        const WTVariant one = text("1");
        EXPECT_EQ(WriteOPCItem(w.c, w.g, w.dtr, &one, 0), WT_E_CONNECTION);
        EXPECT_EQ(AddOPCItem(w.c, w.g, "ns=1;s=Linha1.DSR"), WT_INVALID_HANDLE);
        EXPECT_EQ(AddOPCSubscription(w.c, w.g, w.dtr, 0), WT_INVALID_HANDLE);
        EXPECT_EQ(WaitOPCSubscription(w.c, w.s, 5000, &v, nullptr), WT_E_CONNECTION);
        EXPECT_EQ(DisconnectOPC(w.c), WT_E_CONNECTION) << "released, but the server was not told";
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(kTimeoutMs))
            << "nothing waited for the server";
        EXPECT_EQ(OPCConnectionState(w.c), WT_E_HANDLE);
        EXPECT_EQ(DisconnectOPC(w.c), WT_E_HANDLE);
    }
};

TEST_F(LostConnection, KilledServerWakesTheWaitAndARestartedOneConnects) {
    const Watched w = watch();
    std::atomic<std::int32_t> waited{1};
    std::thread waiter([&] { waited = WaitOPCSubscription(w.c, w.s, 20000, nullptr, nullptr); });
    std::this_thread::sleep_for(200ms);
    const auto killed = Clock::now();
    server_.kill();
    waiter.join();
    EXPECT_EQ(waited.load(), WT_E_CONNECTION);
    EXPECT_LT(Clock::now() - killed, 5s) << "at once, not after the wait's 20 s";
    expectLostAndReleased(w);

    EXPECT_EQ(ConnectOPC("", server_.url().c_str(), 1), WT_INVALID_HANDLE);
    std::string error;
    ASSERT_TRUE(server_.restart(&error)) << error;
    const Watched again = watch();
    EXPECT_EQ(read(again.c, again.g, again.dtr), "0");
    EXPECT_EQ(OPCConnectionState(again.c), WT_OK);
    EXPECT_EQ(DisconnectOPC(again.c), WT_OK) << lastError();
}

TEST_F(LostConnection, FrozenServerTimesOutAndCancelFreesItsCallers) {
    const Watched cancelled = watch();
    const Watched timedOut = watch();
    const Watched silent = watch();
    server_.freeze();

    // A wait and a read stuck on the frozen server, with a time-out far away: CancelOPC from
    // this thread ends both at once.
    WTSetTimeout(10000);
    std::atomic<std::int32_t> waited{1};
    std::atomic<std::int32_t> readStatus{1};
    std::thread waiter(
        [&] { waited = WaitOPCSubscription(cancelled.c, cancelled.s, 20000, nullptr, nullptr); });
    std::thread reader([&] {
        WTVariant v{};
        readStatus = ReadOPCItem(cancelled.c, cancelled.g, cancelled.dtr, &v, nullptr, nullptr);
    });
    std::this_thread::sleep_for(300ms);
    const auto start = Clock::now();
    EXPECT_EQ(CancelOPC(cancelled.c), WT_OK);
    EXPECT_LT(Clock::now() - start, 1s) << "CancelOPC never waits";
    waiter.join();
    reader.join();
    EXPECT_LT(Clock::now() - start, 2s) << "woken by the cancel, not by the 10 s time-out";
    EXPECT_EQ(waited.load(), WT_E_CONNECTION);
    EXPECT_EQ(readStatus.load(), WT_E_CONNECTION);
    EXPECT_EQ(OPCConnectionState(cancelled.c), WT_E_CONNECTION);
    EXPECT_EQ(WTLastStatusCode(), StatusCodes::BadRequestCancelledByClient);
    expectLostAndReleased(cancelled);
    EXPECT_EQ(CancelOPC(cancelled.c), WT_E_HANDLE);

    // A read that times out loses the connection.
    WTSetTimeout(kTimeoutMs);
    WTVariant v{};
    EXPECT_EQ(ReadOPCItem(timedOut.c, timedOut.g, timedOut.dtr, &v, nullptr, nullptr),
              WT_E_TIMEOUT);
    EXPECT_EQ(WTLastStatusCode(), StatusCodes::BadTimeout);
    expectLostAndReleased(timedOut);

    // A wait on a server silent for longer than its keep-alive and the time-out does too.
    EXPECT_EQ(WaitOPCSubscription(silent.c, silent.s, 20000, nullptr, nullptr), WT_E_CONNECTION);
    EXPECT_EQ(WTLastStatusCode(), StatusCodes::BadTimeout);
    expectLostAndReleased(silent);

    server_.resume();
    const std::int32_t c = connect();
    EXPECT_EQ(OPCConnectionState(c), WT_OK);
    EXPECT_EQ(DisconnectOPC(c), WT_OK) << lastError();
}

} // namespace
