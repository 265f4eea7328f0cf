#include "hostdb/OracleRewriter.h"

#include <gtest/gtest.h>

using korvo::hostdb::OracleRewriter;

namespace {

OracleRewriter rewriter() {
    return OracleRewriter({QStringLiteral("korvo.pkg_korvo.get_empresa"),
                           QStringLiteral("korvo.pkg_korvo.set_empresa"),
                           QStringLiteral("korvo.set_nls_parameters"),
                           QStringLiteral("korvo_ven.peso_bruto_produto")});
}

QString one(const char* sql) {
    const auto r = rewriter().rewrite(QString::fromUtf8(sql));
    return r.steps.size() == 1 ? r.steps.first().sql
                               : QStringLiteral("<%1 steps>").arg(r.steps.size());
}

struct RewriteCase {
    const char* oracle;
    const char* sqlite;
};

class Rewrite : public ::testing::TestWithParam<RewriteCase> {};

TEST_P(Rewrite, Statement) {
    EXPECT_EQ(one(GetParam().oracle).toStdString(), GetParam().sqlite);
}

INSTANTIATE_TEST_SUITE_P(
    Constructs, Rewrite,
    ::testing::Values(
        // sequences, qualified and not
        RewriteCase{"SELECT korvo_pcp.sq_lote_entrada.NEXTVAL SEQUENCIAL FROM DUAL",
                    "SELECT nextval('korvo_pcp__sq_lote_entrada') SEQUENCIAL FROM DUAL"},
        RewriteCase{"select SQ_X.nextval from dual", "select nextval('sq_x') from dual"},
        // bare SYSDATE and USER; a call or a column named like them is left alone
        RewriteCase{"SELECT SYSDATE \"Data\" FROM DUAL", "SELECT sysdate() \"Data\" FROM DUAL"},
        RewriteCase{"select user \"USER\" from dual", "select user() \"USER\" from dual"},
        RewriteCase{"select t.user, trunc(sysdate) - 1 from t",
                    "select t.user, trunc(sysdate()) - 1 from t"},
        // DELETE without FROM
        RewriteCase{"DELETE KORVO.CLAUSULA_IN WHERE CHAVE = ?",
                    "DELETE FROM korvo__clausula_in WHERE CHAVE = ?"},
        RewriteCase{"delete from korvo.korvo_session where 1=1",
                    "delete from korvo__korvo_session where 1=1"},
        // dotted package functions, with and without arguments
        RewriteCase{"select KORVO.PKG_KORVO.Get_Empresa EMPRESA from dual",
                    "select korvo__pkg_korvo__get_empresa() EMPRESA from dual"},
        RewriteCase{"select korvo_ven.peso_bruto_produto(p.id, 2) from korvo_ven.produto p",
                    "select korvo_ven__peso_bruto_produto(p.id, 2) from korvo_ven__produto p"},
        // schema-qualified tables and columns
        RewriteCase{"select korvo_pcp.lote_entrada.id from korvo_pcp.lote_entrada",
                    "select korvo_pcp__lote_entrada.id from korvo_pcp__lote_entrada"},
        RewriteCase{"select a.x from KORVO_PCP.PARAMETROS a, korvo_pec.parametros b",
                    "select a.x from korvo_pcp__parametros a, korvo_pec__parametros b"},
        RewriteCase{"select x from a MINUS select x from b",
                    "select x from a EXCEPT select x from b"},
        // nothing inside literals, quoted identifiers or comments changes
        RewriteCase{"select 'SYSDATE korvo.t DELETE x' from dual",
                    "select 'SYSDATE korvo.t DELETE x' from dual"},
        RewriteCase{"select \"korvo.t\" from dual -- korvo.t SYSDATE\n",
                    "select \"korvo.t\" from dual -- korvo.t SYSDATE\n"},
        RewriteCase{"select 1 /* USER korvo_pcp.x.NEXTVAL */ from dual",
                    "select 1 /* USER korvo_pcp.x.NEXTVAL */ from dual"}));

TEST(RewriteBlock, EveryStepBecomesAStatementWithItsParameters) {
    const auto r = rewriter().rewrite(
        QStringLiteral(" begin \n   korvo.set_nls_parameters; \n   KORVO.PKG_KORVO.SET_EMPRESA(?); "
                       "insert into korvo.t (a, b) values (?, ?); end; "));
    ASSERT_EQ(r.steps.size(), 3);
    EXPECT_EQ(r.steps[0].sql, QStringLiteral("SELECT korvo__set_nls_parameters()"));
    EXPECT_EQ(r.steps[0].paramCount, 0);
    EXPECT_EQ(r.steps[1].sql, QStringLiteral("SELECT korvo__pkg_korvo__set_empresa(?)"));
    EXPECT_EQ(r.steps[1].firstParam, 0);
    EXPECT_EQ(r.steps[1].paramCount, 1);
    EXPECT_EQ(r.steps[2].sql, QStringLiteral("insert into korvo__t (a, b) values (?, ?)"));
    EXPECT_EQ(r.steps[2].firstParam, 1);
    EXPECT_EQ(r.steps[2].paramCount, 2);
}

TEST(RewriteBlock, SetRoleRunsNothing) {
    EXPECT_TRUE(
        rewriter().rewrite(QStringLiteral("SET ROLE KORVO_USER IDENTIFIED BY X")).steps.isEmpty());
}

} // namespace
