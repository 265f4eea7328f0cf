#include "LabelsTestSupport.h"

#include "labels/ModeloZpl.h"
#include "labels/TParametrosEtiquetaList.h"
#include "platform/Error.h"

using korvo::Error;
using korvo::Variant;
using korvo::db::ColumnInfo;
using korvo::db::ColumnKind;
using namespace korvo::labels;
using namespace korvo::labels::test;

namespace {

std::unique_ptr<TParametrosEtiqueta> item(const char* nome, const Variant& valor,
                                          TFieldType tipo = TFieldType::ftString) {
    return std::make_unique<TParametrosEtiqueta>(
        TParametrosEtiqueta{QString::fromUtf8(nome), valor, tipo});
}

struct CasoModelo {
    const char* descricao;
    const char* modelo;
    QList<ColumnInfo> colunas;
    QList<Variant> linha;
    const char* esperado;
};

TEST(ModeloZpl, FillsPlaceholdersColumnByColumn) {
    const QList<CasoModelo> casos = {
        {"detection keeps the exact case",
         "<<peso>>",
         {{"PESO", ColumnKind::Numeric}},
         {20.5},
         "<<peso>>"},
        {"replacement ignores case once detected",
         "<<PESO>>|<<Peso>>",
         {{"PESO", ColumnKind::Numeric}},
         {20.5},
         "20,5|20,5"},
        {"hexadecimal UTF-16",
         "<<UNICODE NOME>>",
         {{"NOME", ColumnKind::Text}},
         {"4F006C00E1002100"},
         "Olá!"},
        {"both forms of one column",
         "<<NOME>>/<<UNICODE NOME>>",
         {{"NOME", ColumnKind::Text}},
         {"4100"},
         "4100/A"},
        {"a non-column placeholder stays",
         "<<OUTRO>><<A>>",
         {{"A", ColumnKind::Text}},
         {"x"},
         "<<OUTRO>>x"},
        {"a value naming a later column is filled",
         "<<A>>",
         {{"A", ColumnKind::Text}, {"B", ColumnKind::Text}},
         {"[<<B>>]", "b"},
         "[b]"},
        {"null is empty", "(<<A>>)", {{"A", ColumnKind::Text}}, {Variant::null()}, "()"},
        {"dates in the short date format",
         "<<D>>",
         {{"D", ColumnKind::DateTime}},
         {Variant::dateTime(46371.0)},
         "15/12/2026"},
        {"nothing to fill", "^XA^XZ", {}, {}, "^XA^XZ"},
    };
    for (const CasoModelo& caso : casos) {
        EXPECT_EQ(ModeloZpl::Preencher(QString::fromUtf8(caso.modelo), caso.colunas, caso.linha),
                  QString::fromUtf8(caso.esperado))
            << caso.descricao;
    }
}

TEST(TParametrosEtiquetaListItems, AddGetAndLocaleAwareLookup) {
    TParametrosEtiquetaList lista;
    EXPECT_EQ(lista.Add(item("numero_caixa", "1")), 0);
    EXPECT_EQ(lista.Add(item("Código", "2")), 1);
    EXPECT_EQ(lista.Add(item("NUMERO_CAIXA", "3")), 2);
    EXPECT_EQ(lista.Get(1)->valor.toText(), QStringLiteral("2"));
    EXPECT_EQ(lista.GetParam(QStringLiteral("Numero_Caixa"))->valor.toText(), QStringLiteral("1"));
    ASSERT_NE(lista.GetParam(QStringLiteral("CÓDIGO")), nullptr);
    EXPECT_EQ(lista.GetParam(QStringLiteral("CRACHA")), nullptr);
}

TEST(TParametrosEtiquetaItem, ValueTakesTheParameterType) {
    using T = TFieldType;
    EXPECT_TRUE(TParametrosEtiqueta::converter(Variant(), T::ftFloat).isNull());
    EXPECT_TRUE(TParametrosEtiqueta::converter(Variant::null(), T::ftString).isNull());
    EXPECT_EQ(TParametrosEtiqueta::converter(Variant(QStringLiteral("12,5")), T::ftFloat),
              Variant(12.5));
    EXPECT_EQ(TParametrosEtiqueta::converter(Variant(7), T::ftString),
              Variant(QStringLiteral("7")));
    EXPECT_EQ(TParametrosEtiqueta::converter(Variant(2.6), T::ftInteger), Variant(3));
    EXPECT_EQ(TParametrosEtiqueta::converter(Variant(46371.75), T::ftDateTime),
              Variant::dateTime(46371.75));
    EXPECT_EQ(TParametrosEtiqueta::converter(Variant(46371.75), T::ftDate),
              Variant::dateTime(46371.0));
    EXPECT_THROW(TParametrosEtiqueta::converter(Variant(QStringLiteral("abc")), T::ftFloat), Error);
}

class ImprimirLayoutTest : public LabelsFixture {
protected:
    void SetUp() override {
        LabelsFixture::SetUp();
        lista.Add(item("NUMERO_CAIXA", "CX1"));
        lista.Add(item("CRACHA", "nao usado"));
    }
    // Runs ImprimirLayout and gives the operator's message of its failure, empty when none.
    QString imprimir(double id, const QString& resolucao = QString(),
                     const QString& sql = QString()) {
        try {
            EXPECT_TRUE(lista.ImprimirLayout(impressora.endereco(), sql, resolucao, id));
            return {};
        } catch (const Error& e) {
            return e.message();
        }
    }
    QList<QByteArray> impresso(int etiquetas) {
        EXPECT_TRUE(impressora.aguardar(etiquetas));
        return impressora.recebidos();
    }

    TParametrosEtiquetaList lista;
    ImpressoraRede impressora;
};

TEST_F(ImprimirLayoutTest, OneLabelPerRowInOrderEachRecordingItsUse) {
    contarUsoLayouts();
    criarLayoutZpl(
        901,
        QStringLiteral(
            "SELECT codigo_produto CP, :NUMERO_CAIXA CX FROM korvo_ven.produto "
            "WHERE codigo_produto IN ('100101', '100102', '100103') ORDER BY codigo_produto DESC"),
        QStringLiteral("^XA<<CP>>/<<CX>>^XZ"));
    EXPECT_EQ(imprimir(901), QString());
    EXPECT_EQ(impresso(3), (QList<QByteArray>{"^XA100103/CX1^XZ\r\n", "^XA100102/CX1^XZ\r\n",
                                              "^XA100101/CX1^XZ\r\n"}));
    EXPECT_EQ(usosLayout(901), 3);
}

TEST_F(ImprimirLayoutTest, ResolutionChoosesTheTemplateAndItsEmptyMessage) {
    contarUsoLayouts();
    executar(QStringLiteral("INSERT INTO korvo_ven.layout_exp (id_layout_exp, ativo, novo_layout, "
                            "sql, layout_etiqueta, "
                            "layout_etiqueta_300dpi, layout_etiqueta_600dpi) VALUES (902, 1, 1, "
                            "'SELECT 5 X FROM DUAL', "
                            "'A<<X>>', 'B<<X>>', 'C<<X>>')"));
    executar(QStringLiteral("INSERT INTO korvo_ven.layout_exp (id_layout_exp, ativo, novo_layout, "
                            "sql, layout_etiqueta) "
                            "VALUES (903, 1, 1, 'SELECT 5 X FROM DUAL', 'A<<X>>')"));
    executar(QStringLiteral(
        "INSERT INTO korvo_ven.layout_exp (id_layout_exp, ativo, novo_layout, sql, "
        "layout_etiqueta, "
        "layout_etiqueta_300dpi) VALUES (904, 1, 1, 'SELECT 5 X FROM DUAL', '  ', 'B<<X>>')"));
    struct Caso {
        double id;
        const char* resolucao;
        const char* mensagem;
        const char* etiqueta;
    };
    const Caso casos[] = {
        {902, "1", "", "A5\r\n"},
        {902, "2", "", "B5\r\n"},
        {902, "3", "", "C5\r\n"},
        {903, "2",
         "O campo Código ZPL 300 dpi do Layout Etiqueta (903) está vazio. Por favor verifique.",
         nullptr},
        {903, "3",
         "O campo Código ZPL 600 dpi do Layout Etiqueta (903) está vazio. Por favor verifique.",
         nullptr},
        {904, "1",
         "O campo Código ZPL 203 dpi do Layout Etiqueta (904) está vazio. Por favor verifique.",
         nullptr},
    };
    int esperadas = 0;
    for (const Caso& caso : casos) {
        EXPECT_EQ(imprimir(caso.id, QString::fromLatin1(caso.resolucao)),
                  QString::fromUtf8(caso.mensagem))
            << caso.id << " code " << caso.resolucao;
        if (caso.etiqueta) {
            ++esperadas;
            EXPECT_EQ(impresso(esperadas).last(), QByteArray(caso.etiqueta))
                << caso.id << " code " << caso.resolucao;
        }
    }
    // Any other code prints nothing, says nothing, and still records the use of each row.
    const int antes = usosLayout(902);
    EXPECT_EQ(imprimir(902, QStringLiteral("4")), QString());
    EXPECT_EQ(usosLayout(902), antes + 1);
    EXPECT_EQ(impressora.recebidos().size(), esperadas);
}

TEST_F(ImprimirLayoutTest, StationResolutionWithoutARowIs203Dpi) {
    executar(QStringLiteral(
        "INSERT INTO korvo_ven.layout_exp (id_layout_exp, ativo, novo_layout, sql, "
        "layout_etiqueta, "
        "layout_etiqueta_300dpi) VALUES (902, 1, 1, 'SELECT 5 X FROM DUAL', 'A<<X>>', 'B<<X>>')"));
    executar(QStringLiteral("UPDATE korvo_pcp.parametro_balanca SET resolucao_impressora_zebra = "
                            "'2' WHERE estacao = 'DEMO'"));
    EXPECT_EQ(imprimir(902), QString());
    EXPECT_EQ(impresso(1).last(), QByteArray("B5\r\n"));
    qputenv("ClientName", "OUTRA");
    EXPECT_EQ(imprimir(902), QString());
    EXPECT_EQ(impresso(2).last(), QByteArray("A5\r\n"));
}

TEST_F(ImprimirLayoutTest, LayoutAndStatementProblemsRaiseBeforeAnythingPrints) {
    contarUsoLayouts();
    criarLayoutZpl(905, QStringLiteral("SELECT :NUMERO_CAIXA A, :ID_LOTE_ENTRADA B FROM DUAL"),
                   QStringLiteral("<<A>>"));
    criarLayoutZpl(907, QStringLiteral("  \r\n "), QStringLiteral("<<A>>"));
    executar(QStringLiteral("INSERT INTO korvo_ven.layout_exp (id_layout_exp, ativo, novo_layout, "
                            "sql, layout_etiqueta) "
                            "VALUES (906, 1, NULL, 'SELECT 1 A FROM DUAL', 'x')"));
    EXPECT_EQ(
        imprimir(905),
        QStringLiteral(
            "Parâmetro (ID_LOTE_ENTRADA) informado no SQL do Layout de Etiqueta (905) não previsto "
            "na Rotina de Impressão"));
    EXPECT_EQ(imprimir(906),
              QStringLiteral("Layout Etiqueta (906) não localizado. Por favor verifique."));
    EXPECT_EQ(imprimir(2),
              QStringLiteral("Layout Etiqueta (2) não localizado. Por favor verifique."));
    EXPECT_EQ(imprimir(907),
              QStringLiteral(
                  "O campo Comando SQL do Layout Etiqueta (907) está vazio. Por favor verifique."));
    EXPECT_EQ(imprimir(125.5),
              QStringLiteral("Layout Etiqueta (125,5) não localizado. Por favor verifique."));
    EXPECT_EQ(usosLayout(905), 0);
    EXPECT_TRUE(impressora.recebidos().isEmpty());
}

TEST_F(ImprimirLayoutTest, GivenStatementReplacesTheLayoutsAndNoRowPrintsNothing) {
    criarLayoutZpl(908, QStringLiteral("SELECT 'layout' A FROM DUAL"), QStringLiteral("<<A>>"));
    EXPECT_EQ(
        imprimir(908, QString(), QStringLiteral("SELECT 'dado ' || :numero_caixa A FROM DUAL")),
        QString());
    EXPECT_EQ(impresso(1).last(), QByteArray("dado CX1\r\n"));
    EXPECT_EQ(imprimir(908, QString(), QStringLiteral("SELECT 1 A FROM DUAL WHERE 1 = 0")),
              QString());
    EXPECT_EQ(impressora.recebidos().size(), 1);
}

// The demo box label, as the printer receives it.
TEST_F(ImprimirLayoutTest, DemoBoxLabelMatchesItsGoldenFile) {
    executar(QStringLiteral(
        "INSERT INTO korvo_pcp.lote_entrada (id_lote_entrada, numero_caixa, data_producao, "
        "sequencial_produto, peso, data_validade, quantidade, tara_total) VALUES (1, "
        "'00000001007', TO_DATE('15/12/2026', 'DD/MM/YYYY'), 1001, 20.5, "
        "TO_DATE('14/01/2027', 'DD/MM/YYYY'), 4, 0.85)"));
    TParametrosEtiquetaList caixa;
    caixa.Add(item("NUMERO_CAIXA", "00000001007"));
    caixa.Add(item("CODIGO_EMPRESA", 1.0, TFieldType::ftFloat));
    const QString porta = caminho(QStringLiteral("zebra.prn"));
    EXPECT_TRUE(caixa.ImprimirLayout(porta, QString(), QString(), 1));
    conferirGolden(QStringLiteral("caixa_zpl_203.zpl"), lerArquivo(porta));
}

} // namespace
