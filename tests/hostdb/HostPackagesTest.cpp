/*
 * Exercises the routines that stand in for Oracle packages by calling them through SQL text, as
 * functions in a select or procedures in a BEGIN ... END block. The base fixture gives each test
 * its own database file in a temporary directory, a fresh schema and a session whose clock and
 * formats are fixed. A test then inserts its rows with exec(), reads back one value with value()
 * or a whole row with a Query, and compares it, or the DatabaseError raised, with the expected
 * result. A second fixture loads the demo data on top of that schema and checks it with joined
 * queries. Schema creation has to come before the seed, and both before the first statement of a
 * test.
 */
#include "hostdb/HostPackages.h"

#include "hostdb/EmbeddedDatabase.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

using korvo::Variant;
using korvo::db::Connection;
using korvo::db::DatabaseError;
using korvo::db::Field;
using korvo::db::Query;
using korvo::hostdb::EmbeddedDatabase;
using korvo::hostdb::HostPackages;
using korvo::hostdb::SessionState;

namespace {

// Dates are day numbers with the time of day as the fraction, so kToday is midnight and kToday +
// 0.25 is six in the morning.
constexpr double kToday = 46371.0;                          // 15/12/2026
// Half a day plus 0.4 of a second, so the clock is neither at midnight nor on a whole second. A
// routine that should store only the day would show a leftover fraction here.
constexpr double kPinnedNow = kToday + 0.5 + 0.4 / 86400.0; // 12:00:00.4

using Params = std::vector<std::pair<QString, Variant>>;

// The stand-ins run on the real embedded database, called with the SQL the station sends.
class HostPackagesTest : public ::testing::Test {
protected:
    // The order matters: the path needs a valid directory, the connection needs the path, and the
    // schema is created through the connection's backend. A fatal assertion in SetUp keeps the
    // test body from running.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("plant.db"));
        connection = open();
        backend().createSchema();
    }

    // Every call builds a separate backend with its own SessionState over the same file, so two
    // connections share the tables but not the session. The separators and date format start
    // different from the ones SET_NLS_PARAMETERS must set, otherwise that test could pass without
    // the call doing anything.
    std::unique_ptr<Connection> open() {
        SessionState session;
        session.clock = [] { return kPinnedNow; };
        session.decimalSeparator = QLatin1Char('.');
        session.groupSeparator = QLatin1Char(',');
        session.dateFormat = QStringLiteral("YYYY-MM-DD");
        return std::make_unique<Connection>(std::make_unique<EmbeddedDatabase>(path, session));
    }
    // The static cast holds because open() puts an EmbeddedDatabase under each connection it
    // makes. With another backend type here the cast would be undefined behaviour, with no check
    // at run time.
    EmbeddedDatabase& backend() { return static_cast<EmbeddedDatabase&>(connection->backend()); }

    // For statements and blocks without a result set. Parameters are bound by name without the
    // colon, and a DatabaseError is left to reach the caller, which the tests of failing calls
    // depend on.
    void exec(const QString& sql, const Params& params = {}) {
        Query q(*connection, sql);
        for (const auto& [name, value] : params)
            q.setParam(name, value);
        q.execSql();
    }

    // Returns the first column of the first row and ignores the rest. No row gives a default
    // Field, so a test that must tell a missing row from a NULL column has to use its own Query.
    Field value(const QString& sql, const Params& params = {}) {
        Query q(*connection, sql);
        for (const auto& [name, value] : params)
            q.setParam(name, value);
        q.open();
        return q.isEmpty() ? Field() : q.field(0);
    }

    // Declared before the connection on purpose: members are destroyed in reverse order, so the
    // database is closed before the directory holding its file is removed.
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<Connection> connection;
};

// The company set by SET_EMPRESA must be visible to later statements of the same connection, both
// as a selected value and inside a WHERE clause, and must not leak to another one.
TEST_F(HostPackagesTest, CompanyIsPerSessionAndReadWithoutParentheses) {
    exec(QStringLiteral(
        "INSERT INTO korvo_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Matriz')"));
    exec(QStringLiteral(
        "INSERT INTO korvo_fis.empresa (codigo_empresa, razao_social) VALUES (7, 'Filial')"));
    // Opened before the company changes, so both sessions are alive at once. A value kept in a
    // global or in the file would show up here as 7.
    auto other = open();

    // The company is bound as a double, and the checks below read it back as the integer 7.
    exec(QStringLiteral("BEGIN KORVO.PKG_KORVO.SET_EMPRESA(:empresa); END;"),
         {{QStringLiteral("empresa"), 7.0}});

    EXPECT_EQ(
        value(QStringLiteral("select KORVO.PKG_KORVO.Get_Empresa EMPRESA from dual")).asInteger(),
        7);
    // Here the function filters rows. Companies 1 and 7 both exist, so 'Filial' comes back only if
    // the call yields 7 and not the starting company.
    EXPECT_EQ(value(QStringLiteral("SELECT RAZAO_SOCIAL FROM KORVO_FIS.EMPRESA\n"
                                   " WHERE CODIGO_EMPRESA = KORVO.PKG_KORVO.GET_EMPRESA"))
                  .asString(),
              QStringLiteral("Filial"));
    // Another connection keeps its own company, as another Oracle session does.
    Query q(*other, QStringLiteral("select KORVO.PKG_KORVO.Get_Empresa EMPRESA from dual"));
    q.open();
    // This session never called SET_EMPRESA, so 1 is the company a new session starts with.
    EXPECT_EQ(q.field(0).asInteger(), 1);
}

// Looks at the session state directly, since the procedure returns nothing. All three values
// differ from those given in open(), so each expectation proves a change.
TEST_F(HostPackagesTest, NlsParametersSetThePlantFormatsOfTheSession) {
    exec(QStringLiteral("BEGIN KORVO.SET_NLS_PARAMETERS; END;"));

    EXPECT_EQ(backend().session().decimalSeparator, QLatin1Char(','));
    EXPECT_EQ(backend().session().groupSeparator, QLatin1Char('.'));
    EXPECT_EQ(backend().session().dateFormat, QStringLiteral("DD/MM/YYYY"));
}

// Walks the list of registered names, so a routine added there is covered without a new test. Six
// arguments must be too many for every name: the longest call in these tests, peso_bruto_produto,
// takes five. A routine that takes six would need a longer call here.
TEST_F(HostPackagesTest, EveryNameIsCallableAndRefusesAWrongArgumentCountByName) {
    for (const QString& name : HostPackages::names()) {
        SCOPED_TRACE(name.toStdString());
        // The names are listed in lower case while the SQL in these tests mixes cases, and the
        // error text checked below carries the name in upper case.
        EXPECT_EQ(name, name.toLower());
        try {
            value(QStringLiteral("select %1(1, 2, 3, 4, 5, 6) x from dual").arg(name));
            ADD_FAILURE() << "six arguments accepted";
        } catch (const DatabaseError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("PLS-00306")))
                << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(name.toUpper())) << e.message().toStdString();
        }
    }
}

// The table covers the different ways through mensagem_erro: plain text and unknown codes come
// back unchanged, known constraint errors get a fixed wording with the code at the end, and
// ORA-20001 loses both its prefix and the ORA-06512 line after it. The embedded database's own NOT
// NULL text must end in the same wording as ORA-01400.
TEST_F(HostPackagesTest, ErrorMessagesGetThePlantWording) {
    const struct {
        const char* message;
        const char* expected;
    } cases[] = {
        {"Falha de comunicação com a balança", "Falha de comunicação com a balança"},
        {"ORA-00001: unique constraint (KORVO_PCP.PK_LOTE_ENTRADA) violated",
         "Registro já cadastrado. (ORA-00001)"},
        {"ORA-01400: cannot insert NULL into (\"KORVO_PCP\".\"LOTE_ENTRADA\".\"PESO\")",
         "Campo obrigatório não informado. (ORA-01400)"},
        {"NOT NULL constraint failed: korvo_pcp__lote_entrada.sequencial_produto",
         "Campo obrigatório não informado. (ORA-01400)"},
        {"ORA-20001: Item de balança 9 não encontrado.\nORA-06512: at line 1",
         "Item de balança 9 não encontrado."},
        {"ORA-12345: some error nobody words", "ORA-12345: some error nobody words"},
    };
    // The placeholder is :1, so the parameter's name is the text "1". The messages go through
    // fromUtf8 because the narrow literals hold accented letters.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(
            value(QStringLiteral("select korvo.pkg_erro.mensagem_erro(:1) mensagem from dual"),
                  {{QStringLiteral("1"), QString::fromUtf8(c.message)}})
                .asString(),
            QString::fromUtf8(c.expected));
    }
    // No error text gives no message: NULL stays NULL instead of turning into an empty or generic
    // wording.
    EXPECT_TRUE(value(QStringLiteral("select korvo.pkg_erro.mensagem_erro(:1) mensagem from dual"),
                      {{QStringLiteral("1"), Variant::null()}})
                    .isNull());
}

// Takes the text from a real duplicate insert instead of a typed sample, so the test fails if the
// database's wording stops matching what mensagem_erro recognises.
TEST_F(HostPackagesTest, AFailingStatementOfThisDatabaseIsWordedLikeOracle) {
    const QString insert = QStringLiteral(
        "INSERT INTO korvo_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Matriz')");
    exec(insert);
    // Stays empty if the second insert is accepted, so the assertion after the try block also
    // catches a missing exception.
    QString raw;
    try {
        exec(insert);
    } catch (const DatabaseError& e) {
        raw = e.message();
    }
    ASSERT_FALSE(raw.isEmpty());
    EXPECT_EQ(value(QStringLiteral("select korvo.pkg_erro.mensagem_erro(:1) mensagem from dual"),
                    {{QStringLiteral("1"), raw}})
                  .asString(),
              QStringLiteral("Registro já cadastrado. (ORA-00001)"));
}

// The newest row is the one with the latest start, not the last inserted. In case 4 the 'S' row
// starts at 0.4 and is stored first, the 'P' row starts at 0.25 and gets the higher id, and the
// order must still count as started. 'A' and 'S' both read as "Iniciada"; an order without history
// is "Não Iniciada" with a NULL history state.
TEST_F(HostPackagesTest, OrderStateFollowsItsNewestHistoryRow) {
    const struct {
        int op;
        std::vector<std::pair<double, const char*>> history; // start, situacao_historico
        const char* state;
        const char* historyState; // nullptr: NULL
    } cases[] = {
        {1, {}, "Não Iniciada", nullptr},
        {2, {{kToday + 0.25, "A"}}, "Iniciada", "A"},
        {3, {{kToday + 0.25, "A"}, {kToday + 0.4, "P"}}, "Pausada", "P"},
        {4, {{kToday + 0.4, "S"}, {kToday + 0.25, "P"}}, "Iniciada", "S"},
        {5, {{kToday + 0.25, "A"}, {kToday + 0.45, "F"}}, "Finalizada", "F"},
    };
    // Runs on across all cases so that every history row gets its own id.
    int id = 0;
    for (const auto& c : cases) {
        for (const auto& [start, state] : c.history) {
            exec(QStringLiteral("INSERT INTO korvo_pcp.historico_horas_tabela_pcp "
                                "(id_historico_horas_tabela_pcp, id_tabela_pcp, data_hora_inicio, "
                                "situacao_historico) VALUES (:id, :op, :inicio, :situacao)"),
                 {{QStringLiteral("id"), ++id},
                  {QStringLiteral("op"), c.op},
                  {QStringLiteral("inicio"), Variant::dateTime(start)},
                  {QStringLiteral("situacao"), state}});
        }
    }
    // A separate loop, so all histories are in the table before the first read and each call has
    // to pick out the rows of its own order.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.op);
        // The name :op appears twice in the statement, and the single setParam below fills both
        // places.
        Query q(*connection,
                QStringLiteral(
                    "select KORVO_PCP.PKG_HISTORICO_HORAS_TABELA_PCP.situacao_tabela_pcp(:op) s, "
                    "KORVO_PCP.PKG_HISTORICO_HORAS_TABELA_PCP.situacao_historico(:op) h "
                    "from dual"));
        q.setParam(QStringLiteral("op"), c.op);
        q.open();
        EXPECT_EQ(q.field(QStringLiteral("s")).asString(), QString::fromUtf8(c.state));
        if (c.historyState == nullptr) {
            EXPECT_TRUE(q.field(QStringLiteral("h")).isNull());
        } else {
            EXPECT_EQ(q.field(QStringLiteral("h")).asString(), QString::fromUtf8(c.historyState));
        }
    }
}

TEST_F(HostPackagesTest, OrderIsVisibleOnItsOwnLineWhileNotConcluded) {
    exec(QStringLiteral("INSERT INTO korvo_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, "
                        "id_linha_producao, situacao) VALUES (10, 1, 1, 'A')"));
    exec(QStringLiteral("INSERT INTO korvo_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, "
                        "id_linha_producao, situacao) VALUES (11, 1, 1, 'C')"));
    exec(QStringLiteral("INSERT INTO korvo_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, "
                        "id_linha_producao, situacao) VALUES (12, 1, NULL, 'A')"));
    const struct {
        Variant op;
        Variant line;
        const char* expected; // nullptr: NULL, which the station counts as visible
    } cases[] = {
        {10, 1, "S"}, {10, 2, "N"}, {11, 1, "N"},
        {12, 3, "S"}, {99, 1, "N"}, {Variant::null(), 1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.op.toText().toStdString() + "/" + c.line.toText().toStdString());
        const Field f =
            value(QStringLiteral("select KORVO_PCP.pkg_linha_producao.visualizaOpTurno(:op, "
                                 ":linha, 'I') v from dual"),
                  {{QStringLiteral("op"), c.op}, {QStringLiteral("linha"), c.line}});
        if (c.expected == nullptr) {
            EXPECT_TRUE(f.isNull());
        } else {
            EXPECT_EQ(f.asString(), QString::fromUtf8(c.expected));
        }
    }
}

// The result is net weight, plus packaging weight times volumes, plus bag weight times pieces when
// the packaging uses plastic. A tare above zero takes the place of the packaging weight but the
// bags are still added: 0.6 + 4 x 0.05 = 0.8. For two volumes of product 1001, 20.0 + 2 x 0.8 =
// 21.6.
TEST_F(HostPackagesTest, GrossWeightAddsPackagingOrGivenTareAndPlasticPerPiece) {
    exec(QStringLiteral(
        "INSERT INTO korvo_ven.embalagem (id_embalagem, peso, utiliza_embalagem_plastica, "
        "peso_embalagem_plastica) VALUES (1, 0.8, 0, 0)"));
    exec(QStringLiteral(
        "INSERT INTO korvo_ven.embalagem (id_embalagem, peso, utiliza_embalagem_plastica, "
        "peso_embalagem_plastica) VALUES (2, 1.2, 1, 0.05)"));
    exec(QStringLiteral("INSERT INTO korvo_ven.produto (sequencial_produto, codigo_produto, "
                        "id_embalagem) VALUES (1001, 100101, 1)"));
    // The product's sequential number and its code differ, so the case that passes 100102 can only
    // find this row through codigo_produto.
    exec(QStringLiteral("INSERT INTO korvo_ven.produto (sequencial_produto, codigo_produto, "
                        "id_embalagem) VALUES (1002, 100102, 2)"));
    exec(QStringLiteral("INSERT INTO korvo_ven.produto (sequencial_produto, codigo_produto, "
                        "id_embalagem) VALUES (1003, 100103, NULL)"));
    const struct {
        Variant product, net, pieces, volumes, tare;
        double expected; // < 0: NULL
    } cases[] = {
        {1001, 0, 4, 1, 0, 0.8},               // the packaging alone: a tare
        {1002, 0, 4, 1, 0, 1.4},               // 1.2 + 4 x 0.05, exactly
        {1002, 0, 4, 1, 0.6, 0.8},             // the order's tare replaces the packaging
        {1002, 0, 3, 1, 0.8, 0.95},            // 0.8 + 3 x 0.05 rounded to grams
        {1002, 0, Variant::null(), 1, 0, 1.2}, // no pieces, no bags
        {1001, 20.0, 4, 2, 0, 21.6},           // net + two boxes
        {100102, 0, 4, 1, 0, 1.4},             // a product code is accepted
        {1003, 5.0, 4, 1, 0, 5.0},             // no packaging
        {4242, 0, 4, 1, 0, -1},                // unknown product
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.product.toText().toStdString() + " pieces " +
                     c.pieces.toText().toStdString());
        const Field f = value(QStringLiteral("select korvo_ven.peso_bruto_produto(:p, :liquido, "
                                             ":p_qtd_pc, :volumes, :tara) tara_total from dual"),
                              {{QStringLiteral("p"), c.product},
                               {QStringLiteral("liquido"), c.net},
                               {QStringLiteral("p_qtd_pc"), c.pieces},
                               {QStringLiteral("volumes"), c.volumes},
                               {QStringLiteral("tara"), c.tare}});
        // A negative expectation marks NULL. An unknown product must not come back as zero, which
        // would pass for a real weight.
        if (c.expected < 0) {
            EXPECT_TRUE(f.isNull());
        } else {
            EXPECT_EQ(f.asFloat(), c.expected); // rounded to grams: no binary residue
        }
    }
}

// Both items belong to the same parent parameter 1, so an update that matched on the parent
// instead of the item would also change COM5.
TEST_F(HostPackagesTest, DetectedSerialPortIsStoredForTheItemOnly) {
    exec(QStringLiteral("INSERT INTO korvo_pcp.parametro_balanca_item (id_parametro_balanca_item, "
                        "id_parametro_balanca, porta) VALUES (1, 1, 'COM3')"));
    exec(QStringLiteral("INSERT INTO korvo_pcp.parametro_balanca_item (id_parametro_balanca_item, "
                        "id_parametro_balanca, porta) VALUES (2, 1, 'COM5')"));
    // Keeps the blanks, line breaks and trailing semicolon around the call, so the block handling
    // is tested with that layout and not with a tidy one-line form.
    const QString block = QStringLiteral(" begin \n"
                                         "   "
                                         "korvo_pcp.pkg_parametro_balanca_item.setar_porta_serial_"
                                         "balanca(:p_id_parametro_balanca_item, :p_porta); \n"
                                         " end; ");

    exec(block, {{QStringLiteral("p_id_parametro_balanca_item"), 1.0},
                 {QStringLiteral("p_porta"), "COM7"}});

    EXPECT_EQ(value(QStringLiteral("select porta from korvo_pcp.parametro_balanca_item where "
                                   "id_parametro_balanca_item = 1"))
                  .asString(),
              QStringLiteral("COM7"));
    EXPECT_EQ(value(QStringLiteral("select porta from korvo_pcp.parametro_balanca_item where "
                                   "id_parametro_balanca_item = 2"))
                  .asString(),
              QStringLiteral("COM5"));
    // An unknown item has to raise an application error. An update that silently touches no row
    // would leave the caller believing the port was stored.
    try {
        exec(block, {{QStringLiteral("p_id_parametro_balanca_item"), 9.0},
                     {QStringLiteral("p_porta"), "COM7"}});
        ADD_FAILURE() << "an unknown item was accepted";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("ORA-20001"))) << e.message().toStdString();
    }
}

// The first call replaces a date three days old, the repeated call must not write again, and
// layout 126 must stay without a date because only the layout named in the call is stamped.
TEST_F(HostPackagesTest, LayoutUseIsStampedWithTheSessionDayOncePerDay) {
    exec(QStringLiteral("INSERT INTO korvo_ven.layout_exp (id_layout_exp, descricao, "
                        "data_utilizacao) VALUES (125, 'Caixa', %1)")
             .arg(kToday - 3));
    exec(QStringLiteral(
        "INSERT INTO korvo_ven.layout_exp (id_layout_exp, descricao) VALUES (126, 'Outra')"));
    const QString block =
        QStringLiteral(" begin \n"
                       "   korvo_ven.pkg_layout_exp.setar_data_utilizacao(:id_layout_exp); \n"
                       " end; ");
    // total_changes() is SQLite's running count of rows inserted, updated or deleted on this
    // connection. Reading it adds nothing, so two equal readings prove that no row was written in
    // between, which comparing the stored date could not show.
    const auto alteradas = [&] {
        return value(QStringLiteral("select total_changes() from dual"));
    };

    // The parameter name is in upper case and the placeholder in lower case, so this also relies
    // on names being matched without regard to case.
    exec(block, {{QStringLiteral("ID_LAYOUT_EXP"), 125.0}});
    exec(block, {{QStringLiteral("ID_LAYOUT_EXP"), 999.0}}); // an unknown layout is no error
    // Taken after the first stamp and the unknown layout, so the comparison below covers the
    // repeated call alone.
    const qint64 depoisDoPrimeiro = alteradas().asInteger();
    exec(block, {{QStringLiteral("ID_LAYOUT_EXP"), 125.0}}); // the same day writes nothing

    EXPECT_EQ(alteradas().asInteger(), depoisDoPrimeiro);
    // The clock stands just after noon, yet the stored value must be exactly 46371: the time of
    // day is dropped.
    EXPECT_DOUBLE_EQ(
        value(QStringLiteral(
                  "select data_utilizacao from korvo_ven.layout_exp where id_layout_exp = 125"))
            .asDateTime(),
        kToday);
    EXPECT_TRUE(
        value(QStringLiteral(
                  "select data_utilizacao from korvo_ven.layout_exp where id_layout_exp = 126"))
            .isNull());
}

// Each run of a mask letter is replaced by its value, padded with zeros to the length of the run:
// SSS with 7 gives 007, and PPPPPPPP with 100106 gives 00100106. The year is written with Y or A,
// and other characters such as '-', '/' and 'L' are kept. A NULL mask gives day, month, two-digit
// year and a three-digit sequence without separators.
TEST_F(HostPackagesTest, LotCodeFollowsTheDestinationMask) {
    const struct {
        Variant mask;
        int sequence;
        const char* expected;
    } cases[] = {
        {Variant::null(), 7, "151226007"}, {"DDMMYY-SSS", 7, "151226-007"},
        {"AAAAMMDD/SS", 7, "20261215/07"}, {"PPPPPPPP-SSSS", 7, "00100106-0007"},
        {"L-S", 1234, "L-1234"}, // a sequence longer than its run is not cut
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(
            value(
                QStringLiteral(
                    "select KORVO_PCP.PKG_LOTE_SEPARACAO.ETIQUETA_LOTE(:data_lote, "
                    ":codigo_produto, :sequencia_lote, :formatacao_lote) etiqueta_lote from dual"),
                {{QStringLiteral("data_lote"), Variant::dateTime(kToday)},
                 {QStringLiteral("codigo_produto"), 100106},
                 {QStringLiteral("sequencia_lote"), c.sequence},
                 {QStringLiteral("formatacao_lote"), c.mask}})
                .asString(),
            QString::fromUtf8(c.expected));
    }
}

// grava_inconsistencia moves the pending rows to the report table. The later row, chave 2, is
// inserted first, so finding chave 1 at the top shows that the report's sorting by date works.
TEST_F(HostPackagesTest, InconsistencyBlocksFillAndEmptyTheReportTable) {
    for (const auto& [chave, data] : {std::pair{2, kToday}, std::pair{1, kToday - 1}}) {
        exec(QStringLiteral(
                 "INSERT INTO korvo_fis.inconsistencia_contab_pendente (codigo_empresa, data, "
                 "chave, especie, documento, descricao_erro) "
                 "VALUES (1, :data, :chave, 'NF', '123', 'Conta contábil não parametrizada')"),
             {{QStringLiteral("data"), Variant::dateTime(data)}, {QStringLiteral("chave"), chave}});
    }
    const QString report = QStringLiteral("select i.*,\n"
                                          "substr(i.descricao_erro, 1, 250) descricao\n"
                                          "from korvo_fis.inconsistencia_contabilizacao i\n"
                                          "order by i.data,\n"
                                          "i.especie");

    exec(QStringLiteral("BEGIN  KORVO_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;"));
    Query q(*connection, report);
    q.open();
    // Fatal, because the field read next needs a current row.
    ASSERT_EQ(q.recordCount(), 2);
    EXPECT_EQ(q.field(QStringLiteral("chave")).asInteger(), 1);
    // The pending rows must be gone after the move, or the next run would report them again.
    EXPECT_EQ(value(QStringLiteral("select count(*) from korvo_fis.inconsistencia_contab_pendente"))
                  .asInteger(),
              0);

    // A second failure with nothing pending reports nothing new.
    exec(QStringLiteral("BEGIN  KORVO_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE "
                        "KORVO_FIS.INCONSISTENCIA_CONTABILIZACAO;END;"));
    // Nothing has been added to the pending table since the first run, so this call must leave the
    // report table as empty as the block before it did.
    exec(QStringLiteral("BEGIN  KORVO_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;"));
    // Opening the same Query again runs its statement anew, so the count reflects the table as it
    // is now.
    q.open();
    EXPECT_EQ(q.recordCount(), 0);
}

// The demo data must satisfy the rules the station applies to the demo boxes.
class DemoSeedTest : public HostPackagesTest {
protected:
    // The base SetUp has to run first: loadDemoSeed() works through the connection it opens and
    // fills the schema it creates.
    void SetUp() override {
        HostPackagesTest::SetUp();
        backend().loadDemoSeed();
    }
};

TEST_F(DemoSeedTest, EveryOrderIsStartedAndVisibleOnItsLine) {
    // NVL turns a NULL visibility into 'S', the same reading of NULL as in the line visibility
    // test.
    Query q(*connection, QStringLiteral("select t.id_tabela_pcp, "
                                        "KORVO_PCP.PKG_HISTORICO_HORAS_TABELA_PCP.situacao_tabela_"
                                        "pcp(t.id_tabela_pcp) situacao, "
                                        "KORVO_PCP.PKG_HISTORICO_HORAS_TABELA_PCP.situacao_"
                                        "historico(t.id_tabela_pcp) historico, "
                                        "NVL(KORVO_PCP.pkg_linha_producao.visualizaOpTurno(t.id_"
                                        "tabela_pcp, t.id_linha_producao, 'I'), 'S') visivel, "
                                        "t.data_programacao "
                                        "from korvo_pcp.tabela_pcp t"));
    q.open();
    // Without a minimum the loop below would pass on an empty table without checking anything.
    ASSERT_GE(q.recordCount(), 5);
    for (; !q.eof(); q.next()) {
        SCOPED_TRACE(q.field(0).asInteger());
        EXPECT_EQ(q.field(QStringLiteral("situacao")).asString(), QStringLiteral("Iniciada"));
        EXPECT_EQ(q.field(QStringLiteral("visivel")).asString(), QStringLiteral("S"));
        // The company's default order needs 'S'; programmed orders take 'A' or 'S'.
        if (q.field(QStringLiteral("data_programacao")).isNull()) {
            EXPECT_EQ(q.field(QStringLiteral("historico")).asString(), QStringLiteral("S"));
        }
    }
    // The join finds a row only if the order named in parametros exists and has no programmed
    // date, so exactly one match means there is a single default order of that kind.
    EXPECT_EQ(value(QStringLiteral(
                        "select count(*) from korvo_pcp.parametros p, korvo_pcp.tabela_pcp t "
                        "where t.id_tabela_pcp = p.id_tabela_pcp and t.data_programacao is null"))
                  .asInteger(),
              1);
}

// A label counts as unused when it is not a sample and has no lot yet. The user must be linked
// exactly once to each line, under the name USER returns for this session.
TEST_F(DemoSeedTest, EveryAutomatedLineHasTwentyUnusedPreLabelsAndItsUser) {
    // The counts are subqueries and not joins, so a line without labels or user still appears,
    // with 0, and fails the checks instead of dropping out of the result.
    Query q(*connection,
            QStringLiteral("select l.id_linha_producao, "
                           "(select count(*) from korvo_pcp.pre_etiqueta pe where "
                           "pe.id_linha_producao = l.id_linha_producao "
                           "and pe.amostra = 'N' and pe.id_lote_separacao is null) livres, "
                           "(select count(*) from korvo_pcp.usuario_linha_producao u where "
                           "u.id_linha_producao = l.id_linha_producao "
                           "and u.usuario = TRIM(USER)) usuario "
                           "from korvo_pcp.linha_producao l "
                           "where l.ativa = 1 and l.utiliza_esteira_automatizada = 1"));
    q.open();
    // The four demo lines and the four more Torfresma lines of several stations on one database.
    EXPECT_EQ(q.recordCount(), 8);
    for (; !q.eof(); q.next()) {
        SCOPED_TRACE(q.field(0).asInteger());
        EXPECT_GE(q.field(QStringLiteral("livres")).asInteger(), 20);
        EXPECT_EQ(q.field(QStringLiteral("usuario")).asInteger(), 1);
    }
}

// For bagged packaging the function's result holds the box and the bags, and taking off (box -
// bag) leaves the bags plus one more. With a box of 1.2 and a bag of 0.05, four pieces give 1.4 -
// 1.15 = 0.25, the difference between 20.25 and 20.0 for product 1002.
TEST_F(DemoSeedTest, DemoTaresGiveTheNetWeightsTheBoxesAreMadeFor) {
    // Tare of each demo product as the station composes it for a four-piece box: the item's
    // tare when set, else the packaging function minus (box - bag) for bagged packaging.
    const struct {
        int sequencial;
        double gross;
        double net;
    } cases[] = {{1001, 20.8, 20.0}, {1002, 20.25, 20.0}, {1003, 10.5, 10.0}, {1006, 20.8, 20.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sequencial);
        Query q(*connection,
                QStringLiteral(
                    "select NVL(i.tara_embalagem, 0) + NVL(i.tara_ordem_producao, 0) tara_prg, "
                    "korvo_ven.peso_bruto_produto(p.sequencial_produto, 0, 4, 1, 0) tara_total, "
                    "NVL(e.utiliza_embalagem_plastica, 0) plastica, NVL(e.peso, 0) peso, "
                    "NVL(e.peso_embalagem_plastica, 0) saco, i.limite_minimo_peso, "
                    "i.limite_maximo_peso "
                    "from korvo_ven.produto p, korvo_ven.embalagem e, korvo_pcp.item_tabela_pcp i "
                    "where e.id_embalagem = p.id_embalagem and i.sequencial_produto = "
                    "p.sequencial_produto "
                    "and i.id_tabela_pcp = 1004 and p.sequencial_produto = :s"));
        q.setParam(QStringLiteral("s"), c.sequencial);
        q.open();
        // The inner joins return no row when a product lacks packaging or is not an item of order
        // 1004, so this stops before fields are read from an empty result.
        ASSERT_FALSE(q.isEmpty());
        const double prg = q.field(QStringLiteral("tara_prg")).asFloat();
        // A tare set on the item, packaging and production order parts added together, wins over
        // the computed one; zero counts as not set.
        double tare = prg > 0 ? prg : q.field(QStringLiteral("tara_total")).asFloat();
        if (q.field(QStringLiteral("plastica")).asInteger() == 1)
            tare -= q.field(QStringLiteral("peso")).asFloat() -
                    q.field(QStringLiteral("saco")).asFloat();
        // Compared with a tolerance because the subtractions happen here in binary floating point,
        // after the function's rounding to grams.
        EXPECT_NEAR(c.gross - tare, c.net, 1e-9);
        // The net weight must also lie within the item's limits, both ends included, or a demo box
        // would fall outside the range set for its own order.
        EXPECT_GE(c.net, q.field(QStringLiteral("limite_minimo_peso")).asFloat());
        EXPECT_LE(c.net, q.field(QStringLiteral("limite_maximo_peso")).asFloat());
    }
}

} // namespace
