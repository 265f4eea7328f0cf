#include "host/U_KORVO.h"
#include "host/TDataModule_Library.h"
#include "hostdb/EmbeddedDatabase.h"
#include "platform/Error.h"
#include "platform/db/Query.h"

#include <QBuffer>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using korvo::Error;
using korvo::Variant;
using korvo::db::Connection;
using korvo::db::Query;
using korvo::host::DataModule_Library;
using korvo::host::TDataModule_Library;
using korvo::host::U_KORVO;
using korvo::hostdb::EmbeddedDatabase;
using korvo::hostdb::SessionState;

namespace {

constexpr double kNow = 46371.5; // 15/12/2026 12:00

class Helpers : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("demo.db"));
        EmbeddedDatabase::createDemo(path);
        SessionState session;
        session.clock = [] { return kNow; };
        connection =
            std::make_unique<Connection>(std::make_unique<EmbeddedDatabase>(path, session));
        DataModule_Library = new TDataModule_Library;
        DataModule_Library->Database1.attach(connection.get());
    }
    void TearDown() override {
        delete DataModule_Library;
        DataModule_Library = nullptr;
    }
    int count(const QString& sql) {
        Query q(*connection, sql);
        q.open();
        return q.field(qsizetype{0}).asInteger();
    }

    QTemporaryDir dir;
    std::unique_ptr<Connection> connection;
};

TEST_F(Helpers, CompanyNameAllForZeroOrLessWithoutTheDatabase) {
    DataModule_Library->Database1.detach(); // any query would fail now
    EXPECT_EQ(U_KORVO::RetornaNomeEmpresa(0), QStringLiteral("<Todas>"));
    EXPECT_EQ(U_KORVO::RetornaNomeEmpresa(-3), QStringLiteral("<Todas>"));
    DataModule_Library->Database1.attach(connection.get());
    Query q(*connection,
            QStringLiteral("select razao_social from korvo_fis.empresa where codigo_empresa = 1"));
    q.open();
    EXPECT_EQ(U_KORVO::RetornaNomeEmpresa(1),
              q.field(QStringLiteral("razao_social")).asString().toUpper());
}

TEST_F(Helpers, BuscaValorSendsTheFilterLineOnlyWhenGiven) {
    EXPECT_EQ(
        U_KORVO::BuscaValorSql(QStringLiteral("T"), QStringLiteral("C"), QStringLiteral("K"), {}),
        QStringLiteral("SELECT C FROM T WHERE K = :1"));
    EXPECT_EQ(U_KORVO::BuscaValorSql(QStringLiteral("T"), QStringLiteral("C"), QStringLiteral("K"),
                                     QStringLiteral("X > 1")),
              QStringLiteral("SELECT C FROM T WHERE K = :1\nAND (X > 1)"));
    const Variant empresa = U_KORVO::BuscaValor(QStringLiteral("KORVO_PCP.LINHA_PRODUCAO"),
                                                QStringLiteral("CODIGO_EMPRESA"),
                                                QStringLiteral("ID_LINHA_PRODUCAO"), Variant(1.0));
    EXPECT_EQ(empresa.toDouble(), 1.0);
    EXPECT_TRUE(U_KORVO::BuscaValor(
                    QStringLiteral("KORVO_PCP.LINHA_PRODUCAO"), QStringLiteral("CODIGO_EMPRESA"),
                    QStringLiteral("ID_LINHA_PRODUCAO"), Variant(1.0), QStringLiteral("1 = 0"))
                    .isNull());
    EXPECT_TRUE(U_KORVO::BuscaValor(QStringLiteral("KORVO_PCP.LINHA_PRODUCAO"),
                                    QStringLiteral("CODIGO_EMPRESA"),
                                    QStringLiteral("ID_LINHA_PRODUCAO"), Variant(-99))
                    .isNull());
}

TEST_F(Helpers, ConfigurationOfAnEmptyTableIsNull) {
    Query(*connection, QStringLiteral("delete from korvo.config_korvo")).execSql();
    EXPECT_TRUE(U_KORVO::BuscaConfiguracao(QStringLiteral("utiliza_rendimento")).isNull());
    Query(*connection,
          QStringLiteral("insert into korvo.config_korvo (utiliza_rendimento) values (1)"))
        .execSql();
    EXPECT_EQ(U_KORVO::BuscaConfiguracao(QStringLiteral("utiliza_rendimento")).toDouble(), 1.0);
}

TEST_F(Helpers, SequenceNameIsTrimmedAndAMissingOneHasItsOwnMessage) {
    const double first =
        U_KORVO::ProximoSequencial(QStringLiteral("  korvo_pcp.sq_numero_caixa \r\n"));
    EXPECT_EQ(U_KORVO::ProximoSequencial(QStringLiteral("korvo_pcp.sq_numero_caixa")), first + 1);
    try {
        U_KORVO::ProximoSequencial(QStringLiteral(" korvo_pcp.sq_nada "));
        FAIL() << "no error for a missing sequence";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Sequence korvo_pcp.sq_nada não existe!"));
    }
}

TEST_F(Helpers, ServerClockUserAndCompany) {
    EXPECT_DOUBLE_EQ(U_KORVO::DataHoraServidor(), kNow);
    EXPECT_EQ(U_KORVO::RetornaUsuario(), QStringLiteral("KORVO"));
    const Variant empresa = U_KORVO::RetornaEmpresa();
    EXPECT_EQ(empresa.kind(), Variant::Kind::Integer);
    EXPECT_EQ(empresa.toInt64(), 1);
}

TEST_F(Helpers, ListTableTakesNumbersDatesAndTextsAndRefusesOtherTypes) {
    U_KORVO::LimpaClausulaIn(9);
    U_KORVO::InsereClausulaIn(9, Variant(12.5));
    U_KORVO::InsereClausulaIn(9, Variant(7));
    U_KORVO::InsereClausulaIn(9, Variant::dateTime(kNow - 0.5));
    U_KORVO::InsereClausulaIn(9, Variant(QStringLiteral("abc")));
    for (const Variant& refused : {Variant(std::int64_t{5}), Variant(true), Variant::null()}) {
        try {
            U_KORVO::InsereClausulaIn(9, refused);
            ADD_FAILURE() << "accepted a " << korvo::toString(refused.kind());
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Tipo de dado inválido!"));
        }
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from korvo.clausula_in where chave = 9")), 4);
    EXPECT_EQ(
        count(QStringLiteral(
            "select count(*) from korvo.clausula_in where chave = 9 and numero in (12.5, 7)")),
        2);
    EXPECT_EQ(
        count(QStringLiteral(
            "select count(*) from korvo.clausula_in where chave = 9 and data = trunc(sysdate)")),
        1);
    EXPECT_EQ(count(QStringLiteral(
                  "select count(*) from korvo.clausula_in where chave = 9 and caracter = 'abc'")),
              1);
    U_KORVO::LimpaClausulaIn(9);
    EXPECT_EQ(count(QStringLiteral("select count(*) from korvo.clausula_in where chave = 9")), 0);
}

TEST_F(Helpers, SessionParametersComeInOrderAndAreGone) {
    Query ins(*connection,
              QStringLiteral(
                  "insert into korvo.korvo_session (name, c_value, n_value) values (:n, :c, :v)"));
    ins.setParam(QStringLiteral("n"), QStringLiteral("*BDE*USER NAME"))
        .setParam(QStringLiteral("c"), QStringLiteral("KORVO"));
    ins.setParam(QStringLiteral("v"), 2).execSql();
    ins.setParam(QStringLiteral("n"), QStringLiteral("*BDE*SERVER NAME"))
        .setParam(QStringLiteral("c"), QStringLiteral("PLANTA"));
    ins.setParam(QStringLiteral("v"), 1).execSql();
    ins.setParam(QStringLiteral("n"), QStringLiteral("OUTRA"))
        .setParam(QStringLiteral("c"), QStringLiteral("x"));
    ins.setParam(QStringLiteral("v"), 0).execSql();
    EXPECT_EQ(U_KORVO::SincronizarParametrosBDE(),
              QStringLiteral("SERVER NAME=PLANTA\nUSER NAME=KORVO\n"));
    EXPECT_EQ(
        count(QStringLiteral("select count(*) from korvo.korvo_session where name like '*BDE*%'")),
        0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from korvo.korvo_session")), 1);
    EXPECT_EQ(U_KORVO::SincronizarParametrosBDE(), QString());
}

TEST_F(Helpers, LayoutUsageDateGoesToTheNamedDatabase) {
    Query layout(*connection,
                 QStringLiteral("select min(id_layout_exp) from korvo_ven.layout_exp"));
    layout.open();
    const double id = layout.field(qsizetype{0}).asFloat();
    U_KORVO::SetarDataUtilizacaoLayout(QStringLiteral("data_base"), id);
    EXPECT_THROW(U_KORVO::SetarDataUtilizacaoLayout(QStringLiteral("Outra_Base"), id), Error);
}

TEST_F(Helpers, LogoIsAnImageOrNothing) {
    Query(*connection, QStringLiteral("update korvo_fis.empresa set logotipo = null")).execSql();
    EXPECT_FALSE(U_KORVO::RetornaLogotipoEmpresa().has_value());
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    Query set(*connection, QStringLiteral("update korvo_fis.empresa set logotipo = :logo"));
    set.setParam(QStringLiteral("logo"), Variant::bytes(png)).execSql();
    const auto logo = U_KORVO::RetornaLogotipoEmpresa();
    ASSERT_TRUE(logo.has_value());
    EXPECT_EQ(logo->size(), QSize(4, 3));
    DataModule_Library->Database1.detach();
    EXPECT_FALSE(
        U_KORVO::RetornaLogotipoEmpresa().has_value()); // a failure is no logo, not an error
}

TEST(StationName, UnusableClientNamesFallBackToTheComputerName) {
    const QString computer = QSysInfo::machineHostName().left(15).toUpper();
    const QByteArray saved = qgetenv("ClientName");
    struct Case {
        const char* value; // nullptr: unset
        QString expected;
    };
    const Case cases[] = {
        {nullptr, computer},
        {"Console", computer},
        {"abc", computer},
        {"  ab  ", computer},
        {"MS Sans Serif", computer},
        {"caixa?1", computer},
        {"caixa\xC3\xBF", computer},
        {"caixa1", QStringLiteral("CAIXA1")},
        {" estacao ", QStringLiteral(" ESTACAO ")},
    };
    for (const Case& c : cases) {
        if (c.value)
            qputenv("ClientName", c.value);
        else
            qunsetenv("ClientName");
        EXPECT_EQ(U_KORVO::RetornaNomeEstacao(), c.expected) << (c.value ? c.value : "<unset>");
    }
    if (saved.isNull())
        qunsetenv("ClientName");
    else
        qputenv("ClientName", saved);
}

TEST(HexUnicode, PairsOfBytesAreLittleEndianCodeUnits) {
    EXPECT_EQ(U_KORVO::ConverterHexUnicode("4100"), QStringLiteral("A"));
    EXPECT_EQ(U_KORVO::ConverterHexUnicode("41004200e700"), QStringLiteral("ABç"));
    EXPECT_EQ(U_KORVO::ConverterHexUnicode("41004"), QStringLiteral("A")); // odd digit ignored
    // decoding stops at a non-hex digit; the bytes not decoded are zero
    EXPECT_EQ(U_KORVO::ConverterHexUnicode("4100420G"), QStringLiteral("AB"));
    EXPECT_EQ(U_KORVO::ConverterHexUnicode("41Z04200"), QString(QStringLiteral("A")) + QChar(0));
    EXPECT_EQ(U_KORVO::ConverterHexUnicode(""), QString());
}

} // namespace
