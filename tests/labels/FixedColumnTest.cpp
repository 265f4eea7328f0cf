#include "LabelsTestSupport.h"

#include "labels/LayoutColunasFixas.h"
#include "labels/TGeraEtiquetaTesteira.h"
#include "platform/RecordingNotifier.h"
#include "platform/db/Query.h"

#include <QDir>
#include <QFile>

using korvo::RecordingNotifier;
using korvo::Variant;
using korvo::db::ColumnInfo;
using korvo::db::ColumnKind;
using namespace korvo::labels;
using namespace korvo::labels::test;
using Campo = LayoutColunasFixas::Campo;

namespace {

const QString kNls = QStringLiteral("'NLS_NUMERIC_CHARACTERS='',.'''");

TEST(MontarCampoLayout, ExpressionOfEachFieldKind) {
    struct Caso {
        Campo campo;
        ColumnKind tipo;
        QString esperado;
    };
    const Caso casos[] = {
        // fixed-width record
        {{1, 1, "C", "AB'C", {}, 5, 0}, ColumnKind::Text, " RPAD('AB''C', 5) AS X1"},
        {{1, 1, "C", "AB", {}, 5, 1}, ColumnKind::Text, " TRIM('AB') AS X1"},
        {{2, 1, "V", "PESO", "FM990D00", 8, 0},
         ColumnKind::Numeric,
         " RPAD(TRIM(TO_CHAR(\"PESO\", 'FM990D00', " + kNls + ")), 8) AS X2"},
        {{2, 1, "V", "PESO", "FM990D00", 8, 1},
         ColumnKind::Numeric,
         " TRIM(TO_CHAR(\"PESO\", 'FM990D00', " + kNls + ")) AS X2"},
        {{3, 1, "V", "DT", "DD/MM/YYYY", 10, 0},
         ColumnKind::DateTime,
         " RPAD(TO_CHAR(\"DT\" , 'DD/MM/YYYY'), 10) AS X3"},
        {{3, 1, "V", "DT", "DD/MM/YYYY", 10, 1},
         ColumnKind::DateTime,
         " TRIM(TO_CHAR(\"DT\" , 'DD/MM/YYYY')) AS X3"},
        {{4, 1, "V", "NOME", {}, 20, 0}, ColumnKind::Text, " RPAD(\"NOME\", 20) AS X4"},
        {{4, 1, "U", "NOME", {}, 20, 1}, ColumnKind::Text, " TRIM(\"NOME\") AS X4UNICODE"},
        // free record
        {{5, 0, "C", "^XA", {}, 5, 0}, ColumnKind::Text, "'^XA' AS X5"},
        {{5, 0, "C", " ^XA ", {}, {}, 1}, ColumnKind::Text, " TRIM(' ^XA ') AS X5"},
        {{6, 0, "V", "PESO", "FM990D00", {}, 0},
         ColumnKind::Numeric,
         " TO_CHAR(\"PESO\", 'FM990D00', " + kNls + ") AS X6"},
        {{6, 0, "U", "PESO", "FM990D00", {}, 1},
         ColumnKind::Numeric,
         " TRIM( TO_CHAR(\"PESO\", 'FM990D00', " + kNls + ")) AS X6UNICODE"},
        {{7, 0, "V", "DT", "DD/MM", {}, 0},
         ColumnKind::DateTime,
         " TO_CHAR(\"DT\" , 'DD/MM') AS X7"},
        {{7, 0, "V", "DT", "DD/MM", {}, 1},
         ColumnKind::DateTime,
         " TRIM( TO_CHAR(\"DT\" , 'DD/MM')) AS X7"},
        {{8, 0, "U", "NOME", {}, {}, 0}, ColumnKind::Text, " \"NOME\" AS X8UNICODE"},
        {{8, 0, "V", "NOME", {}, {}, 1}, ColumnKind::Text, " TRIM(\"NOME\") AS X8"},
        // a width is a number whatever the locale; identifiers keep their inner quotes doubled
        {{9, 1, "V", "A\"B", {}, 5.5, 0}, ColumnKind::Text, " RPAD(\"A\"\"B\", 5.5) AS X9"},
        // a column of another kind gives no expression
        {{9, 1, "V", "LOGO", {}, 5, 0}, ColumnKind::Other, ""},
    };
    for (const Caso& caso : casos) {
        EXPECT_EQ(LayoutColunasFixas::MontarCampoLayout(caso.campo, caso.tipo), caso.esperado)
            << caso.esperado.toStdString();
    }
}

TEST(MontarCampoLayout, WrapperAliasesAndRecordKeys) {
    QHash<QString, int> vistos;
    QStringList aliases;
    for (const char* expressao :
         {"'a' AS X1", "'b' AS X1", " \"N\" AS X1UNICODE", "'c' AS X1", "'d' AS X2"})
        aliases.append(LayoutColunasFixas::TornarAliasUnico(QString::fromUtf8(expressao), vistos));
    EXPECT_EQ(aliases, (QStringList{"'a' AS X1", "'b' AS X1_1", " \"N\" AS X1UNICODE",
                                    "'c' AS X1_2", "'d' AS X2"}));
    EXPECT_EQ(LayoutColunasFixas::MontarComando({"'a' AS X1", "'b' AS X1_1"}, "SELECT 1 FROM DUAL"),
              QStringLiteral("SELECT 'a' AS X1, \r'b' AS X1_1   FROM (SELECT 1 FROM DUAL)"));
    EXPECT_EQ(LayoutColunasFixas::MontarComando({}, "SELECT 1 FROM DUAL"),
              QStringLiteral("SELECT NULL LINHA FROM (SELECT 1 FROM DUAL)"));
    EXPECT_EQ(LayoutColunasFixas::ChaveRegistro("X12_3"), QStringLiteral("X12"));
    EXPECT_EQ(LayoutColunasFixas::ChaveRegistro("X12UNICODE_1"), QStringLiteral("X12UNICODE"));
    EXPECT_EQ(LayoutColunasFixas::ChaveRegistro("LINHA"), QStringLiteral("LINHA"));
}

TEST(MontarCampoLayout, RecordsBecomeTrimmedLinesRowAfterRow) {
    const QList<ColumnInfo> colunas = {
        {"X1", ColumnKind::Text}, {"X1_1", ColumnKind::Text}, {"X2", ColumnKind::Text}};
    const QList<QList<Variant>> linhas = {{"CX:  ", "20,50   ", " fim "},
                                          {"CX:  ", Variant::null(), "\x02z\r"}};
    EXPECT_EQ(LayoutColunasFixas::Linhas(colunas, linhas),
              (QStringList{"CX:  20,50", "fim", "CX:", "z"}));
    const QList<ColumnInfo> unicode = {{"X1", ColumnKind::Text}, {"X2UNICODE", ColumnKind::Text}};
    EXPECT_EQ(LayoutColunasFixas::TextoDireto(unicode, {{"^XA", "4F006C00E1002100"}, {"^XZ", ""}}),
              QStringLiteral("^XAOlá!^XZ"));
}

class FixedColumnJobTest : public LabelsFixture {
protected:
    void SetUp() override {
        LabelsFixture::SetUp();
        contarUsoLayouts();
    }
    void criarLayout(int id, const QString& sql, int ativo = 1) {
        korvo::db::Query q(
            *connection,
            QStringLiteral("INSERT INTO korvo_ven.layout_exp (id_layout_exp, descricao, ativo, "
                           "novo_layout, sql) VALUES (:id, 'Colunas', :ativo, 0, :sql)"));
        q.setParam(QStringLiteral("id"), id);
        q.setParam(QStringLiteral("ativo"), ativo);
        q.setParam(QStringLiteral("sql"), sql);
        q.execSql();
    }
    void criarRegistro(int id, int layout, int ordem, int fixo) {
        executar(QStringLiteral("INSERT INTO korvo_ven.layout_exp_registro "
                                "(id_layout_exp_registro, id_layout_exp, ordem, "
                                "fixo) VALUES (%1, %2, %3, %4)")
                     .arg(id)
                     .arg(layout)
                     .arg(ordem)
                     .arg(fixo));
    }
    void criarCampo(int registro, int ordem, const QString& tipo, const QString& conteudo,
                    const Variant& formato = {}, const Variant& tamanho = {}, int elimina = 0) {
        korvo::db::Query q(
            *connection,
            QStringLiteral("INSERT INTO korvo_ven.layout_exp_campo (id_layout_exp_campo, "
                           "id_layout_exp_registro, ordem, tipo, conteudo, formato, tamanho, "
                           "elimina_espaco_vazio) VALUES (:id, :reg, :ordem, :tipo, :conteudo, "
                           ":formato, :tamanho, :elimina)"));
        q.setParam(QStringLiteral("id"), registro * 100 + ordem);
        q.setParam(QStringLiteral("reg"), registro);
        q.setParam(QStringLiteral("ordem"), ordem);
        q.setParam(QStringLiteral("tipo"), tipo);
        q.setParam(QStringLiteral("conteudo"), conteudo);
        q.setParam(QStringLiteral("formato"), formato.isUnassigned() ? Variant::null() : formato);
        q.setParam(QStringLiteral("tamanho"), tamanho.isUnassigned() ? Variant::null() : tamanho);
        q.setParam(QStringLiteral("elimina"), elimina);
        q.execSql();
    }
    // Prints the layout once on a file port; true when the label counted as printed.
    bool imprimir(double layout, const QString& numeroCaixa = QStringLiteral("CX1")) {
        TEtiqueta e;
        e.imprimeTesteira = true;
        e.qtdEtiquetas = 1;
        e.idLayoutImpressao = layout;
        e.numeroCaixa = numeroCaixa;
        e.portaImpressora = porta;
        bool impressa = false;
        e.pnlConfirmaPesagem = [&](bool) { impressa = true; };
        EXPECT_TRUE(esperarTrabalho(TGeraEtiquetaTesteira::CriarEtq(
            e, false, {&notificador, std::chrono::milliseconds(0)})));
        return impressa;
    }
    QStringList mensagens() const {
        QStringList textos;
        for (const auto& chamada : notificador.calls())
            textos.append(chamada.text);
        return textos;
    }
    QStringList arquivosImpressao() const {
        return QDir(pasta.filePath(QStringLiteral("KORVO"))).entryList(QDir::Files);
    }

    QString porta = caminho(QStringLiteral("porta.prn"));
    RecordingNotifier notificador;
};

TEST_F(FixedColumnJobTest, ConstantAndNumberOfOneFixedRecordJoinAndTrim) {
    criarLayout(50, QStringLiteral("SELECT 20.5 PESO, :NUMERO_CAIXA CAIXA FROM DUAL"));
    criarRegistro(501, 50, 1, 1);
    criarCampo(501, 1, QStringLiteral("C"), QStringLiteral("CX:"), {}, 5);
    criarCampo(501, 2, QStringLiteral("V"), QStringLiteral("PESO"), QStringLiteral("FM990D00"), 8);
    EXPECT_TRUE(imprimir(50));
    EXPECT_EQ(lerArquivo(porta), QByteArray("CX:  20,50\r\n"));
    EXPECT_TRUE(mensagens().isEmpty());
    EXPECT_EQ(usosLayout(50), 1);
    EXPECT_TRUE(arquivosImpressao().isEmpty());
}

TEST_F(FixedColumnJobTest, EachRowGivesOneLinePerRecordInRowOrder) {
    criarLayout(
        51,
        QStringLiteral(
            "SELECT codigo_produto CP, descricao D FROM korvo_ven.produto WHERE codigo_produto IN "
            "('100101', '100102') ORDER BY codigo_produto"));
    criarRegistro(511, 51, 1, 0);
    criarRegistro(512, 51, 2, 0);
    criarCampo(511, 1, QStringLiteral("C"), QStringLiteral("["));
    criarCampo(511, 2, QStringLiteral("V"), QStringLiteral("CP"), QStringLiteral("FM999990"));
    criarCampo(512, 1, QStringLiteral("C"), QStringLiteral("]"));
    EXPECT_TRUE(imprimir(51));
    EXPECT_EQ(lerArquivo(porta), QByteArray("[100101][100102]\r\n"));
}

TEST_F(FixedColumnJobTest, FieldsOfUnsupportedTypesLeaveAnEmptyLinePerRow) {
    criarLayout(52, QStringLiteral("SELECT e.logotipo LOGO FROM korvo_fis.empresa e"));
    criarRegistro(521, 52, 1, 1);
    criarCampo(521, 1, QStringLiteral("V"), QStringLiteral("LOGO"), {}, 10);
    EXPECT_TRUE(imprimir(52)); // an empty print file counts as printed
    EXPECT_FALSE(QFile::exists(porta));
    EXPECT_TRUE(mensagens().isEmpty());
}

TEST_F(FixedColumnJobTest, UnicodeFieldSendsTheWholeLabelAsOneText) {
    criarLayout(53, QStringLiteral("SELECT '4F006C00E1002100' NOME FROM DUAL"));
    criarRegistro(531, 53, 1, 0);
    criarRegistro(532, 53, 2, 0);
    criarCampo(531, 1, QStringLiteral("C"), QStringLiteral("^XA^FD"));
    criarCampo(531, 2, QStringLiteral("U"), QStringLiteral("NOME"));
    criarCampo(532, 1, QStringLiteral("C"), QStringLiteral("^FS^XZ"));
    EXPECT_TRUE(imprimir(53));
    EXPECT_EQ(lerArquivo(porta), QByteArray("^XA^FDOl\xC3\xA1!^FS^XZ\r\n"));
    EXPECT_TRUE(arquivosImpressao().isEmpty());
}

TEST_F(FixedColumnJobTest, LeftOverPrintFileDoesNotBlockPrinting) {
    criarLayout(54, QStringLiteral("SELECT 'ok' V FROM DUAL"));
    criarRegistro(541, 54, 1, 0);
    criarCampo(541, 1, QStringLiteral("V"), QStringLiteral("V"));
    QDir().mkpath(pasta.filePath(QStringLiteral("KORVO")));
    QFile sobra(pasta.filePath(QStringLiteral("KORVO/etiqueta_CX1")));
    ASSERT_TRUE(sobra.open(QIODevice::WriteOnly));
    sobra.close();
    EXPECT_TRUE(imprimir(54));
    EXPECT_EQ(lerArquivo(porta), QByteArray("ok\r\n"));
    EXPECT_EQ(arquivosImpressao(), QStringList{QStringLiteral("etiqueta_CX1")});
    // A box number is never a path.
    EXPECT_TRUE(imprimir(54, QStringLiteral("../../fora")));
    EXPECT_FALSE(QFile::exists(pasta.filePath(QStringLiteral("fora"))));
}

TEST_F(FixedColumnJobTest, ColumnNameWithADoubleQuoteStaysOneIdentifier) {
    criarLayout(55, QStringLiteral("SELECT 'valor' \"A\"\"B\" FROM DUAL"));
    criarRegistro(551, 55, 1, 0);
    criarCampo(551, 1, QStringLiteral("V"), QStringLiteral("A\"B"));
    EXPECT_TRUE(imprimir(55));
    EXPECT_EQ(lerArquivo(porta), QByteArray("valor\r\n"));
}

TEST_F(FixedColumnJobTest, BuildProblemsShowTheirMessages) {
    criarLayout(56, QStringLiteral("SELECT 1 A FROM DUAL"), 0);
    criarLayout(57, QStringLiteral("SELECT 1 A FROM DUAL"));
    criarRegistro(571, 57, 1, 0);
    criarCampo(571, 1, QStringLiteral("V"), QStringLiteral("NAO_EXISTE"));
    criarLayout(
        58,
        QStringLiteral(
            "SELECT 1 A FROM DUAL WHERE :NUMERO_CAIXA = 'nenhuma' AND :DATA_PRODUCAO IS NOT NULL"));
    criarRegistro(581, 58, 1, 0);
    criarCampo(581, 1, QStringLiteral("V"), QStringLiteral("A"));
    criarLayout(59, QStringLiteral("SELECT :DATA X FROM DUAL")); // not offered to these layouts
    criarRegistro(591, 59, 1, 0);

    EXPECT_FALSE(imprimir(56));
    EXPECT_FALSE(imprimir(57));
    EXPECT_FALSE(imprimir(58));
    EXPECT_FALSE(imprimir(59));
    const QStringList recebidas = mensagens();
    ASSERT_EQ(recebidas.size(), 5);
    EXPECT_EQ(recebidas[0],
              QStringLiteral("O Layout Informado(56) encontra-se inativo! Por favor, verifique!"));
    EXPECT_EQ(recebidas[1],
              QStringLiteral(
                  "Erro ao Imprimir Etiqueta. Verifique Lay-Out de Impressão !\r56 - Colunas!\r\r"
                  "Operation aborted"));
    EXPECT_EQ(recebidas[2],
              QStringLiteral(
                  "Erro ao Imprimir Etiqueta. Verifique Lay-Out de Impressão !\r57 - Colunas!\r\r"
                  "Field 'NAO_EXISTE' not found"));
    EXPECT_EQ(
        recebidas[3],
        QStringLiteral("Etiqueta não impressa, faça a pesagem novamente.Layout (58) ! Parametros: "
                       "NUMERO_CAIXA = CX1\rDATA_PRODUCAO = 30/12/1899\rTotal parametros: 2"));
    EXPECT_TRUE(recebidas[4].startsWith(
        QStringLiteral("Erro ao Imprimir Etiqueta. Verifique Lay-Out de Impressão !\r59 - "
                       "Colunas!\r\r")));
    EXPECT_EQ(notificador.calls()[1].fontSize, 9);
    EXPECT_EQ(notificador.calls()[3].fontSize, 20);
    EXPECT_EQ(usosLayout(56), 1);
    EXPECT_TRUE(arquivosImpressao().isEmpty());
    EXPECT_FALSE(QFile::exists(porta));
}

} // namespace
