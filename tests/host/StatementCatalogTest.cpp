#include "host/HostStatements.h"
#include "hostdb/EmbeddedDatabase.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/ParsedSql.h"
#include "platform/db/Query.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using korvo::Variant;
using korvo::db::Connection;
using korvo::db::ParsedSql;
using korvo::db::Query;
using korvo::db::SqlStatement;
using korvo::hostdb::EmbeddedDatabase;

namespace {

// Every fixed statement the system sends must run on the embedded database as written: each
// table, column, function and package it names exists. Every parameter is bound to 1, a value each
// kind of column takes.
TEST(StatementCatalog, EveryStatementRunsOnTheEmbeddedDatabase) {
    (void)korvo::host::HostStatements::RetornaUsuario; // the helpers' statements are registered
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("demo.db"));
    EmbeddedDatabase::createDemo(path);
    Connection connection(std::make_unique<EmbeddedDatabase>(path));
    ASSERT_FALSE(SqlStatement::catalog().isEmpty());
    QSet<QString> names;
    for (const SqlStatement* statement : SqlStatement::catalog()) {
        EXPECT_FALSE(names.contains(statement->name()))
            << "two statements named " << statement->name().toStdString();
        names.insert(statement->name());
        Query query(connection, statement->text());
        for (const QString& name : ParsedSql::parse(statement->text()).names)
            query.setParam(name, Variant(1));
        try {
            query.open();
        } catch (const korvo::db::DatabaseError& e) {
            ADD_FAILURE() << statement->name().toStdString() << " ("
                          << statement->usedBy().toStdString() << "): " << e.what();
        }
    }
}

} // namespace
