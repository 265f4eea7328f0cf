// Median cost of the statements a box makes most often, on the embedded database:
// a one-row select, a sequence value, a one-row insert, and the rewriter alone.

#include "hostdb/EmbeddedDatabase.h"
#include "hostdb/HostPackages.h"
#include "hostdb/OracleRewriter.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace korvo;

namespace {

struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<db::Connection> connection;
    Fixture() {
        auto backend =
            std::make_unique<hostdb::EmbeddedDatabase>(dir.filePath(QStringLiteral("bench.db")));
        backend->runScript(
            QStringLiteral("CREATE TABLE korvo_pcp.caixa (id NUMBER PRIMARY KEY, nome "
                           "VARCHAR2(40), producao DATE, peso NUMBER);"
                           "CREATE SEQUENCE korvo_pcp.sq_caixa START WITH 1 INCREMENT BY 1;"
                           "INSERT INTO korvo_pcp.caixa (id, nome, producao, peso) VALUES (1, 'A', "
                           "TRUNC(SYSDATE), 12.5);"));
        connection = std::make_unique<db::Connection>(std::move(backend));
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_SelectOneRow(benchmark::State& state) {
    db::Query q(*fixture().connection,
                QStringLiteral("select nome, producao, peso from korvo_pcp.caixa where id = :id"));
    q.setParam(QStringLiteral("id"), 1);
    for (auto _ : state) {
        q.open();
        benchmark::DoNotOptimize(q.field(QStringLiteral("peso")).asFloat());
    }
}
BENCHMARK(BM_SelectOneRow)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SequenceValue(benchmark::State& state) {
    db::Query q(*fixture().connection,
                QStringLiteral("SELECT korvo_pcp.sq_caixa.NEXTVAL SEQUENCIAL FROM DUAL"));
    for (auto _ : state) {
        q.open();
        benchmark::DoNotOptimize(q.field(QStringLiteral("SEQUENCIAL")).asFloat());
    }
}
BENCHMARK(BM_SequenceValue)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_InsertOneRow(benchmark::State& state) {
    db::Query q(
        *fixture().connection,
        QStringLiteral("insert into korvo_pcp.caixa (id, nome, producao, peso) "
                       "values (korvo_pcp.sq_caixa.nextval + 1000000, :nome, SYSDATE, :peso)"));
    q.setParam(QStringLiteral("nome"), QStringLiteral("caixa"))
        .setParam(QStringLiteral("peso"), 20.125);
    for (auto _ : state)
        q.execSql();
}
BENCHMARK(BM_InsertOneRow)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_RewriteStatement(benchmark::State& state) {
    const auto& names = hostdb::HostPackages::names();
    hostdb::OracleRewriter rewriter(QSet<QString>(names.begin(), names.end()));
    const QString sql = QStringLiteral(
        "select le.id_lote_entrada, korvo_ven.peso_bruto_produto(p.id_produto, ?) from "
        "korvo_pcp.lote_entrada le, korvo_ven.produto p where le.id_produto = p.id_produto and "
        "le.data_producao >= trunc(sysdate) and p.descricao <> 'SYSDATE' and le.numero_caixa = ?");
    for (auto _ : state)
        benchmark::DoNotOptimize(rewriter.rewrite(sql));
}
BENCHMARK(BM_RewriteStatement)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
