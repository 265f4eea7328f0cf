// The production steps of one accepted box, as the reading cycle runs them after decoding the
// station string: order and product, validation, separation lot, box number, stock entry, log
// row and the label job (to a file port, without the confirmation pause). On the embedded
// database in WAL mode with synchronous FULL, after a history of 10 thousand or 1 million stock
// entries, log rows and pre-labels has been written. Prints the median and p99 per box, and the
// statements and disk commits per box.

#include "EstacaoTeste.h"
#include "host/TDataModule_Library.h"
#include "hostdb/EmbeddedDatabase.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "production/CicloProducao.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

using namespace korvo;

namespace {

constexpr double kHoje = 46371.0;

// Counts the statements that reach the database, those of the cycle's thread apart.
class Contador : public db::Backend {
public:
    explicit Contador(std::unique_ptr<hostdb::EmbeddedDatabase> base) : base_(std::move(base)) {}

    db::StatementResult execute(const db::ParsedSql& sql, const QList<Variant>& values) override {
        ++total;
        if (std::this_thread::get_id() == ciclo)
            ++doCiclo;
        const auto inicio = std::chrono::steady_clock::now();
        db::StatementResult resultado = base_->execute(sql, values);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio)
                .count();
        std::lock_guard trava(mutex_);
        // Keyed by the cached text's storage: hashing long statements would weigh on the figure.
        Tempo& tempo = tempos[sql.text.constData()];
        tempo.texto = sql.text;
        tempo.ms += ms;
        return resultado;
    }

    // The statements that took longest in all, with their share of the time.
    void imprimirMaisLentos(double caixas) {
        std::lock_guard trava(mutex_);
        QList<QPair<double, QString>> lista;
        for (auto it = tempos.cbegin(); it != tempos.cend(); ++it)
            lista.append({it.value().ms, it.value().texto.simplified().left(60)});
        std::sort(lista.begin(), lista.end(),
                  [](const auto& a, const auto& b) { return a.first > b.first; });
        // KORVO_BENCH_TOP=n lists n statements instead of 6.
        const qsizetype mostrar = qEnvironmentVariableIntValue("KORVO_BENCH_TOP") > 0
                                      ? qEnvironmentVariableIntValue("KORVO_BENCH_TOP")
                                      : 6;
        for (qsizetype i = 0; i < std::min(mostrar, lista.size()); ++i)
            std::fprintf(stderr, "  %7.3f ms/box  %s\n", lista.at(i).first / caixas,
                         qPrintable(lista.at(i).second));
        tempos.clear();
    }
    void begin(db::TransactionMode mode) override { base_->begin(mode); }
    void commit() override { base_->commit(); }
    void rollback() override { base_->rollback(); }
    QString description() const override { return base_->description(); }
    hostdb::EmbeddedDatabase& base() { return *base_; }

    struct Tempo {
        QString texto;
        double ms = 0;
    };
    QHash<const void*, Tempo> tempos;
    std::atomic<long> total{0};
    std::atomic<long> doCiclo{0};
    std::thread::id ciclo = std::this_thread::get_id();

private:
    std::unique_ptr<hostdb::EmbeddedDatabase> base_;
    std::mutex mutex_;
};

void executar(sqlite3* db, const char* sql) {
    char* erro = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &erro) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, erro);
        sqlite3_free(erro);
        std::abort();
    }
}

// Past production: every entry with its log row and pre-label, spread over a year of orders.
void gerarHistorico(sqlite3* db, int quantidade) {
    executar(db, "BEGIN");
    sqlite3_stmt* entrada = nullptr;
    sqlite3_stmt* registro = nullptr;
    sqlite3_stmt* preEtiqueta = nullptr;
    sqlite3_prepare_v2(
        db,
        "INSERT INTO korvo_pcp__lote_entrada (id_lote_entrada, numero_caixa, data_producao, "
        "sequencial_produto, peso, tipo_movimento, especie_movimento, data_validade, quantidade, "
        "tipo_embalagem, tara_total, producao, codigo_almoxarifado, data_etiqueta, "
        "usuario_criacao, "
        "id_tabela_pcp, id_item_tabela_pcp, id_linha_producao) "
        "VALUES (?1, ?2, ?3, ?4, 20, 1, 'PRD', ?3 + 90, 4, '1', 0.8, 1, 10, ?3 + 0.5, 'KORVO', ?5, "
        "?6, ?7)",
        -1, &entrada, nullptr);
    sqlite3_prepare_v2(
        db,
        "INSERT INTO korvo_pcp__producao_automatica (id_producao_automatica, id_linha_producao, "
        "id_pre_etiqueta, id_lote_entrada, id_tabela_pcp, data_producao, data_criacao, "
        "usuario_criacao, string_plc, mensagem_erro, origem_automatica) "
        "VALUES (?1, ?2, ?1, ?1, ?3, ?4, ?4 + 0.5, 'KORVO', '0001001010000010001R1004%20800g', "
        "'Gerado Lote Entrada', 1)",
        -1, &registro, nullptr);
    sqlite3_prepare_v2(
        db,
        "INSERT INTO korvo_pcp__pre_etiqueta (id_pre_etiqueta, id_alfa, id_linha_producao, "
        "sequencial_produto, id_tabela_pcp, amostra, amostra_automatica, peso_liquido, tara, "
        "pecas, "
        "ultima_etiqueta_lote, data_criacao) VALUES (?1, NULL, ?2, ?3, ?4, 'N', 0, 20, 0.8, 4, 0, "
        "?5)",
        -1, &preEtiqueta, nullptr);
    const int produtos[] = {1001, 1002, 1003, 1004, 1006};
    for (int i = 0; i < quantidade; ++i) {
        const sqlite3_int64 id = 100000000LL + i;
        const double dia = kHoje - 1 - (i % 365);
        const int produto = produtos[i % 5];
        const int ordem = 100000 + i / 500;
        const int item = 1000000 + i / 100;
        const int linha = 1 + i % 4;
        const QByteArray numero = QByteArray::number(900000000LL + i);
        sqlite3_bind_int64(entrada, 1, id);
        sqlite3_bind_text(entrada, 2, numero.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(entrada, 3, dia);
        sqlite3_bind_int(entrada, 4, produto);
        sqlite3_bind_int(entrada, 5, ordem);
        sqlite3_bind_int(entrada, 6, item);
        sqlite3_bind_int(entrada, 7, linha);
        sqlite3_step(entrada);
        sqlite3_reset(entrada);
        sqlite3_bind_int64(registro, 1, id);
        sqlite3_bind_int(registro, 2, linha);
        sqlite3_bind_int(registro, 3, ordem);
        sqlite3_bind_double(registro, 4, dia);
        sqlite3_step(registro);
        sqlite3_reset(registro);
        sqlite3_bind_int64(preEtiqueta, 1, id);
        sqlite3_bind_int(preEtiqueta, 2, linha);
        sqlite3_bind_int(preEtiqueta, 3, produto);
        sqlite3_bind_int(preEtiqueta, 4, ordem);
        sqlite3_bind_double(preEtiqueta, 5, dia + 0.4);
        sqlite3_step(preEtiqueta);
        sqlite3_reset(preEtiqueta);
    }
    sqlite3_finalize(entrada);
    sqlite3_finalize(registro);
    sqlite3_finalize(preEtiqueta);
    executar(db, "COMMIT");
    executar(db, "PRAGMA wal_checkpoint(TRUNCATE)");
}

// A station on line `linha` of a demo plant with `historico` past boxes, ready to weigh boxes of
// one product and order.
struct Planta {
    QTemporaryDir pasta;
    std::unique_ptr<db::Connection> conexao;
    Contador* contador = nullptr;
    std::unique_ptr<EstacaoTeste> estacao;
    std::unique_ptr<production::CicloProducao> ciclo;
    double agora = kHoje + 0.5;

    Planta(int historico, int linha) {
        const QString caminho = pasta.filePath(QStringLiteral("planta.db"));
        hostdb::SessionState sessao;
        sessao.clock = [this] { return agora; };
        hostdb::EmbeddedDatabase::createDemo(caminho, sessao);
        auto base = std::make_unique<hostdb::EmbeddedDatabase>(caminho, sessao);
        gerarHistorico(base->handle(), historico);
        auto medido = std::make_unique<Contador>(std::move(base));
        contador = medido.get();
        conexao = std::make_unique<db::Connection>(std::move(medido));
        host::DataModule_Library = new host::TDataModule_Library;
        host::DataModule_Library->Database1.attach(conexao.get());
        preparar(linha);
    }
    ~Planta() {
        if (ciclo && ciclo->v_gera_etiqueta)
            ciclo->v_gera_etiqueta->aguardarLiberacao();
        if (ciclo)
            ciclo->LiberarConsultas();
        ciclo.reset();
        estacao.reset();
        delete host::DataModule_Library;
        host::DataModule_Library = nullptr;
    }

    void sql(const QString& texto) { db::Query(*conexao, texto).execSql(); }

    void preparar(int linha) {
        sql(QStringLiteral("UPDATE korvo_pcp.parametro_balanca SET porta_impressora_1 = '%1'")
                .arg(pasta.filePath(QStringLiteral("etiquetas.prn"))));
        sql(QStringLiteral("UPDATE korvo_pcp.item_tabela_pcp SET quantidade_produzir = 10000000, "
                           "limite_minimo_peso = 1, limite_maximo_peso = 100"));
        // Lots of 200 kg, no samples: every box is stored, every tenth opens a lot.
        sql(QStringLiteral(
            "UPDATE korvo_pec.destino_abate SET utiliza_coleta_lote = 0, tempo_parada_lote = 1"));
        // Pre-labels of today for the boxes to come.
        sql(QStringLiteral("INSERT INTO korvo_pcp.pre_etiqueta (id_pre_etiqueta, "
                           "id_linha_producao, sequencial_produto, "
                           "amostra, amostra_automatica, ultima_etiqueta_lote, data_criacao) "
                           "SELECT 5000000 + h.id_lote_entrada - 100000000, %1, %2, 'N', 0, 0, %3 "
                           "FROM korvo_pcp.lote_entrada h WHERE h.id_lote_entrada < 100003000")
                .arg(linha)
                .arg(linha == 3 ? 1006 : 1001)
                .arg(kHoje + 0.25));
        estacao = std::make_unique<EstacaoTeste>(host::DataModule_Library->Database1);
        estacao->escolherLinha(linha);
        ciclo = std::make_unique<production::CicloProducao>(*estacao);
        ciclo->CriarConsultas();
        ciclo->posicoesAmostra.semear();
        ciclo->ambienteEtiqueta.pausaConfirmacao = std::chrono::milliseconds(0);
        ciclo->Q_LinhaProducao->setParam(QStringLiteral("id_linha_producao"), linha);
        ciclo->Q_LinhaProducao->open();
    }

    // What the cycle knows once the station string of box n is decoded.
    void lerCaixa(int linha, int n) {
        production::CicloProducao& c = *ciclo;
        c.LimparLeitura();
        c.FCodigoProduto = linha == 3 ? QStringLiteral("100106") : QStringLiteral("100101");
        c.FNumeroCaixa = QStringLiteral("%1").arg(5000000 + n, 10, 10, QLatin1Char('0'));
        c.FPecas = QStringLiteral("04");
        c.Peso_Gravar = 20.8;
        c.FRetorno = QStringLiteral("000%1%2R1004%20800g").arg(c.FCodigoProduto, c.FNumeroCaixa);
        c.vLinhaProducao = linha;
        c.vEmpresa = 1;
        c.Operacao = QStringLiteral("D");
        c.v_origem = c.Operacao;
        c.Origem = QStringLiteral("P");
        c.codigo_almoxarifado = 10;
        c.utiliza_rendimento = Variant(0);
    }
};

double percentil(std::vector<double> tempos, double p) {
    std::sort(tempos.begin(), tempos.end());
    return tempos.at(static_cast<size_t>(p * static_cast<double>(tempos.size() - 1)));
}

// range(0): history size; range(1): the line (1 plain destination, 3 separation lots).
void BM_CaixaAceita(benchmark::State& state) {
    const int historico = static_cast<int>(state.range(0));
    const int linha = static_cast<int>(state.range(1));
    Planta planta(historico, linha);
    std::vector<double> tempos;
    int n = 0;
    const long comandos0 = planta.contador->total;
    const long doCiclo0 = planta.contador->doCiclo;
    const auto commits0 = planta.contador->base().commits();
    planta.contador->tempos.clear();
    for (auto _ : state) {
        planta.lerCaixa(linha, n++);
        const auto inicio = std::chrono::steady_clock::now();
        const bool gravada = planta.ciclo->ProcessarCaixa();
        const auto fim = std::chrono::steady_clock::now();
        if (!gravada || !planta.ciclo->vERRO.isEmpty()) {
            state.SkipWithError(planta.ciclo->vERRO.toUtf8().constData());
            break;
        }
        tempos.push_back(std::chrono::duration<double, std::milli>(fim - inicio).count());
        planta.agora += 1.0 / 86400; // a box a second
    }
    if (tempos.empty())
        return;
    const double caixas = static_cast<double>(tempos.size());
    state.counters["median_ms"] = percentil(tempos, 0.5);
    state.counters["p99_ms"] = percentil(tempos, 0.99);
    state.counters["statements_per_box"] =
        static_cast<double>(planta.contador->total - comandos0) / caixas;
    state.counters["cycle_statements_per_box"] =
        static_cast<double>(planta.contador->doCiclo - doCiclo0) / caixas;
    state.counters["commits_per_box"] =
        static_cast<double>(planta.contador->base().commits() - commits0) / caixas;
    std::fprintf(stderr, "history %d, line %d: statements taking most time\n", historico, linha);
    planta.contador->imprimirMaisLentos(caixas);
}
BENCHMARK(BM_CaixaAceita)
    ->ArgNames({"history", "line"})
    ->Args({10000, 1})
    ->Args({1000000, 1})
    ->Args({10000, 3})
    ->Args({1000000, 3})
    ->Iterations(2000)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
