#include "hostdb/EmbeddedDatabase.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <thread>

using korvo::Variant;
using korvo::db::ColumnKind;
using korvo::db::Connection;
using korvo::db::DatabaseError;
using korvo::db::Query;
using korvo::hostdb::EmbeddedDatabase;
using korvo::hostdb::SessionState;

namespace {

constexpr double kPinnedNow = 46371.5 + 1.0 / 86400.0 * 0.4; // 15/12/2026 12:00:00.4

class EmbeddedDb : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("plant.db"));
        connection = open();
        backend().runScript(QStringLiteral(R"(
            CREATE TABLE korvo_pcp.caixa (id NUMBER PRIMARY KEY, nome VARCHAR2(40), producao DATE, peso NUMBER(12,3));
            CREATE SEQUENCE korvo_pcp.sq_caixa START WITH 100 INCREMENT BY 1;
        )"));
    }

    std::unique_ptr<Connection> open() {
        SessionState session;
        session.clock = [] { return kPinnedNow; };
        return std::make_unique<Connection>(std::make_unique<EmbeddedDatabase>(path, session));
    }
    EmbeddedDatabase& backend() { return static_cast<EmbeddedDatabase&>(connection->backend()); }

    QTemporaryDir dir;
    QString path;
    std::unique_ptr<Connection> connection;
};

TEST_F(EmbeddedDb, ColumnNamesAreUpperCasedUnlessQuoted) {
    Query q(*connection, QStringLiteral("select 1 nome, 2 \"Data\", 3 \"USER\", c.id from "
                                        "korvo_pcp.caixa c right join dual on 1=1"));
    q.open();
    ASSERT_EQ(q.columns().size(), 4);
    EXPECT_EQ(q.columns()[0].name, QStringLiteral("NOME"));
    EXPECT_EQ(q.columns()[1].name, QStringLiteral("Data"));
    EXPECT_EQ(q.columns()[2].name, QStringLiteral("USER"));
    EXPECT_EQ(q.columns()[3].name, QStringLiteral("ID"));
    EXPECT_EQ(q.field(QStringLiteral("data")).asInteger(), 2); // lookups ignore case
}

TEST_F(EmbeddedDb, KindsComeFromDeclaredTypesElseFromValues) {
    Query ins(
        *connection,
        QStringLiteral(
            "insert into korvo_pcp.caixa (id, nome, producao, peso) values (1, 'A', :d, 2.5)"));
    ins.setParam(QStringLiteral("d"), Variant::dateTime(46371.25));
    EXPECT_EQ(ins.execSql(), 1);
    Query q(*connection,
            QStringLiteral(
                "select id, nome, producao, peso, peso * 2 dobro, 'x' texto from korvo_pcp.caixa"));
    q.open();
    const auto& c = q.columns();
    EXPECT_EQ(c[0].kind, ColumnKind::Numeric);
    EXPECT_EQ(c[1].kind, ColumnKind::Text);
    EXPECT_EQ(c[2].kind, ColumnKind::DateTime);
    EXPECT_EQ(c[3].kind, ColumnKind::Numeric);
    EXPECT_EQ(c[4].kind, ColumnKind::Numeric);
    EXPECT_EQ(c[5].kind, ColumnKind::Text);
    EXPECT_EQ(q.field(QStringLiteral("producao")).value().kind(), Variant::Kind::DateTime);
    EXPECT_DOUBLE_EQ(q.field(QStringLiteral("producao")).asDateTime(), 46371.25);
    // Numbers come back as floating point, as the plant's driver hands them over.
    EXPECT_EQ(q.field(QStringLiteral("id")).value().kind(), Variant::Kind::Double);
}

TEST_F(EmbeddedDb, ARepeatedSelectTakesKindsFromEachRunsValuesAndSeesNewColumnsAtOnce) {
    Query q(*connection, QStringLiteral("select c.*, :v valor from korvo_pcp.caixa c "
                                        "right join dual on 1=1"));
    q.setParam(QStringLiteral("v"), Variant::null());
    q.open();
    ASSERT_EQ(q.columns().size(), 5);
    EXPECT_EQ(q.columns()[4].kind, ColumnKind::Text);
    q.close();
    q.setParam(QStringLiteral("v"), Variant(5));
    q.open();
    EXPECT_EQ(q.columns()[4].kind, ColumnKind::Numeric);
    q.close();
    ASSERT_EQ(sqlite3_exec(backend().handle(),
                           "ALTER TABLE korvo_pcp__caixa ADD COLUMN lote NUMBER", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    q.open();
    ASSERT_EQ(q.columns().size(), 6);
    EXPECT_EQ(q.columns()[4].name, QStringLiteral("LOTE"));
    EXPECT_EQ(q.columns()[5].name, QStringLiteral("VALOR"));
}

TEST_F(EmbeddedDb, EmptyStringIsNullAndNullRulesHold) {
    Query ins(*connection,
              QStringLiteral("insert into korvo_pcp.caixa (id, nome) values (:id, :nome)"));
    ins.setParam(QStringLiteral("id"), 7).setParam(QStringLiteral("nome"), QString());
    ins.execSql();
    Query q(*connection,
            QStringLiteral("select nome, peso from korvo_pcp.caixa where nome is null"));
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_TRUE(q.field(QStringLiteral("nome")).isNull());
    EXPECT_EQ(q.field(QStringLiteral("peso")).asFloat(), 0.0);
    Query none(*connection, QStringLiteral("select nome, peso from korvo_pcp.caixa where id = -1"));
    none.open();
    EXPECT_TRUE(none.isEmpty());
    EXPECT_TRUE(none.field(QStringLiteral("nome")).isNull());
    EXPECT_EQ(none.field(QStringLiteral("nome")).asString(), QString());
    EXPECT_THROW(none.field(QStringLiteral("nao_existe")), DatabaseError);
}

TEST_F(EmbeddedDb, ErrorsCarryTheStatementAsSent) {
    Query missing(*connection, QStringLiteral("select * from korvo_pcp.caixa where id = :id"));
    try {
        missing.open();
        FAIL() << "no error for a parameter without value";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("'id'")));
        EXPECT_EQ(e.statement(), missing.sql());
    }
    Query bad(*connection, QStringLiteral("select coluna_x from korvo_pcp.caixa"));
    try {
        bad.open();
        FAIL() << "no error for a missing column";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("coluna_x")));
        EXPECT_EQ(e.statement(), bad.sql());
    }
}

TEST_F(EmbeddedDb, SysdateComesFromThePinnedClockInWholeSeconds) {
    Query q(*connection, QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"));
    q.open();
    EXPECT_DOUBLE_EQ(q.field(QStringLiteral("Data")).asDateTime(), 46371.5);
}

TEST_F(EmbeddedDb, SequencesAreCachedAndNeverRepeatAcrossReopenOrFailure) {
    auto next = [](Connection& c) {
        Query q(c, QStringLiteral("SELECT korvo_pcp.sq_caixa.NEXTVAL SEQUENCIAL FROM DUAL"));
        q.open();
        return q.field(QStringLiteral("SEQUENCIAL")).asLargeInt();
    };
    EXPECT_EQ(next(*connection), 100);
    EXPECT_EQ(next(*connection), 101);
    // A statement that draws a value and then fails must not make the value come again.
    Query dup(
        *connection,
        QStringLiteral("insert into korvo_pcp.caixa (id) select korvo_pcp.sq_caixa.nextval from "
                       "dual union all select 1 from dual union all select 1 from dual"));
    EXPECT_THROW(dup.execSql(), DatabaseError);
    QList<qint64> seen;
    for (int i = 0; i < 45; ++i)
        seen.append(next(*connection));
    const QSet<qint64> unique(seen.begin(), seen.end());
    EXPECT_EQ(unique.size(), seen.size());
    EXPECT_GT(seen.first(), 101);
    connection.reset();
    connection = open();
    const qint64 afterReopen = next(*connection);
    EXPECT_GT(afterReopen, seen.last()); // the rest of the cached block is skipped, as on Oracle
    Query unknown(*connection, QStringLiteral("SELECT korvo_pcp.sq_nada.NEXTVAL FROM DUAL"));
    EXPECT_THROW(unknown.open(), DatabaseError);
}

TEST_F(EmbeddedDb, ListTableIsPrivateToTheConnection) {
    auto other = open();
    Query ins(*connection,
              QStringLiteral(
                  "INSERT INTO KORVO.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( :CHAVE , :DADOS )"));
    ins.setParam(QStringLiteral("CHAVE"), 9).setParam(QStringLiteral("DADOS"), 5.0);
    ins.execSql();
    Query mine(*connection,
               QStringLiteral("select count(*) n from korvo.clausula_in where chave = 9"));
    mine.open();
    EXPECT_EQ(mine.field(QStringLiteral("N")).asInteger(), 1);
    Query theirs(*other,
                 QStringLiteral("select count(*) n from korvo.clausula_in where chave = 9"));
    theirs.open();
    EXPECT_EQ(theirs.field(QStringLiteral("N")).asInteger(), 0);
    Query del(*connection, QStringLiteral("DELETE KORVO.CLAUSULA_IN WHERE CHAVE = :Chave"));
    del.setParam(QStringLiteral("Chave"), 9);
    EXPECT_EQ(del.execSql(), 1);
}

TEST_F(EmbeddedDb, DurableJournalSettings) {
    Query mode(*connection, QStringLiteral("PRAGMA journal_mode"));
    mode.open();
    EXPECT_EQ(mode.field(0).asString().toLower(), QStringLiteral("wal"));
    Query sync(*connection, QStringLiteral("PRAGMA synchronous"));
    sync.open();
    EXPECT_EQ(sync.field(0).asInteger(), 2); // FULL
}

// A new file takes small pages; a file made with other pages keeps them and works as before.
TEST_F(EmbeddedDb, NewFilesTakeSmallPagesAndOldFilesKeepTheirs) {
    Query size(*connection, QStringLiteral("PRAGMA page_size"));
    size.open();
    EXPECT_EQ(size.field(0).asInteger(), 2048);

    const QString old = dir.filePath(QStringLiteral("old.db"));
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(old.toUtf8().constData(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw,
                           "PRAGMA page_size=4096; CREATE TABLE korvo_pcp__caixa (id NUMBER "
                           "PRIMARY KEY, nome VARCHAR2(40)); INSERT INTO korvo_pcp__caixa "
                           "VALUES (1, 'antiga')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
    Connection reopened(std::make_unique<EmbeddedDatabase>(old, SessionState{}));
    Query oldSize(reopened, QStringLiteral("PRAGMA page_size"));
    oldSize.open();
    EXPECT_EQ(oldSize.field(0).asInteger(), 4096);
    Query ins(reopened,
              QStringLiteral("insert into korvo_pcp.caixa (id, nome) values (2, 'nova')"));
    ins.execSql();
    Query count(reopened, QStringLiteral("select count(*) n from korvo_pcp.caixa"));
    count.open();
    EXPECT_EQ(count.field(QStringLiteral("n")).asInteger(), 2);
}

// Every commit is counted, and closing leaves nothing in the log.
TEST_F(EmbeddedDb, CommitsAreCountedAndTheLogIsEmptiedOnClose) {
    const auto antes = backend().commits();
    constexpr int kCaixas = 200;
    for (int i = 0; i < kCaixas; ++i) {
        Query insert(*connection,
                     QStringLiteral("INSERT INTO korvo_pcp.caixa (id, nome) VALUES (:id, :nome)"));
        insert.setParam(QStringLiteral("id"), i);
        insert.setParam(QStringLiteral("nome"), QStringLiteral("caixa %1").arg(i));
        insert.execSql();
    }
    EXPECT_EQ(backend().commits() - antes, std::uint64_t{kCaixas});
    connection.reset();
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-wal")));
    connection = open();
    Query count(*connection, QStringLiteral("SELECT count(*) FROM korvo_pcp.caixa"));
    count.open();
    EXPECT_EQ(count.field(0).asInteger(), kCaixas);
}

TEST_F(EmbeddedDb, TwoThreadsShareTheConnectionWithoutMixingResults) {
    constexpr int kRounds = 300;
    std::atomic<int> wrong{0};
    auto worker = [&](int base) {
        for (int i = 0; i < kRounds; ++i) {
            const int id = base + i;
            Query ins(*connection,
                      QStringLiteral("insert into korvo_pcp.caixa (id, nome) values (:id, :nome)"));
            ins.setParam(QStringLiteral("id"), id)
                .setParam(QStringLiteral("nome"), QStringLiteral("n%1").arg(id));
            ins.execSql();
            Query sel(*connection,
                      QStringLiteral("select nome from korvo_pcp.caixa where id = :id"));
            sel.setParam(QStringLiteral("id"), id);
            sel.open();
            if (sel.recordCount() != 1 ||
                sel.field(QStringLiteral("nome")).asString() != QStringLiteral("n%1").arg(id))
                ++wrong;
        }
    };
    std::thread a(worker, 10000);
    std::thread b(worker, 20000);
    a.join();
    b.join();
    EXPECT_EQ(wrong.load(), 0);
    Query count(*connection, QStringLiteral("select count(*) n from korvo_pcp.caixa"));
    count.open();
    EXPECT_EQ(count.field(QStringLiteral("n")).asInteger(), 2 * kRounds);
}

} // namespace

namespace {

TEST_F(EmbeddedDb, TextBecomesDateOrNumberWhereOracleWouldConvertIt) {
    // A date and a decimal handed over as text, as the platform formats them.
    Query data(*connection,
               QStringLiteral(
                   "INSERT INTO KORVO.CLAUSULA_IN ( CHAVE , \nDATA )\nVALUES ( :CHAVE , :DADOS )"));
    data.setParam(QStringLiteral("CHAVE"), 3)
        .setParam(QStringLiteral("DADOS"), QStringLiteral("15/12/2026"));
    data.execSql();
    Query numero(
        *connection,
        QStringLiteral(
            "INSERT INTO KORVO.CLAUSULA_IN ( CHAVE , \nNUMERO ) \nVALUES ( :CHAVE , :DADOS )"));
    numero.setParam(QStringLiteral("CHAVE"), 3)
        .setParam(QStringLiteral("DADOS"), QStringLiteral("1,5"));
    numero.execSql();
    Query caracter(
        *connection,
        QStringLiteral(
            "INSERT INTO KORVO.CLAUSULA_IN ( CHAVE , \nCARACTER ) \nVALUES ( :CHAVE , :DADOS )"));
    caracter.setParam(QStringLiteral("CHAVE"), 3)
        .setParam(QStringLiteral("DADOS"), QStringLiteral("15/12/2026"));
    caracter.execSql();
    Query read(*connection, QStringLiteral("select data, numero, caracter from korvo.clausula_in "
                                           "where chave = 3 order by data, numero"));
    read.open();
    ASSERT_EQ(read.recordCount(), 3);
    read.first();
    read.next();
    EXPECT_DOUBLE_EQ(read.field(QStringLiteral("numero")).asFloat(), 1.5);
    read.next();
    EXPECT_EQ(read.field(QStringLiteral("data")).value().kind(), Variant::Kind::DateTime);
    EXPECT_DOUBLE_EQ(read.field(QStringLiteral("data")).asDateTime(), 46371.0);
    // a text column keeps the text as it came
    Query text(*connection,
               QStringLiteral("select caracter from korvo.clausula_in where caracter is not null"));
    text.open();
    EXPECT_EQ(text.field(QStringLiteral("caracter")).asString(), QStringLiteral("15/12/2026"));

    // comparisons with a date column convert the text too
    Query ins(*connection,
              QStringLiteral("insert into korvo_pcp.caixa (id, producao) values (1, :d)"));
    ins.setParam(QStringLiteral("d"), QStringLiteral("14/12/2026"));
    ins.execSql();
    Query cmp(
        *connection,
        QStringLiteral("select id from korvo_pcp.caixa c where c.producao = :d and :id = id"));
    cmp.setParam(QStringLiteral("d"), QStringLiteral("14/12/2026"))
        .setParam(QStringLiteral("id"), QStringLiteral("1"));
    cmp.open();
    EXPECT_EQ(cmp.recordCount(), 1);
    Query bad(*connection, QStringLiteral("select id from korvo_pcp.caixa where producao = :d"));
    bad.setParam(QStringLiteral("d"), QStringLiteral("ontem"));
    EXPECT_THROW(bad.open(), DatabaseError);
}

TEST_F(EmbeddedDb, TextsStoredInANumberColumnKeepTheirValue) {
    struct Caso {
        const char* texto;
        double valor;
    };
    // Plain whole numbers take the short road; the rest go through the general reading.
    const Caso casos[] = {
        {" 42 ", 42},
        {"-7", -7},
        {"007", 7},
        {"-0", 0},
        {"123456789012345", 123456789012345.0},
        {"1234567890123456", 1234567890123456.0},
        {"+5", 5},
        {"2,5", 2.5},
    };
    Query insere(*connection, QStringLiteral("INSERT INTO KORVO.CLAUSULA_IN (CHAVE, NUMERO) "
                                             "VALUES (:CHAVE, :NUMERO)"));
    Query le(*connection,
             QStringLiteral("select numero from korvo.clausula_in where chave = :chave"));
    int chave = 100;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.texto);
        insere.setParam(QStringLiteral("CHAVE"), ++chave)
            .setParam(QStringLiteral("NUMERO"), QString::fromLatin1(caso.texto));
        insere.execSql();
        le.close();
        le.setParam(QStringLiteral("chave"), chave);
        le.open();
        EXPECT_DOUBLE_EQ(le.field(QStringLiteral("numero")).asFloat(), caso.valor);
    }
    for (const char* ruim : {"12a", "-", " ", "1-2"}) {
        insere.setParam(QStringLiteral("CHAVE"), ++chave)
            .setParam(QStringLiteral("NUMERO"), QString::fromLatin1(ruim));
        EXPECT_THROW(insere.execSql(), DatabaseError) << ruim;
    }
}

} // namespace

namespace {

// A text too long for its column is refused with Oracle's error, naming the first such column
// in the table's order on an insert, and on an update only a column the update sets.
TEST(EmbeddedSchema, TextsLongerThanTheirColumnAreRefusedAsOracleRefusesThem) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plant.db"));
    EmbeddedDatabase::createDemo(path, SessionState{});
    Connection connection(std::make_unique<EmbeddedDatabase>(path, SessionState{}));
    const auto refusal = [&connection](const QString& sql) {
        try {
            Query(connection, sql).execSql();
        } catch (const DatabaseError& e) {
            return e.message().section(QLatin1Char('\n'), 0, 0);
        }
        return QString();
    };
    const QString insert = QStringLiteral(
        "insert into korvo_pcp.producao_automatica (id_producao_automatica, usuario_criacao, "
        "string_plc, mensagem_erro) values (77, '%1', '%2', '%3')");
    const QString longPlc(101, QLatin1Char('p'));
    const QString longMessage(501, QLatin1Char('m'));
    EXPECT_EQ(
        refusal(insert.arg(QStringLiteral("KORVO"), longPlc, longMessage)),
        QStringLiteral("ORA-12899: value too large for column "
                       "\"KORVO_PCP\".\"PRODUCAO_AUTOMATICA\".\"STRING_PLC\" (maximum: 100)"));
    EXPECT_EQ(refusal(insert.arg(QStringLiteral("KORVO"), QStringLiteral("plc"), longMessage)),
              QStringLiteral("ORA-12899: value too large for column "
                             "\"KORVO_PCP\".\"PRODUCAO_AUTOMATICA\".\"MENSAGEM_ERRO\" (maximum: "
                             "500)"));
    EXPECT_EQ(refusal(insert.arg(QString(30, QLatin1Char('u')), QString(100, QLatin1Char('p')),
                                 QString(500, QLatin1Char('m')))),
              QString());
    EXPECT_EQ(refusal(QStringLiteral("update korvo_pcp.producao_automatica set usuario_criacao = "
                                     "'%1' where id_producao_automatica = 77")
                          .arg(QString(31, QLatin1Char('u')))),
              QStringLiteral("ORA-12899: value too large for column "
                             "\"KORVO_PCP\".\"PRODUCAO_AUTOMATICA\".\"USUARIO_CRIACAO\" (maximum: "
                             "30)"));
    EXPECT_EQ(refusal(QStringLiteral("update korvo_pcp.producao_automatica set string_plc = 'x' "
                                     "where id_producao_automatica = 77")),
              QString());
    Query stored(connection, QStringLiteral("select string_plc, length(mensagem_erro) n from "
                                            "korvo_pcp.producao_automatica where "
                                            "id_producao_automatica = 77"));
    stored.open();
    EXPECT_EQ(stored.field(QStringLiteral("string_plc")).asString(), QStringLiteral("x"));
    EXPECT_EQ(stored.field(QStringLiteral("n")).asInteger(), 500);
}

} // namespace
