#include "platform/db/Transaction.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

using korvo::db::Connection;
using korvo::db::DatabaseError;
using korvo::db::Query;
using korvo::db::Transaction;
using korvo::db::TransactionMode;

namespace {

// A backend that only records what reaches it, in order; a commit can be told to fail.
class Gravador : public korvo::db::Backend {
public:
    korvo::db::StatementResult execute(const korvo::db::ParsedSql& sql,
                                       const QList<korvo::Variant>&) override {
        anotar(sql.text);
        return {};
    }
    void begin(TransactionMode mode) override {
        anotar(mode == TransactionMode::Immediate ? QStringLiteral("BEGIN IMMEDIATE")
                                                  : QStringLiteral("BEGIN"));
    }
    void commit() override {
        if (falharCommit)
            throw DatabaseError(QStringLiteral("disk full"), QStringLiteral("COMMIT"));
        anotar(QStringLiteral("COMMIT"));
    }
    void rollback() override { anotar(QStringLiteral("ROLLBACK")); }
    QString description() const override { return QStringLiteral("recorder"); }

    QStringList log() {
        std::lock_guard trava(mutex_);
        return log_;
    }
    bool falharCommit = false;

private:
    void anotar(const QString& texto) {
        std::lock_guard trava(mutex_);
        log_.append(texto);
    }
    std::mutex mutex_;
    QStringList log_;
};

class TransacaoTeste : public ::testing::Test {
protected:
    TransacaoTeste() {
        auto backend = std::make_unique<Gravador>();
        gravador = backend.get();
        connection = std::make_unique<Connection>(std::move(backend));
    }
    void run(const char* sql) { Query(*connection, QString::fromLatin1(sql)).execSql(); }

    Gravador* gravador = nullptr;
    std::unique_ptr<Connection> connection;
};

// The statements of another thread (a label job) wait for the transaction's end: they never
// run inside it, and they see none of it half written.
TEST_F(TransacaoTeste, AnotherThreadsStatementsWaitForTheEndOfTheTransaction) {
    for (const bool confirmar : {true, false}) {
        SCOPED_TRACE(confirmar ? "commit" : "rollback");
        gravador = nullptr;
        auto backend = std::make_unique<Gravador>();
        Gravador& log = *backend;
        connection = std::make_unique<Connection>(std::move(backend));
        {
            Transaction caixa(*connection);
            run("insert lote");
            std::thread etiqueta([this] { run("select etiqueta"); });
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            run("insert registro");
            EXPECT_TRUE(connection->inTransaction());
            if (confirmar)
                caixa.commit();
            else
                caixa.rollback();
            etiqueta.join();
            EXPECT_FALSE(connection->inTransaction());
        }
        EXPECT_EQ(log.log(), QStringList({"BEGIN IMMEDIATE", "insert lote", "insert registro",
                                          confirmar ? "COMMIT" : "ROLLBACK", "select etiqueta"}));
    }
}

// Leaving the scope by an exception undoes the transaction; a scope opened inside it joins it,
// so that the outer scope decides for both.
TEST_F(TransacaoTeste, AnExceptionRollsBackAndAnInnerScopeJoinsTheOuterOne) {
    EXPECT_THROW(
        {
            Transaction caixa(*connection);
            run("update lote");
            {
                Transaction registro(*connection);
                EXPECT_TRUE(registro.joined());
                run("insert registro");
                registro.commit();
            }
            throw std::runtime_error("conversion error");
        },
        std::runtime_error);
    {
        Transaction outra(*connection, TransactionMode::Deferred);
        run("insert recusa");
        outra.commit();
    }
    EXPECT_EQ(gravador->log(), QStringList({"BEGIN IMMEDIATE", "update lote", "insert registro",
                                            "ROLLBACK", "BEGIN", "insert recusa", "COMMIT"}));
}

// A failed commit reaches the caller and frees the connection for the other threads; a second
// begin on the same thread, or a commit without a transaction, is a programming error.
TEST_F(TransacaoTeste, AFailedCommitThrowsAndReleasesTheConnection) {
    gravador->falharCommit = true;
    {
        Transaction caixa(*connection);
        run("insert lote");
        EXPECT_THROW(connection->begin(), DatabaseError);
        EXPECT_THROW(caixa.commit(), DatabaseError);
    }
    EXPECT_FALSE(connection->inTransaction());
    std::thread outra([this] { run("select depois"); });
    outra.join();
    EXPECT_EQ(gravador->log(), QStringList({"BEGIN IMMEDIATE", "insert lote", "select depois"}));
    EXPECT_THROW(connection->commit(), DatabaseError);
}

} // namespace
