// Round trip of tag reads against the simulated PLC on 127.0.0.1: one tag, and the 32 data tags
// of one box read as the station reads them, one call per tag. Also one handshake write.
// Figures only; nothing is asserted.
#include "OpcUaTestServer.h"
#include "WTClient.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::int32_t connection = -1;
std::int32_t group = -1;
std::int32_t dsr = -1;
std::int32_t data[32];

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
        for (std::int32_t item : data) {
            readOrFail(state, item);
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

BENCHMARK(BM_ReadOneTag)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Read32Tags)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_WriteOneTag)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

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
    connection = ConnectOPC("", server.url().c_str(), 1);
    std::int32_t rate = 0;
    float deadBand = 0.0f;
    group = AddOPCGroup(connection, "", &rate, &deadBand);
    dsr = AddOPCItem(connection, group, "ns=1;s=Linha1.DSR");
    for (int i = 0; i < 32; ++i) {
        data[i] = AddOPCItem(connection, group,
                             ("ns=1;s=Linha1.DATA[" + std::to_string(i) + "]").c_str());
    }
    if (connection < 0 || group < 0 || dsr < 0 || data[31] < 0) {
        std::fprintf(stderr, "cannot prepare the tags\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DisconnectOPC(connection);
    return 0;
}
