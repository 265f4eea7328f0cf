// Label preview figures: the demo box label rendered from its ZPL to a picture at 203, 300 and
// 600 dpi (fonts loaded, commands read, text and barcode drawn, picture made 1-bit), and the
// label with every command the renderer knows.
//
//   bench_label_preview [--benchmark_filter=...]
#include "labels/ZplRenderer.h"

#include <QFile>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

using korvo::labels::ZplRenderer;

namespace {

QByteArray fixture(const QString& name) {
    QFile f(QStringLiteral(KORVO_LABELS_GOLDEN "/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void render(benchmark::State& state, const QByteArray& zpl, int dpi) {
    if (zpl.isEmpty()) {
        state.SkipWithError("fixture not found");
        return;
    }
    QSize size;
    for (auto _ : state) {
        const ZplRenderer::Resultado result = ZplRenderer::renderizar(zpl, dpi);
        size = result.imagem.size();
        benchmark::DoNotOptimize(result.imagem.constBits());
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["dots"] = double(size.width()) * size.height();
}

void BM_RenderDemoBoxLabel(benchmark::State& state) {
    const int dpi = static_cast<int>(state.range(0));
    render(state, fixture(QStringLiteral("caixa_zpl_%1.zpl").arg(dpi)), dpi);
}
BENCHMARK(BM_RenderDemoBoxLabel)
    ->ArgName("dpi")
    ->Arg(203)
    ->Arg(300)
    ->Arg(600)
    ->Unit(benchmark::kMillisecond);

void BM_RenderEveryCommandLabel(benchmark::State& state) {
    render(state, fixture(QStringLiteral("recursos_zpl.zpl")), 203);
}
BENCHMARK(BM_RenderEveryCommandLabel)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    // The process's first label also loads the platform's font database; it is not a label's cost.
    ZplRenderer::renderizar("^XA^FDx^FS^XZ");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
