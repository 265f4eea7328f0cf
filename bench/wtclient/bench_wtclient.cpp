// Round trips of tag reads against the simulated PLC on 127.0.0.1: one tag; the 32 data tags of
// one box read one call per tag, as the station used to; the DTR and 32 data tags of one box in
// one ReadOPCItems request; one handshake write. Then waiting instead of polling: how long a
// change written by a second client takes to end a WaitOPCSubscription, and the CPU a station
// spends while it waits 10 s on a subscription with nothing changing.
// Figures only; nothing is asserted.
#include "OpcUaTestServer.h"
#include "WTClient.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

std::int32_t connection = -1;
std::int32_t group = -1;
std::int32_t dsr = -1;
std::int32_t box[33]; // DTR, then the 32 data tags
std::int32_t* const data = box + 1;
std::int32_t subscription = -1;
std::string url;

void readOrFail(benchmark::State& state, std::int32_t item) {
    WTVariant value;
    WTFileTime stamp;
    std::int32_t quality;
    if (ReadOPCItem(connection, group, item, &value, &stamp, &quality) != WT_OK) {
        state.SkipWithError("read failed");
    }
}

void BM_ReadOneTag(benchmark::State& state) {
    for (auto _ : state) {
        readOrFail(state, data[0]);
    }
}

void BM_Read32Tags(benchmark::State& state) {
    for (auto _ : state) {
        for (int i = 0; i < 32; ++i) {
            readOrFail(state, data[i]);
        }
    }
}

void BM_ReadBoxInOneRequest(benchmark::State& state) {
    WTVariant values[33];
    std::int32_t qualities[33];
    for (auto _ : state) {
        if (ReadOPCItems(connection, group, 33, box, values, qualities) != WT_OK) {
            state.SkipWithError("ReadOPCItems failed");
        }
    }
}

void BM_WriteOneTag(benchmark::State& state) {
    WTVariant value{};
    value.type = WT_VT_TEXT;
    int i = 0;
    for (auto _ : state) {
        std::strcpy(value.text, (i++ % 2) ? "1" : "0");
        if (WriteOPCItem(connection, group, dsr, &value, 0) != WT_OK) {
            state.SkipWithError("write failed");
        }
    }
}

// From just before the second client's write of DTR to the return of the wait that it ends.
void BM_ChangeToWaitReturn(benchmark::State& state) {
    // The PLC's side: a second client that writes DTR. Connected here, since a server may drop
    // a connection that stays silent while the other benchmarks run.
    const std::int32_t plc = ConnectOPC("", url.c_str(), 1);
    const std::int32_t plcGroup = AddOPCGroup(plc, "", nullptr, nullptr);
    const std::int32_t plcDtr = AddOPCItem(plc, plcGroup, "ns=1;s=Linha1.DTR");
    if (plcDtr < 0) {
        state.SkipWithError("cannot connect the PLC's side");
    }
    int i = 0;
    for (auto _ : state) {
        std::atomic<Clock::rep> writtenAt{0};
        const std::string next = std::to_string(++i % 2);
        std::thread writer([&] {
            // The wait blocks first; the change then falls anywhere in the server's publishing
            // cycle, as a PLC's does.
            std::this_thread::sleep_for(std::chrono::microseconds(20000 + (i * 3700) % 10000));
            WTVariant v{};
            v.type = WT_VT_TEXT;
            std::strcpy(v.text, next.c_str());
            writtenAt = Clock::now().time_since_epoch().count();
            WriteOPCItem(plc, plcGroup, plcDtr, &v, 0);
        });
        WTVariant value{};
        const std::int32_t status =
            WaitOPCSubscription(connection, subscription, 5000, &value, nullptr);
        const auto woke = Clock::now();
        writer.join();
        if (status != WT_OK || next != value.text) {
            state.SkipWithError("the wait did not see the change");
            break;
        }
        const Clock::time_point written{Clock::duration(writtenAt.load())};
        state.SetIterationTime(std::chrono::duration<double>(woke - written).count());
    }
    DisconnectOPC(plc);
}

double cpuSeconds(int who) {
    rusage usage{};
    ::getrusage(who, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A thread blocked 10 s in WaitOPCSubscription while nothing changes (keep-alives only): the
// CPU of that thread and of the whole process (the library's reader thread included), as a
// percentage of one core.
void BM_IdleWaitCpu(benchmark::State& state) {
    for (auto _ : state) {
        double waiterCpu = 0;
        std::int32_t status = 0;
        const double processBefore = cpuSeconds(RUSAGE_SELF);
        const auto start = Clock::now();
        std::thread waiter([&] {
            const double before = cpuSeconds(RUSAGE_THREAD);
            status = WaitOPCSubscription(connection, subscription, 10000, nullptr, nullptr);
            waiterCpu = cpuSeconds(RUSAGE_THREAD) - before;
        });
        waiter.join();
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        const double process = cpuSeconds(RUSAGE_SELF) - processBefore;
        if (status != WT_E_TIMEOUT) {
            state.SkipWithError("something changed during the idle wait");
            break;
        }
        state.SetIterationTime(wall);
        state.counters["waiter_cpu_pct"] = 100.0 * waiterCpu / wall;
        state.counters["process_cpu_pct"] = 100.0 * process / wall;
    }
}

BENCHMARK(BM_ReadOneTag)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Read32Tags)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ReadBoxInOneRequest)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_WriteOneTag)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ChangeToWaitReturn)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(50)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_IdleWaitCpu)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

bool prepare(const OpcUaTestServer& server) {
    url = server.url();
    connection = ConnectOPC("", url.c_str(), 1);
    std::int32_t rate = 0;
    float deadBand = 0.0f;
    group = AddOPCGroup(connection, "", &rate, &deadBand);
    dsr = AddOPCItem(connection, group, "ns=1;s=Linha1.DSR");
    box[0] = AddOPCItem(connection, group, "ns=1;s=Linha1.DTR");
    for (int i = 0; i < 32; ++i) {
        data[i] = AddOPCItem(connection, group,
                             ("ns=1;s=Linha1.DATA[" + std::to_string(i) + "]").c_str());
    }
    subscription = AddOPCSubscription(connection, group, box[0], 0);
    // The first notification, the value at subscribing, is not a change to time.
    return connection > 0 && group > 0 && dsr > 0 && data[31] > 0 && subscription > 0 &&
           WaitOPCSubscription(connection, subscription, 5000, nullptr, nullptr) == WT_OK;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const std::string why = OpcUaTestServer::unavailableReason();
    if (!why.empty()) {
        std::fprintf(stderr, "no simulated PLC: %s\n", why.c_str());
        return 1;
    }
    OpcUaTestServer server;
    std::string error;
    if (!server.start(WTCLIENT_TEST_SERVER_SCRIPT, {}, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    if (!prepare(server)) {
        std::fprintf(stderr, "cannot prepare the tags and the subscription\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DisconnectOPC(connection);
    return 0;
}
