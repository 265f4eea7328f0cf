#include "LabelsTestSupport.h"

#include "host/TDataModule_Library.h"
#include "labels/LabelsStatements.h"
#include "labels/NumeroCaixa.h"
#include "platform/db/ParsedSql.h"
#include "platform/db/Query.h"

using korvo::Variant;
using korvo::host::DataModule_Library;
using namespace korvo::labels;
using namespace korvo::labels::test;

namespace {

TEST(NumeroCaixaFormato, NumericPictureRules) {
    struct Caso {
        const char* mascara;
        double valor;
        const char* esperado;
    };
    const Caso casos[] = {
        {"000000", 4521, "004521"},
        {"000000", 1234567, "1234567"}, // the mask sets a minimum width
        {"00000000", 1, "00000001"},
        {"000", 7, "007"},
        {"#", 0, ""},
        {"#0", 0, "0"},
        {"#,##0", 1234567, "1.234.567"},
        {"000-000", 4521, "004-521"},
        {"000-000", 1234567, "1234-567"},
        {"0.00", 12, "12,00"},
        {"0.##", 12, "12"},
        {"0.0#", 12.345, "12,35"},
        {"'CX'000", 7, "CX007"},
        {"\"A;B\"00", 3, "A;B03"},
        {"000;(000);zero", 0, "zero"},
        {"000;(000)", -5, "(005)"},
        {"000", -5, "-005"},
        {"000", 7.5, "008"},
    };
    for (const Caso& caso : casos) {
        EXPECT_EQ(NumeroCaixa::FormatarNumero(caso.valor, QString::fromUtf8(caso.mascara)),
                  QString::fromUtf8(caso.esperado))
            << caso.mascara << " " << caso.valor;
    }
}

class NumeroCaixaTest : public LabelsFixture {
protected:
    QString gerar(double linha, QString& fabrica) {
        return NumeroCaixa::GerarNumeroCaixa(DataModule_Library->Database1, linha, fabrica);
    }
    QString gerar(double linha) {
        QString fabrica;
        return gerar(linha, fabrica);
    }
};

TEST_F(NumeroCaixaTest, CompanyMaskThenTheLinesFactoryCode) {
    QString fabrica = QStringLiteral("99");
    EXPECT_EQ(gerar(1, fabrica), QStringLiteral("00000001007"));
    EXPECT_EQ(fabrica, QStringLiteral("7"));
    executar(QStringLiteral("UPDATE korvo_pcp.parametro_numero_etiqueta SET imprime_empresa = 0"));
    EXPECT_EQ(gerar(1), QStringLiteral("00000002"));
    executar(QStringLiteral(
        "UPDATE korvo_pcp.parametro_numero_etiqueta SET formato_numero_caixa = NULL"));
    EXPECT_EQ(gerar(1), QStringLiteral("00000003"));
    executar(QStringLiteral(
        "UPDATE korvo_pcp.parametro_numero_etiqueta SET formato_numero_caixa = '''L''0000'"));
    EXPECT_EQ(gerar(1), QStringLiteral("L0004"));
}

TEST_F(NumeroCaixaTest, AFactoryCodeThatIsNoNumberGivesNoBoxNumberAndLosesTheSequenceValue) {
    executar(QStringLiteral(
        "UPDATE korvo_pcp.linha_producao SET codigo_fabrica = NULL WHERE id_linha_producao = 1"));
    EXPECT_EQ(gerar(1), QString());
    executar(QStringLiteral(
        "UPDATE korvo_pcp.linha_producao SET codigo_fabrica = 'AB' WHERE id_linha_producao = 1"));
    EXPECT_EQ(gerar(1), QString());
    executar(QStringLiteral(
        "UPDATE korvo_pcp.linha_producao SET codigo_fabrica = '12' WHERE id_linha_producao = 1"));
    EXPECT_EQ(gerar(1), QStringLiteral("00000003012"));
}

TEST_F(NumeroCaixaTest, UnknownLineKeepsTheCallersFactoryCodeAndUsesTheDefaultMask) {
    QString fabrica = QStringLiteral("5");
    EXPECT_EQ(gerar(999, fabrica), QStringLiteral("00000001"));
    EXPECT_EQ(fabrica, QString());
    DataModule_Library->Database1.detach();
    fabrica = QStringLiteral("5");
    EXPECT_EQ(gerar(1, fabrica), QString());
    EXPECT_EQ(fabrica, QStringLiteral("5"));
}

// Every fixed statement of the label subsystem runs on the embedded database as written.
TEST_F(NumeroCaixaTest, EveryLabelStatementRunsOnTheEmbeddedDatabase) {
    const korvo::db::SqlStatement* statements[] = {&LabelsStatements::ResolucaoImpressoraZebra,
                                                   &LabelsStatements::LayoutEtiquetaZpl,
                                                   &LabelsStatements::CodigoFabricaLinha,
                                                   &LabelsStatements::ParametroNumeroEtiqueta,
                                                   &LabelsStatements::LayoutExp,
                                                   &LabelsStatements::CamposLayout};
    for (const korvo::db::SqlStatement* statement : statements) {
        korvo::db::Query query(*connection, statement->text());
        for (const QString& nome : korvo::db::ParsedSql::parse(statement->text()).names)
            query.setParam(nome, Variant(1));
        EXPECT_NO_THROW(query.open()) << statement->name().toStdString();
    }
}

} // namespace
