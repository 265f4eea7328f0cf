// One box through the reading cycle, from the complete station string handed to the cycle (its
// decoding and own checks, the production steps) to the box's transaction committed, on the
// embedded database in WAL mode with synchronous FULL, after a history of 10 thousand or 1 million
// stock entries, log rows and pre-labels. The label job is timed apart: it runs on its own
// thread after the commit (to a file port, without the confirmation pause).
//
// Cases: a plain destination, a separation-lot destination, an item planned by weight, a
// fixed-column label layout and a refused box (ERROR_0008). For each: median and p99 to the
// commit, disk commits and statements per box, the ratio of the median to a bare durable commit
// (two small inserts, pages of the station database's size) measured in the same run on the
// same disk (also with pauses between commits), the time in statements and in the commit, and
// the label job's median.
//
//   bench_production [boxes per case=2000] [history sizes=10000,1000000]
//
// KORVO_BENCH_TOP=n lists the n statements that took most time per case; KORVO_BENCH_PLAN=1
// adds SQLite's plan of each (EXPLAIN QUERY PLAN).

#include "host/TDataModule_Library.h"
#include "hostdb/EmbeddedDatabase.h"
#include "platform/HeadlessNotifier.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "station/StationController.h"
#include "station/TThreadLeitura.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

using namespace korvo;
using Relogio = std::chrono::steady_clock;

namespace {

constexpr double kHoje = 46371.0;

double ms(Relogio::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double percentil(std::vector<double> tempos, double p) {
    if (tempos.empty())
        return 0;
    std::sort(tempos.begin(), tempos.end());
    return tempos.at(static_cast<size_t>(p * static_cast<double>(tempos.size() - 1)));
}

// Counts the statements that reach the database, those of the cycle's thread apart, and the
// time each statement took.
class Contador : public db::Backend {
public:
    explicit Contador(std::unique_ptr<hostdb::EmbeddedDatabase> base)
        : base_(std::move(base)), listar_(qEnvironmentVariableIntValue("KORVO_BENCH_TOP") > 0) {}

    db::StatementResult execute(const db::ParsedSql& sql, const QList<Variant>& values) override {
        ++total;
        const bool noCiclo = std::this_thread::get_id() == ciclo;
        if (noCiclo)
            ++doCiclo;
        const auto inicio = Relogio::now();
        db::StatementResult resultado = base_->execute(sql, values);
        const double gasto = ms(Relogio::now() - inicio);
        if (noCiclo)
            msCiclo += gasto;
        // The per-statement list only when asked: its bookkeeping is not the station's work.
        if (listar_)
            anotar(sql, values, gasto, noCiclo && antesDoCommit);
        return resultado;
    }
    void begin(db::TransactionMode mode) override { base_->begin(mode); }
    void commit() override {
        const auto inicio = Relogio::now();
        base_->commit();
        if (std::this_thread::get_id() == ciclo)
            msCommit += ms(Relogio::now() - inicio);
    }
    void rollback() override { base_->rollback(); }
    QString description() const override { return base_->description(); }
    hostdb::EmbeddedDatabase& base() { return *base_; }

    // The statements that took longest, per box, with their plans when asked.
    void imprimirMaisLentos(double caixas) {
        std::lock_guard trava(mutex_);
        const qsizetype mostrar = qEnvironmentVariableIntValue("KORVO_BENCH_TOP");
        QList<QPair<double, const Tempo*>> lista;
        for (auto it = tempos_.cbegin(); it != tempos_.cend(); ++it)
            lista.append({it.value().ms, &it.value()});
        std::sort(lista.begin(), lista.end(),
                  [](const auto& a, const auto& b) { return a.first > b.first; });
        for (qsizetype i = 0; i < std::min(mostrar, lista.size()); ++i) {
            const Tempo& tempo = *lista.at(i).second;
            std::printf("      %7.3f ms/box (%7.3f to commit)  %s\n", lista.at(i).first / caixas,
                        tempo.msAntes / caixas, qPrintable(tempo.sql.text.simplified().left(70)));
            if (qEnvironmentVariableIsSet("KORVO_BENCH_PLAN"))
                for (const QString& linha : base_->queryPlan(tempo.sql, tempo.valores))
                    std::printf("                    %s\n", qPrintable(linha));
        }
    }
    void esquecerTempos() {
        std::lock_guard trava(mutex_);
        tempos_.clear();
    }

    std::atomic<long> total{0};
    std::atomic<long> doCiclo{0};
    // Time the cycle's thread spent in statements and in commits (only that thread adds).
    double msCiclo = 0;
    double msCommit = 0;
    std::thread::id ciclo = std::this_thread::get_id();
    // Set by the cycle's thread while a box has not yet committed.
    bool antesDoCommit = false;

private:
    // One entry per text and per choice of optional filters (which values are 0).
    void anotar(const db::ParsedSql& sql, const QList<Variant>& values, double gasto, bool antes) {
        quint64 zeros = 0;
        for (qsizetype i = 0; i < values.size() && i < 64; ++i)
            if (values.at(i).isNumeric() && values.at(i).toDouble() == 0)
                zeros |= quint64(1) << i;
        std::lock_guard trava(mutex_);
        Tempo& tempo = tempos_[{sql.text.constData(), zeros}];
        tempo.sql = sql;
        tempo.valores = values;
        tempo.ms += gasto;
        if (antes)
            tempo.msAntes += gasto;
    }

    struct Tempo {
        db::ParsedSql sql;
        QList<Variant> valores; // of its last run
        double ms = 0;
        double msAntes = 0; // of the cycle's thread, before the box's commit
    };
    std::unique_ptr<hostdb::EmbeddedDatabase> base_;
    const bool listar_;
    std::mutex mutex_;
    QHash<QPair<const void*, quint64>, Tempo> tempos_;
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
        "usuario_criacao, id_tabela_pcp, id_item_tabela_pcp, id_linha_producao) "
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
        "pecas, ultima_etiqueta_lote, data_criacao) VALUES (?1, NULL, ?2, ?3, ?4, 'N', 0, 20, "
        "0.8, 4, 0, ?5)",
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

// What a durable commit costs on this disk: two small inserts in WAL mode, synchronous FULL,
// back to back or with a pause between commits, as a line leaves between its boxes (some file
// systems write the file's modification time at the sync of a commit that follows a pause).
std::vector<double> commitsSimples(const QString& caminho, int quantidade, int pagina,
                                   std::chrono::microseconds pausa = {}) {
    sqlite3* db = nullptr;
    sqlite3_open(caminho.toUtf8().constData(), &db);
    // The page of the station's own database.
    executar(db, QByteArray("PRAGMA page_size=").append(QByteArray::number(pagina)).constData());
    executar(db, "PRAGMA journal_mode=WAL");
    executar(db, "PRAGMA synchronous=FULL");
    executar(db, "CREATE TABLE a (id INTEGER, texto TEXT)");
    executar(db, "CREATE TABLE b (id INTEGER, texto TEXT)");
    std::vector<double> tempos;
    for (int i = 0; i < quantidade; ++i) {
        const auto inicio = Relogio::now();
        executar(db, "BEGIN");
        executar(db, "INSERT INTO a VALUES (1, 'caixa')");
        executar(db, "INSERT INTO b VALUES (1, 'registro')");
        executar(db, "COMMIT");
        tempos.push_back(ms(Relogio::now() - inicio));
        std::this_thread::sleep_for(pausa);
    }
    sqlite3_close(db);
    return tempos;
}

// One kind of box: the product's pre-labels of a line, with their gross weight.
struct Caso {
    const char* nome;
    int linha;    // of the pre-labels (the box's line)
    int produto;  // sequencial_produto
    int codigo;   // codigo_produto
    int gramas;   // gross weight on the scale
    bool aceita;  // stored, or refused
    int primeira; // first pre-label id
};

const Caso kCasos[] = {
    {"plain destination", 1, 1001, 100101, 20800, true, 5000000},
    {"separation-lot destination", 3, 1006, 100106, 20800, true, 5100000},
    {"item planned by weight", 1, 1002, 100102, 21400, true, 5200000},
    {"fixed-column label layout", 1, 1003, 100103, 10500, true, 5300000},
    {"refused box (ERROR_0008)", 1, 1001, 100101, 10000, false, 5400000},
};

struct Resultado {
    std::vector<double> ateCommit;
    std::vector<double> etiqueta;
    double commits = 0;
    double comandos = 0;
    double comandosAteCommit = 0;
    double sqlAteCommit = 0;    // ms per box in statements, the commit apart
    double commitAteCommit = 0; // ms per box in the commit
    int erradas = 0;
    QString primeiroErro;
};

// A station on the demo Torfresma line of a plant with `historico` past boxes; its cycle is
// driven box by box on this thread, as its own thread drives it.
class Planta {
public:
    Planta(int historico, int caixas) {
        qputenv("ClientName", "DEMO");
        qputenv("KORVO_WORK_FOLDER", pasta_.filePath(QStringLiteral("trabalho")).toLocal8Bit());
        const QString caminho = pasta_.filePath(QStringLiteral("planta.db"));
        hostdb::SessionState sessao;
        sessao.clock = [this] { return agora_; };
        hostdb::EmbeddedDatabase::createDemo(caminho, sessao);
        auto base = std::make_unique<hostdb::EmbeddedDatabase>(caminho, sessao);
        gerarHistorico(base->handle(), historico);
        sqlite3_stmt* pagina = nullptr;
        sqlite3_prepare_v2(base->handle(), "PRAGMA page_size", -1, &pagina, nullptr);
        if (sqlite3_step(pagina) == SQLITE_ROW)
            pagina_ = sqlite3_column_int(pagina, 0);
        sqlite3_finalize(pagina);
        auto medido = std::make_unique<Contador>(std::move(base));
        contador_ = medido.get();
        conexao_ = std::make_unique<db::Connection>(std::move(medido));
        preparar(caixas);
        host::DataModule_Library = new host::TDataModule_Library;
        host::DataModule_Library->Database1.attach(conexao_.get());
        controller_ = std::make_unique<station::StationController>(
            host::DataModule_Library->Database1, avisos_);
        controller_->FormShow();
        controller_->selecionarLinha(3);
        controller_->setPausaConfirmacao(std::chrono::milliseconds(0));
        ciclo_.reset(station::TThreadLeitura::Create(*controller_));
        if (!ciclo_) {
            std::fprintf(stderr, "the cycle could not be prepared\n");
            std::exit(1);
        }
        ciclo_->posicoesAmostra.semear();
        ciclo_->aoConfirmarCaixa = [this] {
            confirmada_ = Relogio::now();
            contador_->antesDoCommit = false;
            msSqlConfirmada_ = contador_->msCiclo;
            msCommitConfirmada_ = contador_->msCommit;
        };
        // The history's pages still being written back would slow the first case's commits.
        ::sync();
        QThread::sleep(2);
    }
    ~Planta() {
        if (ciclo_ && ciclo_->v_gera_etiqueta)
            ciclo_->v_gera_etiqueta->aguardarLiberacao();
        if (ciclo_) {
            ciclo_->LiberarConsultas();
            ciclo_->DesconectarThread();
        }
        ciclo_.reset();
        controller_.reset();
        QCoreApplication::processEvents();
        delete host::DataModule_Library;
        host::DataModule_Library = nullptr;
    }

    QString pasta() const { return pasta_.path(); }
    int pagina() const { return pagina_; }

    Resultado medir(const Caso& caso, int caixas) {
        Resultado r;
        const long comandos0 = contador_->total;
        const auto commits0 = contador_->base().commits();
        contador_->esquecerTempos();
        long comandosAteCommit = 0;
        double sqlAteCommit = 0, commitAteCommit = 0;
        for (int n = 0; n < caixas; ++n) {
            const QString texto = QStringLiteral("%1%2R1004%%3g")
                                      .arg(caso.codigo, 9, 10, QLatin1Char('0'))
                                      .arg(caso.primeira + n, 10, 10, QLatin1Char('0'))
                                      .arg(caso.gramas);
            station::TThreadLeitura& c = *ciclo_;
            c.LimparLeitura();
            confirmada_ = {};
            const long antes = contador_->doCiclo;
            const double sqlAntes = contador_->msCiclo, commitAntes = contador_->msCommit;
            const auto inicio = Relogio::now();
            contador_->antesDoCommit = true;
            c.FRetorno = texto;
            c.DecodificarRetorno();
            const bool gravada = c.vERRO.isEmpty() && c.ProcessarCaixa();
            long ateCommit = contador_->doCiclo - antes;
            if (!c.vERRO.isEmpty()) {
                c.RegistrarErroProducao();
                if (confirmada_ == Relogio::time_point{}) {
                    confirmada_ = Relogio::now();
                    contador_->antesDoCommit = false;
                    msSqlConfirmada_ = contador_->msCiclo;
                    msCommitConfirmada_ = contador_->msCommit;
                    ateCommit = contador_->doCiclo - antes;
                }
            }
            const auto fim = Relogio::now();
            if (gravada != caso.aceita || (caso.aceita && !c.vERRO.isEmpty())) {
                if (r.erradas++ == 0)
                    r.primeiroErro = c.vERRO;
                continue;
            }
            r.ateCommit.push_back(ms(confirmada_ - inicio));
            if (gravada)
                r.etiqueta.push_back(ms(fim - confirmada_));
            comandosAteCommit += ateCommit;
            sqlAteCommit += msSqlConfirmada_ - sqlAntes;
            commitAteCommit += msCommitConfirmada_ - commitAntes;
            agora_ += 1.0 / 86400; // a box a second
            // The window's queued work (monitor lines) would pile up otherwise.
            if (n % 50 == 0)
                QCoreApplication::processEvents();
        }
        const double feitas = std::max<double>(1, caixas);
        r.commits = static_cast<double>(contador_->base().commits() - commits0) / feitas;
        r.comandos = static_cast<double>(contador_->total - comandos0) / feitas;
        r.comandosAteCommit = static_cast<double>(comandosAteCommit) / feitas;
        const double medidas = std::max<double>(1, static_cast<double>(r.ateCommit.size()));
        r.sqlAteCommit = sqlAteCommit / medidas;
        r.commitAteCommit = commitAteCommit / medidas;
        contador_->imprimirMaisLentos(feitas);
        return r;
    }

private:
    void sql(const QString& texto) { db::Query(*conexao_, texto).execSql(); }

    void preparar(int caixas) {
        QTcpServer sonda;
        sonda.listen(QHostAddress::LocalHost, 0);
        const quint16 porta = sonda.serverPort();
        sonda.close();
        sql(QStringLiteral("UPDATE korvo_pcp.linha_producao SET port_automatizacao = %1 "
                           "WHERE id_linha_producao = 3")
                .arg(porta));
        sql(QStringLiteral("UPDATE korvo_pcp.parametro_balanca SET porta_impressora_1 = '%1'")
                .arg(pasta_.filePath(QStringLiteral("etiquetas.prn"))));
        sql(QStringLiteral("UPDATE korvo_pcp.item_tabela_pcp SET quantidade_produzir = 10000000"));
        // The item of the third product is planned by weight.
        sql(QStringLiteral("UPDATE korvo_pcp.item_tabela_pcp SET tipo_unidade_medida = 'P' "
                           "WHERE sequencial_produto = 1002"));
        // Lots of 200 kg, no samples: every box is stored, every tenth opens a lot.
        sql(QStringLiteral(
            "UPDATE korvo_pec.destino_abate SET utiliza_coleta_lote = 0, tempo_parada_lote = 1"));
        // Pre-labels of today for the boxes to come.
        db::Query insere(*conexao_,
                         QStringLiteral("INSERT INTO korvo_pcp.pre_etiqueta (id_pre_etiqueta, "
                                        "id_linha_producao, sequencial_produto, amostra, "
                                        "amostra_automatica, ultima_etiqueta_lote, data_criacao) "
                                        "VALUES (:id, :linha, :produto, 'N', 0, 0, :criacao)"));
        db::Transaction transacao(*conexao_);
        for (const Caso& caso : kCasos) {
            for (int n = 0; n < caixas; ++n) {
                insere.setParam(QStringLiteral("id"), caso.primeira + n);
                insere.setParam(QStringLiteral("linha"), caso.linha);
                insere.setParam(QStringLiteral("produto"), caso.produto);
                insere.setParam(QStringLiteral("criacao"), Variant::dateTime(kHoje + 0.25));
                insere.execSql();
            }
        }
        transacao.commit();
    }

    QTemporaryDir pasta_;
    int pagina_ = 4096;
    double agora_ = kHoje + 0.5;
    std::unique_ptr<db::Connection> conexao_;
    Contador* contador_ = nullptr;
    HeadlessNotifier avisos_;
    std::unique_ptr<station::StationController> controller_;
    std::unique_ptr<station::TThreadLeitura> ciclo_;
    Relogio::time_point confirmada_{};
    double msSqlConfirmada_ = 0;
    double msCommitConfirmada_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("korvo.*.info=false\nkorvo.*.warning=false"));
    const int caixas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    QList<int> historicos{10000, 1000000};
    if (argc > 2) {
        historicos.clear();
        for (const QString& n : QString::fromLatin1(argv[2]).split(QLatin1Char(',')))
            historicos.append(n.toInt());
    }

    struct Linha {
        int historico;
        const Caso* caso;
        Resultado r;
    };
    QList<Linha> linhas;
    std::vector<double> simples;
    std::vector<double> simplesPausados;
    for (int historico : historicos) {
        std::printf("history %d: preparing the plant...\n", historico);
        Planta planta(historico, caixas);
        if (simples.empty()) {
            simples = commitsSimples(planta.pasta() + QStringLiteral("/simples.db"), 500,
                                     planta.pagina());
            simplesPausados = commitsSimples(planta.pasta() + QStringLiteral("/pausados.db"), 500,
                                             planta.pagina(), std::chrono::milliseconds(1));
        }
        const QString soCaso = qEnvironmentVariable("KORVO_BENCH_CASE");
        for (const Caso& caso : kCasos) {
            if (!soCaso.isEmpty() && !QString::fromUtf8(caso.nome).contains(soCaso))
                continue;
            std::printf("  %s\n", caso.nome);
            linhas.append({historico, &caso, planta.medir(caso, caixas)});
            if (linhas.last().r.erradas > 0)
                std::printf("    %d boxes did not go as expected, the first: %s\n",
                            linhas.last().r.erradas, qPrintable(linhas.last().r.primeiroErro));
        }
    }

    const double simplesMediana = percentil(simples, 0.5);
    std::printf("\nbare durable commit (WAL, synchronous FULL, two small inserts, the station's "
                "page size), 500 runs: median %.3f ms, p99 %.3f ms\n",
                simplesMediana, percentil(simples, 0.99));
    std::printf("the same with 1 ms between commits: median %.3f ms, p99 %.3f ms\n",
                percentil(simplesPausados, 0.5), percentil(simplesPausados, 0.99));
    std::printf("\nstation string handed to the cycle -> box's transaction committed, %d boxes "
                "per case (label job apart)\n",
                caixas);
    std::printf("%-28s %9s %9s %9s %12s %11s %10s %9s %9s %9s %14s\n", "case", "history", "median",
                "p99", "commits/box", "statements", "to commit", "x commit", "in SQL", "in COMMIT",
                "label median");
    for (const Linha& l : std::as_const(linhas)) {
        const double mediana = percentil(l.r.ateCommit, 0.5);
        std::printf("%-28s %9d %6.3f ms %6.3f ms %12.2f %11.1f %10.1f %9.2f %6.3f ms %6.3f ms "
                    "%11.3f ms\n",
                    l.caso->nome, l.historico, mediana, percentil(l.r.ateCommit, 0.99), l.r.commits,
                    l.r.comandos, l.r.comandosAteCommit,
                    simplesMediana > 0 ? mediana / simplesMediana : 0, l.r.sqlAteCommit,
                    l.r.commitAteCommit, percentil(l.r.etiqueta, 0.5));
    }
    return 0;
}
