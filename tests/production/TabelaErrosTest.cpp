#include "production/TabelaErros.h"

#include <QLocale>

#include <gtest/gtest.h>

using korvo::production::CodigoErro;
using korvo::production::ErroProducao;
using korvo::production::TabelaErros;

namespace {

TEST(TabelaErros, ThirtyFiveCodesInOrderEachTextStartingWithItsCode) {
    const QList<ErroProducao>& erros = TabelaErros::erros();
    ASSERT_EQ(erros.size(), 35);
    for (qsizetype i = 0; i < erros.size(); ++i) {
        const ErroProducao& e = erros.at(i);
        EXPECT_EQ(static_cast<qsizetype>(e.codigo), i);
        EXPECT_TRUE(e.texto.startsWith(e.nome + QStringLiteral(": "))) << e.texto.toStdString();
        EXPECT_EQ(&TabelaErros::erro(e.codigo), &e);
    }
    EXPECT_EQ(erros.first().nome, QStringLiteral("ERROR_0001"));
    EXPECT_EQ(erros.at(26).nome, QStringLiteral("ERROR_0027"));
    EXPECT_EQ(erros.at(27).nome, QStringLiteral("ERROR_9992"));
    EXPECT_EQ(erros.last().nome, QStringLiteral("ERROR_9999"));
}

TEST(TabelaErros, TheWindowsTableListsItsRowsWithDescriptionsAndSamples) {
    const QList<ErroProducao> linhas = TabelaErros::linhasTabela();
    QStringList codigos;
    for (const ErroProducao& e : linhas)
        codigos.append(e.nome);
    QStringList esperados;
    for (int i = 1; i <= 22; ++i)
        esperados.append(QStringLiteral("ERROR_%1").arg(i, 4, 10, QLatin1Char('0')));
    for (int i = 9992; i <= 9999; ++i)
        esperados.append(QStringLiteral("ERROR_%1").arg(i));
    EXPECT_EQ(codigos, esperados);

    struct Caso {
        CodigoErro codigo;
        const char* descricao;
        const char* label1;
        const char* label2;
    } casos[] = {
        {CodigoErro::ERROR_0001, "Não leitura de pré-etiqueta na balança",
         "CB1_Balanza = 0000000000000000000000 Peso = 12345g", "0000000000000000000000%12345g"},
        {CodigoErro::ERROR_0002, "Não leitura de peso na balança",
         "CB1_Balanza = CCCCCCCCCSSSSSSSSSSTPP Peso = 00000g", "CCCCCCCCCSSSSSSSSSSTPP%00000g"},
        {CodigoErro::ERROR_0006, "Código sem ordem de produção",
         "CB1_Balanza = CCCCCCCCCSSSSSSSSSSTPP Peso = 12345g", "CCCCCCCCCSSSSSSSSSSTPP"},
        {CodigoErro::ERROR_0009, "Peso acima do permitido",
         "CB1_Balanza = CCCCCCCCCSSSSSSSSSSTPP Peso = 12345g", "CCCCCCCCCSSSSSSSSSSTPP%12345g"},
        {CodigoErro::ERROR_0010, "ERROR_0010: Não leitura de quantidade de peças",
         "CB1_Balanza = CCCCCCCCCSSSSSSSSSSTPP Peso = 12345g", "CCCCCCCCCSSSSSSSSSST00%12345g"},
        {CodigoErro::ERROR_0011, "Quantidade de peças abaixo do permitido", "", ""},
        {CodigoErro::ERROR_0017,
         "Quantidade de peça informada ultrapassou a quantidade restante possível em relação a "
         "matéria prima que "
         "entrou na produção!",
         "", ""},
        {CodigoErro::ERROR_0020, "Caixa selecionada para Coleta de Amostra.", "", ""},
        {CodigoErro::ERROR_0021,
         "O.P já atingiu a quantidade de peso programada para este produto.", "", ""},
        {CodigoErro::ERROR_0022, "Falta pesar o restante da O.P", "", ""},
        {CodigoErro::ERROR_9999, "Erro geral", "", ""},
    };
    for (const Caso& caso : casos) {
        const ErroProducao& e = TabelaErros::erro(caso.codigo);
        SCOPED_TRACE(e.nome.toStdString());
        EXPECT_EQ(e.descricao, QString::fromUtf8(caso.descricao));
        EXPECT_EQ(e.label1, QString::fromUtf8(caso.label1));
        EXPECT_EQ(e.label2, QString::fromUtf8(caso.label2));
    }
}

TEST(TabelaErros, ComposedTexts) {
    EXPECT_EQ(TabelaErros::textoErro0019(QStringLiteral("0001001")),
              QStringLiteral("ERROR_0019: Layout de etiqueta com diferença no tamanho de "
                             "caracteres permitidos.: 0001001"));
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    EXPECT_EQ(TabelaErros::textoErro0022(QStringLiteral("1003"), 1234.5),
              QStringLiteral("ERROR_0022: Operação não permitida! A O.P ( 1003 ), falta pesar "
                             "1.234,50 Kg, é necessário "
                             "concluir a mesma!"));
    EXPECT_EQ(
        TabelaErros::textoErro0022(QStringLiteral("7"), 0.125).section(QLatin1Char(0x20), 11, 11),
        QStringLiteral("0,13"));
    QLocale::setDefault(QLocale::system());
}

} // namespace
