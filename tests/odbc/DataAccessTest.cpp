// The data-access tests, run once on the embedded database and once over ODBC against a copy of
// the same demo database: both backends must give the same answers.

#include "OdbcTestEnvironment.h"
#include "hostdb/EmbeddedDatabase.h"
#include "odbc/OdbcBackend.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using korvo::Variant;
using korvo::db::ColumnKind;
using korvo::db::Connection;
using korvo::db::DatabaseError;
using korvo::db::Query;
using korvo::db::Transaction;
using korvo::hostdb::EmbeddedDatabase;
using korvo::odbc::OdbcBackend;

namespace {

enum class BackendKind { Embedded, Odbc };

// Every test runs once per BackendKind, on a demo copy that SetUp() asks for again each time, so
// that one test's rows do not disturb another. open() adds a further connection to the same copy,
// which stands for a second station.
class DataAccess : public ::testing::TestWithParam<BackendKind> {
protected:
    void SetUp() override {
        OdbcTestEnvironment& env = OdbcTestEnvironment::instance();
        // GTEST_SKIP leaves SetUp() with connection still null, and GoogleTest then does not run
        // the test body. The embedded runs are skipped too, not just the ODBC ones.
        if (!env.unavailable().isEmpty())
            GTEST_SKIP() << env.unavailable().toStdString();
        path = env.copyOfDemo();
        connection = open();
    }

    std::unique_ptr<Connection> open() {
        if (GetParam() == BackendKind::Embedded)
            return std::make_unique<Connection>(std::make_unique<EmbeddedDatabase>(path));
        return std::make_unique<Connection>(
            std::make_unique<OdbcBackend>(OdbcTestEnvironment::connectionString(path)));
    }

    Query query(const QString& sql) { return Query(*connection, sql); }
    korvo::db::Field value(const QString& sql) {
        Query q(*connection, sql);
        q.open();
        return q.field(0);
    }

    QString path;
    std::unique_ptr<Connection> connection;
};

// Has six named parameters. The tests set all of them and give Null for a value the row does not
// need.
const QString kInsert = QStringLiteral(
    "INSERT INTO korvo_pcp.producao_automatica (id_producao_automatica, id_linha_producao, "
    "data_producao, usuario_criacao, string_plc, mensagem_erro) VALUES (:id, :linha, :data, "
    ":usuario, :plc, :mensagem)");

TEST_P(DataAccess, InsertedRowsReadBackWithTheirKindsNamesAndNulls) {
    Query ins = query(kInsert);
    // Dates are day numbers with the time as a fraction: 46371 is 15/12/2026, so 46371.25 is six
    // in the morning of that day.
    ins.setParam(QStringLiteral("id"), 9001)
        .setParam(QStringLiteral("linha"), qint64(3))
        .setParam(QStringLiteral("data"), Variant::dateTime(46371.25))
        .setParam(QStringLiteral("usuario"), QStringLiteral("Operação ÇÃÜ €"))
        .setParam(QStringLiteral("plc"), Variant::null())
        .setParam(QStringLiteral("mensagem"), QString()); // empty text is Null, as on Oracle
    EXPECT_EQ(ins.execSql(), 1);

    // A plain alias comes back in upper case, a quoted one as written. :nada appears twice and is
    // set once; as it is Null, string_plc = :nada is not true, and only the second half of the
    // condition lets the row through.
    Query q = query(QStringLiteral(
        "select id_producao_automatica, data_producao, usuario_criacao \"Usuario\", string_plc, "
        "mensagem_erro, id_linha_producao * 2 dobro from korvo_pcp.producao_automatica where "
        "id_producao_automatica = :id and (string_plc = :nada or :nada is null)"));
    q.setParam(QStringLiteral("id"), 9001.0).setParam(QStringLiteral("nada"), Variant::null());
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    const QStringList names{QStringLiteral("ID_PRODUCAO_AUTOMATICA"),
                            QStringLiteral("DATA_PRODUCAO"),
                            QStringLiteral("Usuario"),
                            QStringLiteral("STRING_PLC"),
                            QStringLiteral("MENSAGEM_ERRO"),
                            QStringLiteral("DOBRO")};
    // string_plc and mensagem_erro are Null in this row and must still report Text, so the kind
    // cannot be taken from the value.
    const QList<ColumnKind> kinds{ColumnKind::Numeric, ColumnKind::DateTime, ColumnKind::Text,
                                  ColumnKind::Text,    ColumnKind::Text,     ColumnKind::Numeric};
    ASSERT_EQ(q.columns().size(), names.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        EXPECT_EQ(q.columns()[i].name, names[i]) << i;
        EXPECT_EQ(q.columns()[i].kind, kinds[i]) << names[i].toStdString();
    }
    EXPECT_EQ(q.field(QStringLiteral("id_producao_automatica")).asInteger(), 9001);
    EXPECT_EQ(q.field(QStringLiteral("data_producao")).value().kind(), Variant::Kind::DateTime);
    EXPECT_DOUBLE_EQ(q.field(QStringLiteral("data_producao")).asDateTime(), 46371.25);
    // The lookup ignores case, as the column is named Usuario. The euro sign is outside Latin-1,
    // so a backend that narrowed text to it would fail here.
    EXPECT_EQ(q.field(QStringLiteral("usuario")).asString(), QStringLiteral("Operação ÇÃÜ €"));
    EXPECT_TRUE(q.field(QStringLiteral("string_plc")).isNull());
    EXPECT_TRUE(q.field(QStringLiteral("mensagem_erro")).isNull());
    EXPECT_EQ(q.field(QStringLiteral("dobro")).asInteger(), 6);
}

TEST_P(DataAccess, UpdateCountsRowsAndMissingRowsReadAsNulls) {
    // Gives ids 8001, 8002 and 8003, of which the update's > 8001 matches two. The bound text
    // holds ; and ::, which mean something only in the statement itself.
    for (int id : {1, 2, 3}) {
        Query ins = query(kInsert);
        ins.setParam(QStringLiteral("id"), 8000 + id)
            .setParam(QStringLiteral("linha"), 1)
            .setParam(QStringLiteral("data"), Variant::null())
            .setParam(QStringLiteral("usuario"), QStringLiteral("KORVO"))
            .setParam(QStringLiteral("plc"), QStringLiteral("A;B::C"))
            .setParam(QStringLiteral("mensagem"), Variant::null());
        ins.execSql();
    }
    Query upd = query(QStringLiteral("update korvo_pcp.producao_automatica set mensagem_erro = "
                                     "'ok:: feito' where id_producao_automatica > :de"));
    upd.setParam(QStringLiteral("de"), 8001);
    EXPECT_EQ(upd.execSql(), 2);
    EXPECT_EQ(value(QStringLiteral("select mensagem_erro from korvo_pcp.producao_automatica "
                                   "where id_producao_automatica = 8003"))
                  .asString(),
              QStringLiteral("ok:: feito")); // quoted text is never a parameter
    Query none = query(QStringLiteral(
        "select string_plc, id_linha_producao from korvo_pcp.producao_automatica where 1 = 0"));
    none.open();
    EXPECT_TRUE(none.isEmpty());
    // With no row to read, a field of a known column gives Null, and 0 when asked for a number.
    EXPECT_TRUE(none.field(QStringLiteral("string_plc")).isNull());
    EXPECT_EQ(none.field(QStringLiteral("id_linha_producao")).asFloat(), 0.0);
}

// A text column's declared length is known on both backends, and a longer text is refused as
// Oracle refuses it.
TEST_P(DataAccess, TextColumnsHaveTheirDeclaredLength) {
    const QString tabela = QStringLiteral("korvo_pcp.producao_automatica");
    // The table name carries its schema, column names match in either case, and a numeric column
    // answers 0.
    EXPECT_EQ(connection->columnLength(tabela, QStringLiteral("string_plc")), 100);
    EXPECT_EQ(connection->columnLength(tabela, QStringLiteral("MENSAGEM_ERRO")), 500);
    EXPECT_EQ(connection->columnLength(tabela, QStringLiteral("id_linha_producao")), 0);
    Query ins = query(kInsert);
    ins.setParam(QStringLiteral("id"), 9001)
        .setParam(QStringLiteral("linha"), 1)
        .setParam(QStringLiteral("data"), Variant::null())
        .setParam(QStringLiteral("usuario"), QStringLiteral("KORVO"))
        .setParam(QStringLiteral("plc"), QString(101, QLatin1Char('x')))
        .setParam(QStringLiteral("mensagem"), Variant::null());
    try {
        ins.execSql();
        // Runs only if execSql() threw nothing. The catch then asks for the Oracle code in the
        // message, so a refusal for another reason fails the test too.
        ADD_FAILURE() << "a text longer than its column was stored";
    } catch (const korvo::db::DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("ORA-12899"))) << e.message().toStdString();
    }
}

TEST_P(DataAccess, TextBoundIntoADateColumnIsStoredAsADate) {
    Query ins = query(kInsert);
    ins.setParam(QStringLiteral("id"), 9002)
        .setParam(QStringLiteral("linha"), QStringLiteral("4"))
        .setParam(QStringLiteral("data"), QStringLiteral("15/12/2026"))
        .setParam(QStringLiteral("usuario"), Variant::null())
        .setParam(QStringLiteral("plc"), Variant::null())
        .setParam(QStringLiteral("mensagem"), Variant::null());
    ins.execSql();
    // Compares with a date parameter, so the row is found only if the text became day 46371. Kept
    // as text in the column, it would not match.
    Query q = query(QStringLiteral("select data_producao, id_linha_producao from "
                                   "korvo_pcp.producao_automatica where id_producao_automatica = "
                                   ":id and data_producao = :dia"));
    q.setParam(QStringLiteral("id"), 9002)
        .setParam(QStringLiteral("dia"), Variant::dateTime(46371));
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_DOUBLE_EQ(q.field(0).asDateTime(), 46371.0);
    EXPECT_EQ(q.field(1).asInteger(), 4);
}

// A null expected means that the answer only has to be a number above 0, used where the demo data
// decides the count.
struct FunctionCase {
    const char* sql;
    const char* expected;
};

TEST_P(DataAccess, OracleFunctionsAndHostPackagesAnswerAsOnTheEmbeddedDatabase) {
    // The cases fix conventions that both backends must share. G and D print 1234.5 as 1.234,50,
    // and to_number() reads 12,5 with a decimal comma, so doubling gives 25. substr() counts
    // characters, not UTF-8 bytes: place 6 of produção is ç. trunc() drops 23:59, which leaves
    // exactly 1 day.
    const FunctionCase cases[] = {
        {"select nvl(null, 'vazio') from dual", "vazio"},
        {"select decode(2, 1, 'um', 2, 'dois', 'outro') from dual", "dois"},
        {"select to_char(1234.5, 'FM9G990D00') from dual", "1.234,50"},
        {"select to_char(to_date('15/12/2026 08:30', 'DD/MM/YYYY HH24:MI'), 'YYYY-MM-DD HH24:MI') "
         "from dual",
         "2026-12-15 08:30"},
        {"select 'ação' from dual", "ação"},
        {"select upper('ação') from dual", "AÇÃO"},
        {"select lpad('7', 3, '0') || rpad('x', 3, '.') from dual", "007x.."},
        {"select substr('produção', 6, 3) from dual", "ção"},
        {"select to_number('12,5') * 2 from dual", "25"},
        {"select trunc(to_date('15/12/2026 23:59', 'DD/MM/YYYY HH24:MI')) - to_date('14/12/2026', "
         "'DD/MM/YYYY') from dual",
         "1"},
        {"select count(*) from korvo_pcp.linha_producao where id_linha_producao > 0", nullptr},
    };
    for (const FunctionCase& c : cases) {
        const QString sql = QString::fromUtf8(c.sql);
        SCOPED_TRACE(c.sql);
        const korvo::db::Field f = value(sql);
        if (c.expected)
            EXPECT_EQ(f.asString(), QString::fromUtf8(c.expected));
        else
            EXPECT_GT(f.asInteger(), 0);
    }
    // A block of two calls: each step gets its own parameters.
    Query set = query(QStringLiteral("BEGIN KORVO.PKG_KORVO.SET_EMPRESA(:primeira); "
                                     "KORVO.PKG_KORVO.SET_EMPRESA(:empresa); END;"));
    // Two different values show which step got which: if both calls were given the first one, the
    // later read would answer 3. The package value also has to last from one statement to the
    // next.
    set.setParam(QStringLiteral("primeira"), 3.0).setParam(QStringLiteral("empresa"), 7.0);
    set.execSql();
    EXPECT_EQ(
        value(QStringLiteral("select KORVO.PKG_KORVO.Get_Empresa EMPRESA from dual")).asInteger(),
        7);
}

TEST_P(DataAccess, SequencesHandOutIncreasingValues) {
    const QString next =
        QStringLiteral("SELECT korvo_pcp.sq_numero_caixa.NEXTVAL SEQUENCIAL FROM DUAL");
    // The starting value is whatever the demo copy holds, so only the steps after it are fixed.
    // This relies on nobody else drawing from the sequence meanwhile.
    const qint64 first = value(next).asLargeInt();
    EXPECT_EQ(value(next).asLargeInt(), first + 1);
    EXPECT_EQ(value(next).asLargeInt(), first + 2);
    try {
        value(QStringLiteral("SELECT korvo_pcp.sq_nao_existe.NEXTVAL FROM DUAL"));
        FAIL() << "no error for a missing sequence";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("ORA-02289"))) << e.what();
    }
}

TEST_P(DataAccess, AFailedStatementNamesTheProblemAndCarriesTheStatementAsSent) {
    Query bad =
        query(QStringLiteral("select coluna_x from korvo_pcp.producao_automatica where 1 = :um"));
    bad.setParam(QStringLiteral("um"), 1);
    try {
        bad.open();
        FAIL() << "no error for a missing column";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("coluna_x"))) << e.what();
        EXPECT_EQ(e.statement(), bad.sql());
    }
    // The connection stays usable after a failure.
    EXPECT_EQ(value(QStringLiteral("select 1 from dual")).asInteger(), 1);
}

TEST_P(DataAccess, TheListTableIsPrivateToEachConnection) {
    // Opens the same database, so the two counts can differ only because of the connection the
    // rows were written through.
    auto other = open();
    Query ins = query(QStringLiteral(
        "INSERT INTO KORVO.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( :CHAVE , :DADOS )"));
    for (int i = 0; i < 3; ++i) {
        ins.setParam(QStringLiteral("CHAVE"), 5).setParam(QStringLiteral("DADOS"), i);
        ins.execSql();
    }
    const QString count = QStringLiteral("select count(*) from korvo.clausula_in where chave = 5");
    EXPECT_EQ(value(count).asInteger(), 3);
    Query theirs(*other, count);
    theirs.open();
    EXPECT_EQ(theirs.field(0).asInteger(), 0);
    // Oracle's DELETE without FROM has to work on both backends. The count of 3 shows that the
    // rows were still there for their own connection.
    Query clear = query(QStringLiteral("DELETE KORVO.CLAUSULA_IN WHERE CHAVE = :Chave"));
    clear.setParam(QStringLiteral("Chave"), 5);
    EXPECT_EQ(clear.execSql(), 3);
}

TEST_P(DataAccess, ThreadsShareTheConnectionWithoutMixingResults) {
    // Each thread has its own Query on the shared connection and checks that both columns belong
    // to the number it sent, such as 1007 and 001007. The ranges 1000 to 1039 and 2000 to 2039 do
    // not overlap, so a result from the other thread is noticed. A DatabaseError is not caught
    // here; leaving the thread function, it would end the whole process.
    auto worker = [this](int base, bool* ok) {
        *ok = true;
        for (int i = 0; i < 40 && *ok; ++i) {
            Query q(*connection, QStringLiteral("select :v + 0 valor, lpad(:v, 6, '0') texto "
                                                "from dual"));
            q.setParam(QStringLiteral("v"), base + i);
            q.open();
            *ok = q.field(QStringLiteral("valor")).asInteger() == base + i &&
                  q.field(QStringLiteral("texto")).asString() ==
                      QStringLiteral("%1").arg(base + i, 6, 10, QLatin1Char('0'));
        }
    };
    bool firstOk = false;
    bool secondOk = false;
    std::thread first(worker, 1000, &firstOk);
    std::thread second(worker, 2000, &secondOk);
    first.join();
    second.join();
    EXPECT_TRUE(firstOk);
    EXPECT_TRUE(secondOk);
}

// A box's writes: undone together by a rollback (the sequence value drawn for them is lost, not
// handed out again), committed together; meanwhile another station on the same database waits
// for the write lock instead of failing or reading half of it.
TEST_P(DataAccess, ATransactionCommitsTogetherOrNotAtAllWhileOtherStationsWait) {
    auto other = open();
    const QString next = QStringLiteral("SELECT korvo_pcp.sq_lote_entrada.NEXTVAL N FROM DUAL");
    auto insert = [](Connection& c, qint64 id) {
        Query q(c, kInsert);
        q.setParam(QStringLiteral("id"), id).setParam(QStringLiteral("linha"), 3);
        q.setParam(QStringLiteral("data"), Variant::dateTime(46371));
        q.setParam(QStringLiteral("usuario"), QStringLiteral("KORVO"));
        q.setParam(QStringLiteral("plc"), QStringLiteral("x"));
        q.setParam(QStringLiteral("mensagem"), QStringLiteral("Gerado Lote Entrada"));
        q.execSql();
    };
    const QString count =
        QStringLiteral("select count(*) from korvo_pcp.producao_automatica where id_linha_producao "
                       "= 3 and string_plc = 'x'");
    qint64 lost = 0;
    {
        Transaction box(*connection);
        lost = value(next).asLargeInt();
        insert(*connection, 900001);
        insert(*connection, 900002);
        box.rollback();
    }
    EXPECT_EQ(value(count).asInteger(), 0);
    Query theirs(*other, next);
    theirs.open();
    EXPECT_GT(theirs.field(0).asLargeInt(), lost);
    EXPECT_GT(value(next).asLargeInt(), lost);

    std::atomic<bool> begun{false};
    std::atomic<qint64> waited{0};
    {
        Transaction box(*connection);
        insert(*connection, 900003);
        // The clock starts before begun is set and before the Transaction is built, so waited
        // covers the whole time its constructor is held up by box.
        std::thread station([&] {
            QElapsedTimer clock;
            clock.start();
            begun = true;
            Transaction mine(*other);
            waited = clock.elapsed();
            insert(*other, 900004);
            mine.commit();
        });
        // Makes the 300 ms start with the station thread already running; otherwise a slow thread
        // start would shorten its wait. The check below asks for only 200, which leaves room for
        // timing.
        while (!begun)
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        insert(*connection, 900005);
        // Has to come before join(): the station waits for this commit, so joining first would
        // leave each thread waiting for the other.
        box.commit();
        station.join();
    }
    EXPECT_GE(waited.load(), 200);
    // 900003 and 900005 come from box and 900004 from the station; 900001 and 900002 were rolled
    // back.
    EXPECT_EQ(value(count).asInteger(), 3);
    EXPECT_FALSE(connection->inTransaction());
}

// The last argument names the runs Embedded and Odbc in the test list; without it GoogleTest would
// number them 0 and 1.
INSTANTIATE_TEST_SUITE_P(Backends, DataAccess,
                         ::testing::Values(BackendKind::Embedded, BackendKind::Odbc),
                         [](const ::testing::TestParamInfo<BackendKind>& info) {
                             return info.param == BackendKind::Embedded ? "Embedded" : "Odbc";
                         });

} // namespace
