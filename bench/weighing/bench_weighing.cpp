// Scale string parsing: strings per second through processarString and megabytes per second of
// TCP stream through geraStringLeitura (one byte per character on the wire).
#include "weighing/TBalanca.h"

#include <QStringList>

#include <benchmark/benchmark.h>

using korvo::weighing::TBalanca;

namespace {

TBalanca demoScale() {
    TBalanca b;
    b.FPosicaoInicioPeso = 1;
    b.FTamanhoPeso = 7;
    b.FCasasDecimaisPeso = 3;
    b.FPosicaoCaracterEstabilizacao = 8;
    b.FCaracterPesoEstavel = QStringLiteral("S");
    b.FUtilizaEstabilizacaoBalanca = 1;
    b.FTamanhoBuffer = 8;
    b.FCaracterInicioString = 2;
    return b;
}

// A scale settling on a weight: changing, then repeating; stable and unstable marks; one
// string with a separator and one that is not a number.
const QStringList kStrings{
    QStringLiteral("0020650M"), QStringLiteral("0020790M"),     QStringLiteral("0020800M"),
    QStringLiteral("0020800S"), QStringLiteral("0020800S"),     QStringLiteral("020.800S"),
    QStringLiteral("00-0800M"), QStringLiteral("0020800S\r\n"),
};

void BM_ProcessarString(benchmark::State& state) {
    TBalanca b = demoScale();
    b.FUtilizaEstabilizacaoBalanca = static_cast<std::int16_t>(state.range(0));
    b.FQuantidadeVerificacoesPeso = 3;
    qsizetype i = 0;
    for (auto _ : state) {
        b.processarString(kStrings.at(i));
        benchmark::DoNotOptimize(b.FPeso);
        i = (i + 1) % kStrings.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ProcessarString)->ArgName("mode")->Arg(1)->Arg(0);

// The stream of a network scale: frames of STX and 10 characters with some noise between them,
// arriving in chunks of the given size.
void BM_GeraStringLeitura(benchmark::State& state) {
    QString stream;
    for (int i = 0; i < 1000; ++i) {
        if (i % 10 == 0)
            stream += QStringLiteral("xx");
        stream += QChar(2) + QString::number(20000 + i).rightJustified(7, QLatin1Char('0')) +
                  QStringLiteral("S\r\n");
    }
    const qsizetype size = state.range(0);
    QStringList chunks;
    for (qsizetype at = 0; at < stream.size(); at += size)
        chunks << stream.mid(at, size);
    TBalanca b = demoScale();
    b.FTamanhoBuffer = 10;
    std::int64_t frames = 0;
    for (auto _ : state) {
        for (const QString& chunk : chunks) {
            QString frame = b.geraStringLeitura(chunk);
            while (!frame.isEmpty()) {
                ++frames;
                frame = b.geraStringLeitura(QString());
            }
        }
    }
    state.SetBytesProcessed(state.iterations() * stream.size());
    state.counters["frames"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GeraStringLeitura)->ArgName("chunk")->Arg(1)->Arg(8)->Arg(64)->Arg(512);

} // namespace

BENCHMARK_MAIN();
