/*
 * Checks two things: how a real ODBC connection is opened and reports its failures, and the plain
 * string work on connection strings. The fixture tests need the ODBC environment and are skipped
 * without it, while the string tests use bare TEST and run anyway. One rule runs through both: a
 * password may be read, replaced or passed on, but it must not show in a description or an error
 * message.
 */
#include "odbc/OdbcBackend.h"
#include "OdbcTestEnvironment.h"
#include "odbc/OdbcConnectionString.h"
#include "platform/Error.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"

#include <QFile>

#include <gtest/gtest.h>

using korvo::Error;
using korvo::db::Connection;
using korvo::db::DatabaseError;
using korvo::db::Query;
using korvo::odbc::OdbcBackend;
using korvo::odbc::OdbcConnectionString;
using korvo::odbc::OdbcDialect;

namespace {

class OdbcBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!env().unavailable().isEmpty())
            GTEST_SKIP() << env().unavailable().toStdString();
    }
    static OdbcTestEnvironment& env() { return OdbcTestEnvironment::instance(); }
};

TEST_F(OdbcBackendTest, AnSqliteDataSourceGetsTheSqliteDialectAndADescriptionWithoutSecrets) {
    const QString path = env().copyOfDemo();
    // The data source has to be set before the backend is built, since the constructor already
    // connects.
    env().setDemoDataSource(path);
    OdbcBackend backend(QStringLiteral("DSN=KorvoDemo;UID=korvo;PWD=secret"));
    EXPECT_EQ(backend.dialect(), OdbcDialect::Sqlite);
    EXPECT_EQ(backend.dbmsName(), QStringLiteral("SQLite"));
    EXPECT_TRUE(backend.description().contains(QStringLiteral("KorvoDemo")))
        << backend.description().toStdString();
    EXPECT_FALSE(backend.description().contains(QStringLiteral("secret")));
}

// Connections that must fail, each with a password that must not show in the message.
TEST_F(OdbcBackendTest, AFailedConnectionNamesTheCauseButNeverThePassword) {
    // The braces in the second string let the password hold a ;, so masking only up to that sign
    // would show the rest. In the third, the password also occurs in the database path and has to
    // be hidden there too.
    const QString cases[] = {
        QStringLiteral("DSN=NaoExiste;UID=korvo;PWD=secret"),
        QStringLiteral("Driver=NaoExiste;PWD={sec;ret}x"),
        QStringLiteral("Driver=KorvoSQLite3;Database=/nao/existe/secret/plant.db;"
                       "PWD=secret;NoCreat=1"),
    };
    for (const QString& cs : cases) {
        SCOPED_TRACE(cs.toStdString());
        try {
            OdbcBackend backend(cs);
            FAIL() << "connected";
        } catch (const DatabaseError& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Cannot connect"))) << e.what();
            // ODBC diagnostics begin with bracketed parts such as [HY000], so a bracket shows that
            // the text from below was kept and not replaced by a general message.
            EXPECT_TRUE(e.message().contains(QLatin1Char('[')))
                << "no driver diagnostic: " << e.what();
            EXPECT_FALSE(e.message().contains(QStringLiteral("secret"))) << e.what();
            EXPECT_FALSE(e.message().contains(QStringLiteral("sec;ret"))) << e.what();
            EXPECT_FALSE(QString::fromUtf8(e.what()).contains(QStringLiteral("secret")));
        }
    }
}

TEST_F(OdbcBackendTest, AMissingExtensionIsReportedAtConnection) {
    const QString cs = OdbcTestEnvironment::connectionString(env().copyOfDemo()) +
                       QStringLiteral(";LoadExt=/nao/existe/korvo_sqlite_ext.so");
    try {
        // The failure has to come from the constructor, before any statement is run.
        OdbcBackend backend(cs);
        FAIL() << "connected without the extension";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("/nao/existe/korvo_sqlite_ext.so")))
            << e.what();
    }
}

TEST_F(OdbcBackendTest, TheDriverMessageOfAFailedStatementReachesTheCaller) {
    Connection connection(
        std::make_unique<OdbcBackend>(OdbcTestEnvironment::connectionString(env().copyOfDemo())));
    Query q(connection, QStringLiteral("select * from korvo_pcp.tabela_que_nao_existe"));
    try {
        q.open();
        FAIL() << "no error";
    } catch (const DatabaseError& e) {
        // The driver gets schema and table joined by two underscores, and its message shows that
        // name, while statement() gives back the text the Query holds.
        EXPECT_TRUE(e.message().contains(QStringLiteral("korvo_pcp__tabela_que_nao_existe")))
            << e.what();
        EXPECT_TRUE(e.message().contains(QStringLiteral("[HY000]"))) << e.what();
        EXPECT_EQ(e.statement(), q.sql());
    }
}

struct MaskCase {
    const char* connectionString;
    const char* masked;
};

TEST(OdbcConnectionStringTest, PasswordsAreMaskedWhereverTheyAppear) {
    // The key matches in any case and keeps its spelling, and Password counts as well as PWD.
    // Inside braces }} stands for one }, so {a;b}}c} is a single value and is masked whole. Braces
    // around the driver name stay.
    const MaskCase cases[] = {
        {"DSN=plant;UID=korvo;PWD=s3cr3t", "DSN=plant;UID=korvo;PWD=****"},
        {"DSN=plant;pwd=s3cr3t;UID=korvo", "DSN=plant;pwd=****;UID=korvo"},
        {"DSN=plant;PWD={a;b}}c};UID=korvo", "DSN=plant;PWD=****;UID=korvo"},
        {"Driver={Oracle 21 ODBC driver};DBQ=//db:1521/PLANT;UID=k;Password=x",
         "Driver={Oracle 21 ODBC driver};DBQ=//db:1521/PLANT;UID=k;Password=****"},
        {"DSN=plant", "DSN=plant"},
    };
    for (const MaskCase& c : cases) {
        const QString cs = QString::fromUtf8(c.connectionString);
        EXPECT_EQ(OdbcConnectionString::masked(cs), QString::fromUtf8(c.masked)) << c.masked;
    }
    const QString cs = QStringLiteral("DSN=plant;PWD={a;b}}c}");
    EXPECT_EQ(OdbcConnectionString::value(cs, QStringLiteral("pwd")), QStringLiteral("a;b}c"));
    // The message holds the password in its plain form, a;b}c, so the braced value has to be
    // decoded before the search. Both places are replaced.
    EXPECT_EQ(OdbcConnectionString::withoutPassword(
                  QStringLiteral("login failed for a;b}c (PWD=a;b}c)"), cs),
              QStringLiteral("login failed for **** (PWD=****)"));
}

TEST(OdbcConnectionStringTest, ASetValueReplacesTheOldOneAndIsBracedWhenItMustBe) {
    // The ; in n;e}w would end a bare value early, so it is put in braces with its } doubled, and
    // reading it back undoes both. A plain value stays bare, and a ; already at the end is not
    // repeated.
    EXPECT_EQ(OdbcConnectionString::with(QStringLiteral("DSN=plant;PWD=old"), QStringLiteral("PWD"),
                                         QStringLiteral("n;e}w")),
              QStringLiteral("DSN=plant;PWD={n;e}}w}"));
    EXPECT_EQ(OdbcConnectionString::value(QStringLiteral("DSN=plant;PWD={n;e}}w}"),
                                          QStringLiteral("PWD")),
              QStringLiteral("n;e}w"));
    EXPECT_EQ(OdbcConnectionString::with(QStringLiteral("DSN=plant;"), QStringLiteral("UID"),
                                         QStringLiteral("korvo")),
              QStringLiteral("DSN=plant;UID=korvo"));
}

TEST(OdbcConnectionStringTest, APasswordFileMustBeReadableByItsOwnerOnly) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("senha"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("s3cr3t\nsegunda linha\n");
    file.close();
    // Read access for the group is enough for a refusal.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    EXPECT_THROW(OdbcConnectionString::passwordFromFile(path), Error);
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    // Only the first line is the password, without its line end.
    EXPECT_EQ(OdbcConnectionString::passwordFromFile(path), QStringLiteral("s3cr3t"));
    EXPECT_THROW(OdbcConnectionString::passwordFromFile(dir.filePath(QStringLiteral("x"))), Error);

    // Where the station takes its password from, in order.
    const QString dsn = QStringLiteral("DSN=plant;UID=korvo");
    // Cleared first because this variable goes before the file and may be set where the tests run.
    qunsetenv("KORVO_ODBC_PASSWORD");
    qputenv("KORVO_ODBC_PASSWORD_FILE", QFile::encodeName(path));
    EXPECT_EQ(OdbcConnectionString::withStationPassword(dsn), dsn + QStringLiteral(";PWD=s3cr3t"));
    qputenv("KORVO_ODBC_PASSWORD", "p4ss");
    EXPECT_EQ(OdbcConnectionString::withStationPassword(dsn), dsn + QStringLiteral(";PWD=p4ss"));
    // A password already in the string goes before both variables.
    EXPECT_EQ(OdbcConnectionString::withStationPassword(dsn + QStringLiteral(";PWD=own")),
              dsn + QStringLiteral(";PWD=own"));
    qunsetenv("KORVO_ODBC_PASSWORD");
    // With the variable gone the file is consulted again, and one that others can read is an
    // error, not a reason to go on without a password.
    file.setPermissions(QFile::ReadOwner | QFile::ReadOther);
    EXPECT_THROW(OdbcConnectionString::withStationPassword(dsn), Error);
    qunsetenv("KORVO_ODBC_PASSWORD_FILE");
    EXPECT_EQ(OdbcConnectionString::withStationPassword(dsn), dsn);
}

} // namespace
