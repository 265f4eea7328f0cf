#include "hostdb/EmbeddedDatabase.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/ParsedSql.h"
#include "platform/db/Query.h"
#include "production/ProductionStatements.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using korvo::Variant;
using korvo::db::Connection;
using korvo::db::ParsedSql;
using korvo::db::Query;
using korvo::db::SqlStatement;
using korvo::hostdb::EmbeddedDatabase;
using korvo::production::ProductionStatements;

namespace {

// Every statement of the production steps runs on the embedded database as written: each
// table, column, function and package it names exists.
TEST(CatalogoProducao, EveryStatementRunsOnTheEmbeddedDatabase) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("demo.db"));
    EmbeddedDatabase::createDemo(path);
    Connection connection(std::make_unique<EmbeddedDatabase>(path));
    int proprios = 0;
    for (const SqlStatement* statement : SqlStatement::catalog()) {
        if (!statement->usedBy().startsWith(QLatin1String("TThreadLeitura")) &&
            statement->name() != QLatin1String("Parametros"))
            continue;
        ++proprios;
        Query query(connection, statement->text());
        for (const QString& name : ParsedSql::parse(statement->text()).names)
            query.setParam(name, Variant(1));
        try {
            if (statement->text().trimmed().startsWith(QLatin1String("select"),
                                                       Qt::CaseInsensitive))
                query.open();
            else
                query.execSql();
        } catch (const korvo::db::DatabaseError& e) {
            ADD_FAILURE() << statement->name().toStdString() << ": " << e.what();
        }
    }
    (void)ProductionStatements::DetalhesProduto;
    EXPECT_EQ(proprios, 29);
}

} // namespace
