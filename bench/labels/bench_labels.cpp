// Label figures: templates filled per second (no database), one new-format layout printed to a
// file port (database included), and one label job end to end to a file port.
//
//   bench_labels [--benchmark_filter=...]
#include "host/TDataModule_Library.h"
#include "hostdb/EmbeddedDatabase.h"
#include "labels/ModeloZpl.h"
#include "labels/TGeraEtiquetaTesteira.h"
#include "labels/TParametrosEtiquetaList.h"
#include "platform/db/Query.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace korvo;
using namespace korvo::labels;

namespace {

struct Ambiente {
    QTemporaryDir pasta;
    std::unique_ptr<db::Connection> conexao;
    QString porta;

    Ambiente() {
        qputenv("ClientName", "DEMO");
        const QString banco = pasta.filePath(QStringLiteral("demo.db"));
        hostdb::EmbeddedDatabase::createDemo(banco);
        conexao =
            std::make_unique<db::Connection>(std::make_unique<hostdb::EmbeddedDatabase>(banco));
        host::DataModule_Library = new host::TDataModule_Library;
        host::DataModule_Library->Database1.attach(conexao.get());
        db::Query(*conexao,
                  QStringLiteral(
                      "INSERT INTO korvo_pcp.lote_entrada (id_lote_entrada, numero_caixa, "
                      "data_producao, sequencial_produto, peso, data_validade, quantidade, "
                      "tara_total) VALUES (1, '00000001007', SYSDATE, 1001, 20.5, SYSDATE + 30, "
                      "4, 0.85)"))
            .execSql();
        porta = pasta.filePath(QStringLiteral("zebra.prn"));
    }
    ~Ambiente() {
        delete host::DataModule_Library;
        host::DataModule_Library = nullptr;
    }
};

Ambiente* ambiente = nullptr;

// A 2 KB template over 20 columns, each placeholder used about twice.
void BM_PreencherModelo20Colunas(benchmark::State& state) {
    QList<db::ColumnInfo> colunas;
    QList<Variant> linha;
    QString modelo = QStringLiteral("^XA^CI28^PW812^LL609");
    for (int c = 0; c < 20; ++c) {
        const QString nome = QStringLiteral("COLUNA_%1").arg(c);
        colunas.append({nome, c % 3 == 0 ? db::ColumnKind::Numeric : db::ColumnKind::Text});
        linha.append(c % 3 == 0 ? Variant(1234.5 + c)
                                : Variant(QStringLiteral("VALOR DA COLUNA %1").arg(c)));
        modelo += QStringLiteral("^FO30,%1^A0N,28,28^FD<<%2>>^FS").arg(30 * c).arg(nome);
    }
    while (modelo.size() < 2048)
        modelo += QStringLiteral("^FO30,600^A0N,20,20^FD<<COLUNA_%1>> <<COLUNA_%2>>^FS")
                      .arg(modelo.size() % 20)
                      .arg((modelo.size() + 7) % 20);
    modelo.truncate(2048 - 3);
    modelo += QStringLiteral("^XZ");
    for (auto _ : state)
        benchmark::DoNotOptimize(ModeloZpl::Preencher(modelo, colunas, linha));
    state.SetItemsProcessed(state.iterations());
    state.counters["template_bytes"] = static_cast<double>(modelo.size());
}
BENCHMARK(BM_PreencherModelo20Colunas);

// The demo box label: layout row, data statement, fill, write to the port, usage date.
void BM_ImprimirLayoutPortaArquivo(benchmark::State& state) {
    for (auto _ : state) {
        TParametrosEtiquetaList lista;
        lista.Add(std::make_unique<TParametrosEtiqueta>(
            TParametrosEtiqueta{QStringLiteral("NUMERO_CAIXA"),
                                Variant(QStringLiteral("00000001007")), TFieldType::ftString}));
        lista.Add(std::make_unique<TParametrosEtiqueta>(TParametrosEtiqueta{
            QStringLiteral("CODIGO_EMPRESA"), Variant(1.0), TFieldType::ftFloat}));
        lista.ImprimirLayout(ambiente->porta, QString(), QString(), 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ImprimirLayoutPortaArquivo)->Unit(benchmark::kMillisecond);

// One label job from CriarEtq to its completion, with the given pause after the label.
void BM_TrabalhoEtiquetaPortaArquivo(benchmark::State& state) {
    TEtiqueta etiqueta;
    etiqueta.imprimeTesteira = true;
    etiqueta.qtdEtiquetas = 1;
    etiqueta.idLinhaProducao = 1;
    etiqueta.idLayoutImpressao = 1;
    etiqueta.numeroCaixa = QStringLiteral("00000001007");
    etiqueta.portaImpressora = ambiente->porta;
    HeadlessNotifier notificador;
    const TGeraEtiquetaTesteira::Ambiente trabalho{&notificador,
                                                   std::chrono::milliseconds(state.range(0))};
    for (auto _ : state)
        TGeraEtiquetaTesteira::CriarEtq(etiqueta, false, trabalho).aguardar();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TrabalhoEtiquetaPortaArquivo)
    ->ArgName("pause_ms")
    ->Arg(0)
    ->Arg(800)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication aplicacao(argc, argv);
    benchmark::Initialize(&argc, argv);
    Ambiente preparado;
    ambiente = &preparado;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ambiente = nullptr;
    return 0;
}
