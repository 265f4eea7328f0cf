#include "hostdb/EmbeddedDatabase.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QElapsedTimer>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using korvo::Variant;
using korvo::db::Connection;
using korvo::db::DatabaseError;
using korvo::db::ParsedSql;
using korvo::db::Query;
using korvo::db::Transaction;
using korvo::hostdb::EmbeddedDatabase;

namespace {

// Two stations on one database file: two connections of their own.
class Transacoes : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("plant.db"));
        a = open();
        static_cast<EmbeddedDatabase&>(a->backend()).runScript(QStringLiteral(R"(
            CREATE TABLE korvo_pcp.caixa (id NUMBER PRIMARY KEY, ordem NUMBER, produto NUMBER);
            CREATE INDEX korvo_pcp.ix_caixa_ordem ON korvo_pcp.caixa (ordem, produto);
            CREATE SEQUENCE korvo_pcp.sq_caixa START WITH 1 INCREMENT BY 1;
        )"));
        b = open();
    }
    std::unique_ptr<Connection> open() {
        return std::make_unique<Connection>(std::make_unique<EmbeddedDatabase>(path));
    }
    static qint64 proximo(Connection& c) {
        Query q(c, QStringLiteral("select korvo_pcp.sq_caixa.nextval n from dual"));
        q.open();
        return q.field(QStringLiteral("N")).asLargeInt();
    }
    static void inserir(Connection& c, qint64 id, int ordem = 1) {
        Query q(c, QStringLiteral("insert into korvo_pcp.caixa (id, ordem, produto) values (:id, "
                                  ":ordem, 7)"));
        q.setParam(QStringLiteral("id"), id).setParam(QStringLiteral("ordem"), ordem);
        q.execSql();
    }
    static int contar(Connection& c) {
        Query q(c, QStringLiteral("select count(*) n from korvo_pcp.caixa"));
        q.open();
        return q.field(QStringLiteral("N")).asInteger();
    }

    QTemporaryDir dir;
    QString path;
    std::unique_ptr<Connection> a;
    std::unique_ptr<Connection> b;
};

// What a rolled-back transaction wrote is gone, what a committed one wrote stays; a sequence
// value drawn inside the undone transaction is lost, never handed out again by this connection
// or by another one on the same file, even when the block it came from was reserved inside it.
TEST_F(Transacoes, RollbackUndoesTheWritesAndLosesTheSequenceValuesDrawnInside) {
    QSet<qint64> entregues;
    qint64 perdido = 0;
    for (int volta = 0; volta < 30; ++volta) {
        Connection& c = volta % 2 ? *a : *b;
        Transaction t(c);
        const qint64 id = proximo(c);
        inserir(c, id);
        EXPECT_FALSE(entregues.contains(id)) << id;
        entregues.insert(id);
        if (volta % 3 == 0) {
            t.rollback();
            perdido = id;
        } else {
            t.commit();
        }
    }
    for (int i = 0; i < 60; ++i) {
        const qint64 id = proximo(i % 2 ? *a : *b);
        EXPECT_FALSE(entregues.contains(id)) << id;
        entregues.insert(id);
    }
    EXPECT_GT(perdido, 0);
    EXPECT_EQ(contar(*a), 20);
    Query perdida(*b, QStringLiteral("select count(*) n from korvo_pcp.caixa where id = :id"));
    perdida.setParam(QStringLiteral("id"), perdido);
    perdida.open();
    EXPECT_EQ(perdida.field(QStringLiteral("N")).asInteger(), 0);
}

// Another station's transaction is waited for; one that does not end within 5 s is a clear
// error, with SQLite's own text.
TEST_F(Transacoes, ALockedDatabaseIsWaitedForUpToFiveSecondsThenBusy) {
    {
        std::atomic<bool> comecou{false};
        std::thread estacao([&] {
            Transaction longa(*a);
            inserir(*a, 1);
            comecou = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            longa.commit();
        });
        while (!comecou)
            std::this_thread::yield();
        QElapsedTimer espera;
        espera.start();
        Transaction outra(*b);
        EXPECT_GE(espera.elapsed(), 250);
        inserir(*b, 2);
        outra.commit();
        estacao.join();
    }
    EXPECT_EQ(contar(*b), 2);

    Transaction presa(*a);
    inserir(*a, 3);
    QElapsedTimer espera;
    espera.start();
    try {
        Transaction outra(*b);
        FAIL() << "the second station got the lock";
    } catch (const DatabaseError& e) {
        EXPECT_GE(espera.elapsed(), 4500);
        EXPECT_EQ(e.message(), QStringLiteral("Banco de dados ocupado: database is locked"));
    }
    presa.rollback();
    EXPECT_EQ(contar(*b), 2);
}

// Oracle's row lock has no SQLite counterpart: the statement runs without it, inside the
// transaction that holds the write lock.
TEST_F(Transacoes, ARowLockingSelectRunsInsideTheTransaction) {
    inserir(*a, 10);
    Transaction t(*a);
    Query lock(*a, QStringLiteral("SELECT c.id FROM korvo_pcp.caixa c WHERE c.id = :id\n"
                                  "   FOR UPDATE OF c.ordem NOWAIT"));
    lock.setParam(QStringLiteral("id"), 10);
    lock.open();
    EXPECT_EQ(lock.field(QStringLiteral("ID")).asInteger(), 10);
    t.commit();
}

// "(:x = 0 OR column = :x)": 0 is any value; any other value filters by the column's index.
TEST_F(Transacoes, AnOptionalFilterUsesItsColumnsIndexWhenItFilters) {
    for (int i = 1; i <= 30; ++i)
        inserir(*a, i, i % 3);
    const QString sql = QStringLiteral(
        "SELECT count(*) n FROM korvo_pcp.caixa c\n"
        " WHERE (:ORDEM = 0 OR c.ordem = :ORDEM) AND (:NOME = '0' OR c.produto = :NOME)");
    struct Caso {
        Variant ordem;
        Variant nome;
        int linhas;
        bool indice;
    } casos[] = {{0, QStringLiteral("0"), 30, false},
                 {2, QStringLiteral("0"), 10, true},
                 {2.0, QStringLiteral("7"), 10, true},
                 {0, QStringLiteral("8"), 0, false},
                 {Variant::null(), QStringLiteral("0"), 0, true},
                 // Text is no number for the comparison with 0: it filters.
                 {QStringLiteral("0"), QStringLiteral("0"), 10, true}};
    auto& base = static_cast<EmbeddedDatabase&>(a->backend());
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.ordem.toText().toStdString() + " " + caso.nome.toText().toStdString());
        Query q(*a, sql);
        q.setParam(QStringLiteral("ORDEM"), caso.ordem).setParam(QStringLiteral("NOME"), caso.nome);
        q.open();
        EXPECT_EQ(q.field(QStringLiteral("N")).asInteger(), caso.linhas);
        const ParsedSql parsed = ParsedSql::parse(sql);
        const QString plano =
            base.queryPlan(parsed, {caso.ordem, caso.ordem, caso.nome, caso.nome}).join(' ');
        EXPECT_EQ(plano.contains(QStringLiteral("ix_caixa_ordem (ordem=?")), caso.indice)
            << plano.toStdString();
    }
}

} // namespace
