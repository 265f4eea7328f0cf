#pragma once

#include "hostdb/EmbeddedDatabase.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// A demo plant's embedded database in a temporary folder, its clock pinned, with the
// backend at hand (to switch its summaries) under a connection.
class BancoDemoTeste : public ::testing::Test {
public:
    static constexpr double kHoje = 46371.0; // 15/12/2026

protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("planta.db"));
        korvo::hostdb::SessionState sessao;
        sessao.clock = [] { return kHoje + 0.5; };
        korvo::hostdb::EmbeddedDatabase::createDemo(path, sessao);
        auto base = std::make_unique<korvo::hostdb::EmbeddedDatabase>(path, sessao);
        banco = base.get();
        connection = std::make_unique<korvo::db::Connection>(std::move(base));
    }

    void executar(const QString& sql) { korvo::db::Query(*connection, sql).execSql(); }

    QTemporaryDir dir;
    korvo::hostdb::EmbeddedDatabase* banco = nullptr;
    std::unique_ptr<korvo::db::Connection> connection;
};
