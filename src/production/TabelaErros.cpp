#include "production/TabelaErros.h"

#include "platform/TextFormat.h"

#include <QLocale>

namespace korvo::production {

namespace {

const QString kAmostraLeituraVazia =
    QStringLiteral("CB1_Balanza = 0000000000000000000000 Peso = 12345g");
const QString kAmostraStringVazia = QStringLiteral("0000000000000000000000%12345g");
const QString kAmostraLeituraPesoZero =
    QStringLiteral("CB1_Balanza = CCCCCCCCCSSSSSSSSSSTPP Peso = 00000g");
const QString kAmostraStringPesoZero = QStringLiteral("CCCCCCCCCSSSSSSSSSSTPP%00000g");
const QString kAmostraLeitura =
    QStringLiteral("CB1_Balanza = CCCCCCCCCSSSSSSSSSSTPP Peso = 12345g");
const QString kAmostraString = QStringLiteral("CCCCCCCCCSSSSSSSSSSTPP%12345g");
const QString kAmostraStringSemPeso = QStringLiteral("CCCCCCCCCSSSSSSSSSSTPP");
const QString kAmostraStringSemPecas = QStringLiteral("CCCCCCCCCSSSSSSSSSST00%12345g");

struct Linha {
    CodigoErro codigo;
    const char* nome;
    const char* texto;
    const char* descricao; // nullptr: the recorded text without its code
    const QString* label1;
    const QString* label2;
    bool naTabela;
};

// clang-format off
const Linha kLinhas[] = {
    {CodigoErro::ERROR_0001, "ERROR_0001", "ERROR_0001: Não leitura de pré-etiqueta na balança", nullptr, &kAmostraLeituraVazia, &kAmostraStringVazia, true},
    {CodigoErro::ERROR_0002, "ERROR_0002", "ERROR_0002: Não leitura de peso na balança", nullptr, &kAmostraLeituraPesoZero, &kAmostraStringPesoZero, true},
    {CodigoErro::ERROR_0003, "ERROR_0003", "ERROR_0003: Peso fora do range ou diferente com o primário", nullptr, &kAmostraLeitura, &kAmostraString, true},
    {CodigoErro::ERROR_0004, "ERROR_0004", "ERROR_0004: Código não gerado no encaixotamento (Caixa não existe)", nullptr, &kAmostraLeitura, &kAmostraString, true},
    {CodigoErro::ERROR_0005, "ERROR_0005", "ERROR_0005: Código com etiqueta de caixa gerada (Caixa já utilizada)", nullptr, &kAmostraLeitura, &kAmostraString, true},
    {CodigoErro::ERROR_0006, "ERROR_0006", "ERROR_0006: Código sem ordem de produção", nullptr, &kAmostraLeitura, &kAmostraStringSemPeso, true},
    {CodigoErro::ERROR_0007, "ERROR_0007", "ERROR_0007: Peso médio não coincide com pesagem", nullptr, &kAmostraLeitura, &kAmostraString, true},
    {CodigoErro::ERROR_0008, "ERROR_0008", "ERROR_0008: Peso abaixo do permitido", nullptr, &kAmostraLeitura, &kAmostraString, true},
    {CodigoErro::ERROR_0009, "ERROR_0009", "ERROR_0009: Peso acima do permitido", nullptr, &kAmostraLeitura, &kAmostraString, true},
    {CodigoErro::ERROR_0010, "ERROR_0010", "ERROR_0010: Não leitura de quantidade de peças", "ERROR_0010: Não leitura de quantidade de peças", &kAmostraLeitura, &kAmostraStringSemPecas, true},
    {CodigoErro::ERROR_0011, "ERROR_0011", "ERROR_0011: Quantidade de peças abaixo do permitido", nullptr, nullptr, nullptr, true},
    {CodigoErro::ERROR_0012, "ERROR_0012", "ERROR_0012: Quantidade de peças acima do permitido", nullptr, nullptr, nullptr, true},
    {CodigoErro::ERROR_0013, "ERROR_0013", "ERROR_0013: Quantidade de OP acima do permitido", nullptr, nullptr, nullptr, true},
    {CodigoErro::ERROR_0014, "ERROR_0014", "ERROR_0014: Linha de produção não está ativa ou não pertence a linha automática", nullptr, nullptr, nullptr, true},
    {CodigoErro::ERROR_0015, "ERROR_0015", "ERROR_0015: Utilização de peso padrão fora do limite mínimo e máximo permitidos", nullptr, nullptr, nullptr, true},
    {CodigoErro::ERROR_0016, "ERROR_0016", "ERROR_0016: Item já concluído!", nullptr, nullptr, nullptr, true},
    {CodigoErro::ERROR_0017, "ERROR_0017", "ERROR_0017: Quantidade de peça informada ultrapassou a quantidade restante possível em relação a matéria prima que entrou na produção!", nullptr, nullptr, nullptr, true},
    {CodigoErro::ERROR_0018, "ERROR_0018", "ERROR_0018: Coleta de amostra não realizada!", nullptr, nullptr, nullptr, true},
    {CodigoErro::ERROR_0019, "ERROR_0019", "ERROR_0019: Layout de etiqueta com diferença no tamanho de caracteres permitidos.", nullptr, nullptr, nullptr, true},
    {CodigoErro::ERROR_0020, "ERROR_0020", "ERROR_0020: Caixa selecionada para amostra.", "Caixa selecionada para Coleta de Amostra.", nullptr, nullptr, true},
    {CodigoErro::ERROR_0021, "ERROR_0021", "ERROR_0021: Esta O.P já atingiu a quantidade de peso programada para este produto!", "O.P já atingiu a quantidade de peso programada para este produto.", nullptr, nullptr, true},
    {CodigoErro::ERROR_0022, "ERROR_0022", "ERROR_0022: Falta pesar o restante da O.P", nullptr, nullptr, nullptr, true},
    {CodigoErro::ERROR_0023, "ERROR_0023", "ERROR_0023: Não leitura de pré-etiqueta na Aplipack", nullptr, nullptr, nullptr, false},
    {CodigoErro::ERROR_0024, "ERROR_0024", "ERROR_0024: Timeout do leitor (ERRO1) Torfresma", nullptr, nullptr, nullptr, false},
    {CodigoErro::ERROR_0025, "ERROR_0025", "ERROR_0025: Falha na leitura (ERRO2) Torfresma", nullptr, nullptr, nullptr, false},
    {CodigoErro::ERROR_0026, "ERROR_0026", "ERROR_0026: Falha comunicaçõa balança (ERRO3) Torfresma", nullptr, nullptr, nullptr, false},
    {CodigoErro::ERROR_0027, "ERROR_0027", "ERROR_0027: Falha balança (ERRO4) Torfresma", nullptr, nullptr, nullptr, false},
    {CodigoErro::ERROR_9992, "ERROR_9992", "ERROR_9992: Erro na impressão da etiqueta testeira", nullptr, nullptr, nullptr, true},
    {CodigoErro::ERROR_9993, "ERROR_9993", "ERROR_9993: Erro ao montar estrutura de leitura: Quantidade de tag's divergente", nullptr, nullptr, nullptr, true},
    {CodigoErro::ERROR_9994, "ERROR_9994", "ERROR_9994: Erro ao buscar nomes da tag's na tabela de parâmetros", nullptr, nullptr, nullptr, true},
    {CodigoErro::ERROR_9995, "ERROR_9995", "ERROR_9995: Tag referente ao servidor divergente ou não parametrizada", nullptr, nullptr, nullptr, true},
    {CodigoErro::ERROR_9996, "ERROR_9996", "ERROR_9996: Tag referente ao identificador de leitura divergente ou não parametrizada", nullptr, nullptr, nullptr, true},
    {CodigoErro::ERROR_9997, "ERROR_9997", "ERROR_9997: Tag referente aos dados da balança divergente ou não parametrizada", nullptr, nullptr, nullptr, true},
    {CodigoErro::ERROR_9998, "ERROR_9998", "ERROR_9998: Tag referente a confirmação de leitura divergente ou não parametrizada", nullptr, nullptr, nullptr, true},
    {CodigoErro::ERROR_9999, "ERROR_9999", "ERROR_9999: Erro geral", nullptr, nullptr, nullptr, true},
};
// clang-format on

QString semCodigo(const QString& texto) {
    const qsizetype separador = texto.indexOf(QLatin1String(": "));
    return separador < 0 ? texto : texto.mid(separador + 2);
}

QList<ErroProducao> montarErros() {
    QList<ErroProducao> erros;
    for (const Linha& linha : kLinhas) {
        const QString texto = QString::fromUtf8(linha.texto);
        erros.append({linha.codigo, QString::fromLatin1(linha.nome), texto,
                      linha.descricao ? QString::fromUtf8(linha.descricao) : semCodigo(texto),
                      linha.label1 ? *linha.label1 : QString(),
                      linha.label2 ? *linha.label2 : QString(), linha.naTabela});
    }
    return erros;
}

} // namespace

const QList<ErroProducao>& TabelaErros::erros() {
    static const QList<ErroProducao> todos = montarErros();
    return todos;
}

const ErroProducao& TabelaErros::erro(CodigoErro codigo) {
    return erros().at(static_cast<qsizetype>(codigo));
}

QList<ErroProducao> TabelaErros::linhasTabela() {
    QList<ErroProducao> linhas;
    for (const ErroProducao& e : erros()) {
        if (e.naTabela)
            linhas.append(e);
    }
    return linhas;
}

QString TabelaErros::textoErro0019(const QString& leitura) {
    return texto(CodigoErro::ERROR_0019) + QStringLiteral(": ") + TextFormat::visible(leitura);
}

QString TabelaErros::textoErro0022(const QString& ordemProducao, double restante) {
    return QStringLiteral("ERROR_0022: Operação não permitida! A O.P ( ") + ordemProducao +
           QStringLiteral(" ), falta pesar ") + QLocale().toString(restante, 'f', 2) +
           QStringLiteral(" Kg, é necessário concluir a mesma!");
}

} // namespace korvo::production
