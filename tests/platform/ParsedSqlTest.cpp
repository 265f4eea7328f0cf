#include "platform/db/ParsedSql.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/SqlName.h"

#include <gtest/gtest.h>

using korvo::db::DatabaseError;
using korvo::db::ParsedSql;
using korvo::db::SqlName;

namespace {

struct ParamCase {
    const char* sql;
    const char* positional;
    QStringList names;
};

class ParameterRule : public ::testing::TestWithParam<ParamCase> {};

TEST_P(ParameterRule, NamesAndMarkers) {
    const ParsedSql p = ParsedSql::parse(QString::fromUtf8(GetParam().sql));
    EXPECT_EQ(p.text.toStdString(), GetParam().positional);
    EXPECT_EQ(p.names, GetParam().names);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParameterRule,
    ::testing::Values(
        ParamCase{"select * from t where a = :empresa", "select * from t where a = ?", {"empresa"}},
        ParamCase{"WHERE k = :1 AND (x)", "WHERE k = ? AND (x)", {"1"}},
        ParamCase{"a = :x or b = :x", "a = ? or b = ?", {"x", "x"}},
        ParamCase{"select '10:30' h, 'a'':b' from dual", "select '10:30' h, 'a'':b' from dual", {}},
        ParamCase{"select 1 \"A:B\" from dual", "select 1 \"A:B\" from dual", {}},
        ParamCase{"select 1 -- :no\n from t /* :nor */ where c = :yes",
                  "select 1 -- :no\n from t /* :nor */ where c = ?",
                  {"yes"}},
        ParamCase{"select 'x' || '::' , a::b from t", "select 'x' || '::' , a:b from t", {}},
        ParamCase{"BEGIN x := :v; END;", "BEGIN x := ?; END;", {"v"}},
        ParamCase{"VALUES ( :CHAVE , :DADOS )", "VALUES ( ? , ? )", {"CHAVE", "DADOS"}}));

TEST(ParsedSql, QuotedIdentifiersAreRemembered) {
    const ParsedSql p = ParsedSql::parse(
        QStringLiteral("select user \"USER\", sysdate \"Data\", x NOME from dual"));
    EXPECT_TRUE(p.quotedIds.contains(QStringLiteral("Data")));
    EXPECT_TRUE(p.quotedIds.contains(QStringLiteral("USER")));
    EXPECT_FALSE(p.quotedIds.contains(QStringLiteral("NOME")));
}

TEST(DatabaseError, RolePasswordNeverReachesTheMessage) {
    const DatabaseError e(QStringLiteral("ORA-01924: role not granted"),
                          QStringLiteral("SET ROLE KORVO_USER IDENTIFIED BY S3CRETPASSWORD"));
    EXPECT_FALSE(QString::fromUtf8(e.what()).contains(QStringLiteral("S3CRET")));
    EXPECT_FALSE(e.statement().contains(QStringLiteral("S3CRET")));
    EXPECT_TRUE(e.statement().contains(QStringLiteral("SET ROLE KORVO_USER IDENTIFIED BY ****")));
}

// Names compare as Qt compares them without regard to case, ASCII or not.
TEST(SqlName, EqualAsQtComparesWithoutCase) {
    const char16_t* const nomes[] = {
        u"PESO_LIQUIDO", u"peso_liquido", u"Peso_Liquido", u"PESO_LIQUIDA", u"PESO",   u"",
        u"AÇÃO",         u"ação",         u"\u212Aelvin",  u"kelvin",       u"KELVIN", u"ID_1"};
    for (const char16_t* a : nomes) {
        for (const char16_t* b : nomes) {
            const QString x = QString::fromUtf16(a), y = QString::fromUtf16(b);
            EXPECT_EQ(SqlName::equal(x, y), x.compare(y, Qt::CaseInsensitive) == 0)
                << qPrintable(x) << " " << qPrintable(y);
        }
    }
}

} // namespace
