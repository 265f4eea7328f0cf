#include "host/TDataModule_Library.h"
#include "hostdb/EmbeddedDatabase.h"
#include "platform/db/Query.h"
#include "plugin/ProducaoExports.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <dlfcn.h>

using korvo::db::Connection;
using korvo::db::Query;
using korvo::host::DataModule_Library;
using korvo::hostdb::EmbeddedDatabase;

namespace {

// The whole life of the library as the host lives it: load, DBSync, LibExit, unload.
class LibraryLife : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("demo.db"));
        EmbeddedDatabase::createDemo(path);
        connection = std::make_unique<Connection>(std::make_unique<EmbeddedDatabase>(path));
        handle = dlopen(KORVO_PRODUCAO_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        dbSync = reinterpret_cast<DBSyncFunction>(dlsym(handle, "DBSync"));
        libExit = reinterpret_cast<LibExitFunction>(dlsym(handle, "LibExit"));
        lastError = reinterpret_cast<LibLastErrorFunction>(dlsym(handle, "LibLastError"));
        ASSERT_TRUE(dbSync && libExit && lastError);
    }
    void TearDown() override {
        if (handle) {
            libExit();
            EXPECT_EQ(DataModule_Library, nullptr);
            dlclose(handle);
        }
    }
    void writeSessionRow(Connection& c, const QString& name, const QString& value, int order) {
        Query q(
            c, QStringLiteral(
                   "insert into korvo.korvo_session (name, c_value, n_value) values (:n, :c, :v)"));
        q.setParam(QStringLiteral("n"), QStringLiteral("*BDE*") + name)
            .setParam(QStringLiteral("c"), value)
            .setParam(QStringLiteral("v"), order);
        q.execSql();
    }
    int bdeRows(Connection& c) {
        Query q(c, QStringLiteral(
                       "select count(*) n from korvo.korvo_session where name like '*BDE*%'"));
        q.open();
        return q.field(QStringLiteral("n")).asInteger();
    }

    QTemporaryDir dir;
    QString path;
    std::unique_ptr<Connection> connection;
    void* handle = nullptr;
    DBSyncFunction dbSync = nullptr;
    LibExitFunction libExit = nullptr;
    LibLastErrorFunction lastError = nullptr;
};

TEST_F(LibraryLife, LoadCreatesTheGlobalsAndDBSyncTakesOverTheHostParameters) {
    ASSERT_NE(DataModule_Library, nullptr);
    EXPECT_FALSE(DataModule_Library->Database1.connected());
    EXPECT_EQ(DataModule_Library->Database1.paramValue(QStringLiteral("DEFAULT COMPANY")),
              QStringLiteral("1"));
    writeSessionRow(*connection, QStringLiteral("LANGUAGE"), QStringLiteral("3"), 2);
    writeSessionRow(*connection, QStringLiteral("SERVER NAME"), QStringLiteral("PLANTA"), 1);
    ASSERT_EQ(dbSync(0, reinterpret_cast<intptr_t>(connection.get()), 0), 0) << lastError();
    EXPECT_EQ(bdeRows(*connection), 0);
    EXPECT_EQ(DataModule_Library->Database1.params(),
              QStringList({QStringLiteral("SERVER NAME=PLANTA"), QStringLiteral("LANGUAGE=3")}));
    EXPECT_EQ(DataModule_Library->siLangDispatcher_Main.activeLanguage(), 3);
    EXPECT_EQ(&DataModule_Library->Database1.connection(), connection.get());
}

TEST_F(LibraryLife, MissingOrNonNumericLanguageIsPortuguese) {
    for (const char* language : {"", "x", "9"}) {
        if (*language)
            writeSessionRow(*connection, QStringLiteral("LANGUAGE"), QString::fromLatin1(language),
                            1);
        ASSERT_EQ(dbSync(0, reinterpret_cast<intptr_t>(connection.get()), 0), 0) << lastError();
        EXPECT_EQ(DataModule_Library->siLangDispatcher_Main.activeLanguage(), 1) << language;
    }
}

TEST_F(LibraryLife, SecondDBSyncRebindsToTheNewConnection) {
    ASSERT_EQ(dbSync(0, reinterpret_cast<intptr_t>(connection.get()), 0), 0) << lastError();
    Query open(DataModule_Library->Database1, QStringLiteral("select 1 n from dual"));
    open.open();
    EXPECT_TRUE(open.isOpen());
    auto other = std::make_unique<Connection>(std::make_unique<EmbeddedDatabase>(path));
    writeSessionRow(*other, QStringLiteral("LANGUAGE"), QStringLiteral("2"), 1);
    ASSERT_EQ(dbSync(0, reinterpret_cast<intptr_t>(other.get()), 0), 0) << lastError();
    EXPECT_FALSE(open.isOpen()); // the datasets were closed
    EXPECT_EQ(&DataModule_Library->Database1.connection(), other.get());
    EXPECT_EQ(DataModule_Library->siLangDispatcher_Main.activeLanguage(), 2);
    open.open(); // and the query works again on the new connection
    EXPECT_EQ(open.field(QStringLiteral("n")).asInteger(), 1);
}

TEST_F(LibraryLife, FailureReachesTheHostAsAResultWithItsMessage) {
    EXPECT_NE(dbSync(0, 0, 0), 0);
    EXPECT_NE(QString::fromUtf8(lastError()), QString());
    Query(*connection, QStringLiteral("drop table korvo__korvo_session")).execSql();
    EXPECT_NE(dbSync(0, reinterpret_cast<intptr_t>(connection.get()), 0), 0);
    EXPECT_TRUE(QString::fromUtf8(lastError()).contains(QStringLiteral("korvo_session")))
        << lastError();
}

} // namespace
