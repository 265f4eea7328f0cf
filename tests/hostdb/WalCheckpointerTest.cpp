#include "hostdb/WalCheckpointer.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <thread>

using korvo::hostdb::WalCheckpointer;

namespace {

constexpr qint64 kQuadro = 4096 + 24; // a page and its frame header in the log

class Checkpoint : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pasta.isValid());
        caminho = pasta.filePath(QStringLiteral("planta.db"));
        ASSERT_EQ(sqlite3_open(QFile::encodeName(caminho).constData(), &db), SQLITE_OK);
        // As the station's own connection: the copy's brief lock on the log is waited for.
        sqlite3_busy_timeout(db, 5000);
        executar("PRAGMA journal_mode=WAL");
        executar("PRAGMA synchronous=NORMAL");
        executar("CREATE TABLE caixa (id INTEGER PRIMARY KEY, dados BLOB)");
    }
    void TearDown() override { sqlite3_close(db); }

    void executar(const char* sql) {
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    }
    // Writes boxes of a page each, one commit per box; returns the largest log seen.
    qint64 gravar(int caixas, std::chrono::microseconds pausa) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO caixa (dados) VALUES (zeroblob(3000))", -1, &st,
                           nullptr);
        qint64 maior = 0;
        for (int i = 0; i < caixas; ++i) {
            EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
            sqlite3_reset(st);
            maior = std::max(maior, QFileInfo(caminho + QStringLiteral("-wal")).size());
            std::this_thread::sleep_for(pausa);
        }
        sqlite3_finalize(st);
        return maior;
    }
    int contar() {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT count(*) FROM caixa", -1, &st, nullptr);
        sqlite3_step(st);
        const int n = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        return n;
    }

    QTemporaryDir pasta;
    QString caminho;
    sqlite3* db = nullptr;
};

} // namespace

// A writer with pauses between boxes, like a line, never checkpoints: the copy catches up in
// the background and the log is reused from its start.
TEST_F(Checkpoint, BackgroundCopyKeepsAPacedWriterLogSmall) {
    WalCheckpointer checkpointer(caminho, 50, 100000);
    checkpointer.attach(db);
    const qint64 maior = gravar(600, std::chrono::milliseconds(2));
    EXPECT_EQ(checkpointer.commits(), 600u);
    EXPECT_LT(maior, 300 * kQuadro); // unchecked: 600 frames and more
    EXPECT_EQ(contar(), 600);
}

// A writer that never pauses outruns the copy; at the hard limit it checkpoints by itself.
TEST_F(Checkpoint, AWriterThatNeverPausesIsBoundedByTheHardLimit) {
    WalCheckpointer checkpointer(caminho, 50, 200);
    checkpointer.attach(db);
    const qint64 maior = gravar(3000, std::chrono::microseconds(0));
    EXPECT_EQ(checkpointer.commits(), 3000u);
    EXPECT_LT(maior, 300 * kQuadro); // unchecked: 3000 frames and more
    EXPECT_EQ(contar(), 3000);
}
