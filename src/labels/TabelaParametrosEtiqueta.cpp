#include "labels/TabelaParametrosEtiqueta.h"

#include "host/U_KORVO.h"

namespace korvo::labels {

namespace {

using host::U_KORVO;
using T = TFieldType;

Variant data(TDateTime dias) {
    return Variant::dateTime(dias);
}

Variant maquina() {
    return U_KORVO::BuscaValor(
        QStringLiteral("KORVO_PCP.PARAMETRO_BALANCA"), QStringLiteral("ID_PARAMETRO_BALANCA"),
        QStringLiteral("upper(ESTACAO)"), Variant(U_KORVO::RetornaNomeEstacao().toUpper()));
}

Variant empresaDaLinha(const TEtiqueta& etq) {
    return U_KORVO::BuscaValor(QStringLiteral("KORVO_PCP.LINHA_PRODUCAO"),
                               QStringLiteral("CODIGO_EMPRESA"),
                               QStringLiteral("ID_LINHA_PRODUCAO"), Variant(etq.idLinhaProducao));
}

// New-format layouts take the line's company whenever there is a line; fixed-column layouts fall
// back to the record's company whenever the line gives none.
Variant empresa(const TEtiqueta& etq, TabelaParametrosEtiqueta::Destino destino) {
    if (destino == TabelaParametrosEtiqueta::Destino::NovoLayout)
        return etq.idLinhaProducao != 0 ? empresaDaLinha(etq) : etq.codigoEmpresa;
    Variant valor = etq.idLinhaProducao != 0 ? empresaDaLinha(etq) : Variant::null();
    if (valor.isNullOrUnassigned() || valor.toText().isEmpty())
        valor = etq.codigoEmpresa;
    return valor;
}

Variant comoTexto(const Variant& valor) {
    return valor.isNullOrUnassigned() ? valor : Variant(valor.toText());
}

Variant comoNumero(const Variant& valor) {
    return valor.isNullOrUnassigned() ? valor : Variant(valor.toDouble());
}

} // namespace

const QStringList& TabelaParametrosEtiqueta::nomes() {
    static const QStringList lista = {QStringLiteral("ID_LOTE_ENTRADA"),
                                      QStringLiteral("NUMERO_CAIXA"),
                                      QStringLiteral("ID_IDIOMA"),
                                      QStringLiteral("MAQUINA"),
                                      QStringLiteral("DATA_IMPRESSA"),
                                      QStringLiteral("DATA_PRODUCAO"),
                                      QStringLiteral("DATA"),
                                      QStringLiteral("PESO"),
                                      QStringLiteral("NUMERO_LOTE"),
                                      QStringLiteral("DATA_VALIDADE"),
                                      QStringLiteral("QUANTIDADE"),
                                      QStringLiteral("CODIGO_PRODUTO"),
                                      QStringLiteral("TARA_CAIXA"),
                                      QStringLiteral("TARA_EMBALAGEM"),
                                      QStringLiteral("PESO_BRUTO"),
                                      QStringLiteral("PESO_LIQUIDO"),
                                      QStringLiteral("SEQUENCIAL_PRODUTO"),
                                      QStringLiteral("CODIGO_EMPRESA"),
                                      QStringLiteral("EMPRESA"),
                                      QStringLiteral("CLIENTE"),
                                      QStringLiteral("CODIGO_FABRICA"),
                                      QStringLiteral("PRODUTO_SIMILAR"),
                                      QStringLiteral("SEQUENCIAL_PRODUTO_SIMILAR"),
                                      QStringLiteral("ID_CARCACA_PESAGEM"),
                                      QStringLiteral("CRACHA"),
                                      QStringLiteral("DATA_ABATE"),
                                      QStringLiteral("EMPRESA_CONECTADA"),
                                      QStringLiteral("ID_PALLET"),
                                      QStringLiteral("ID_GANCHEIRA"),
                                      QStringLiteral("BANDA"),
                                      QStringLiteral("RASTREABILIDADE"),
                                      QStringLiteral("ID_TABELA_PCP"),
                                      QStringLiteral("ID_ITEM_TABELA_PCP")};
    return lista;
}

std::optional<TParametrosEtiqueta>
TabelaParametrosEtiqueta::Parametro(const TEtiqueta& etq, const QString& nome, Destino destino) {
    const QString n = nome.toUpper();
    const bool fixas = destino == Destino::ColunasFixas;
    auto item = [&](T tipo, const Variant& valor) {
        return std::optional<TParametrosEtiqueta>(TParametrosEtiqueta{n, valor, tipo});
    };
    if (n == QLatin1String("ID_LOTE_ENTRADA"))
        return item(T::ftFloat, etq.idLoteEntrada);
    if (n == QLatin1String("NUMERO_CAIXA"))
        return item(T::ftString, etq.numeroCaixa);
    if (n == QLatin1String("ID_IDIOMA"))
        return item(T::ftFloat, etq.idIdioma);
    if (n == QLatin1String("MAQUINA"))
        return item(T::ftString, fixas ? comoTexto(maquina()) : maquina());
    if (n == QLatin1String("DATA_IMPRESSA"))
        return item(T::ftDateTime, data(etq.dataImpressa));
    if (n == QLatin1String("DATA_PRODUCAO"))
        return item(T::ftDateTime, data(etq.dataProducao));
    if (n == QLatin1String("DATA"))
        return fixas ? std::nullopt : item(T::ftDateTime, data(etq.dataProducao));
    if (n == QLatin1String("PESO") || n == QLatin1String("PESO_LIQUIDO"))
        return item(T::ftFloat, etq.pesoLiquido);
    if (n == QLatin1String("NUMERO_LOTE"))
        return item(T::ftFloat, etq.numeroLote);
    if (n == QLatin1String("DATA_VALIDADE"))
        return item(fixas ? T::ftDate : T::ftDateTime, data(etq.dataValidade));
    if (n == QLatin1String("QUANTIDADE"))
        return item(T::ftFloat, etq.qtdPC);
    if (n == QLatin1String("CODIGO_PRODUTO"))
        return item(T::ftString, etq.codigoProduto);
    if (n == QLatin1String("TARA_CAIXA"))
        return item(T::ftFloat, etq.taraCaixa);
    if (n == QLatin1String("TARA_EMBALAGEM"))
        return item(T::ftFloat, etq.taraEmbalagem);
    if (n == QLatin1String("PESO_BRUTO"))
        return item(T::ftFloat, etq.pesoBruto);
    if (n == QLatin1String("SEQUENCIAL_PRODUTO"))
        return item(T::ftFloat, etq.sequencialProduto);
    if (n == QLatin1String("CODIGO_EMPRESA") || n == QLatin1String("EMPRESA"))
        return item(T::ftFloat, empresa(etq, destino));
    if (n == QLatin1String("CLIENTE"))
        return item(T::ftFloat, etq.codigoCliente);
    if (n == QLatin1String("CODIGO_FABRICA"))
        return item(T::ftString, etq.codigoFabricaCodBar);
    if (n == QLatin1String("PRODUTO_SIMILAR"))
        return item(T::ftString,
                    fixas ? comoTexto(etq.codigoProdutoSimilar) : etq.codigoProdutoSimilar);
    if (n == QLatin1String("SEQUENCIAL_PRODUTO_SIMILAR"))
        return item(T::ftFloat, fixas ? comoNumero(etq.sequencialProdutoSimilar)
                                      : etq.sequencialProdutoSimilar);
    if (n == QLatin1String("ID_CARCACA_PESAGEM"))
        return item(T::ftFloat, fixas ? comoNumero(etq.idCarcacaPesagem) : etq.idCarcacaPesagem);
    if (n == QLatin1String("CRACHA"))
        return item(T::ftString, etq.cracha);
    if (n == QLatin1String("DATA_ABATE"))
        return item(T::ftDateTime, etq.dataAbate);
    if (n == QLatin1String("EMPRESA_CONECTADA"))
        return item(T::ftFloat, U_KORVO::RetornaEmpresa());
    if (n == QLatin1String("ID_PALLET"))
        return item(T::ftFloat, etq.idPallet);
    if (n == QLatin1String("ID_GANCHEIRA"))
        return item(T::ftFloat, etq.idGancheira);
    if (n == QLatin1String("BANDA"))
        return item(T::ftInteger, etq.banda);
    if (n == QLatin1String("RASTREABILIDADE"))
        return fixas ? std::nullopt : item(T::ftString, etq.rastreabilidade);
    if (n == QLatin1String("ID_TABELA_PCP"))
        return fixas ? std::nullopt : item(T::ftFloat, etq.idTabelaPcp);
    if (n == QLatin1String("ID_ITEM_TABELA_PCP"))
        return fixas ? std::nullopt : item(T::ftFloat, etq.idItemTabelaPcp);
    return std::nullopt;
}

void TabelaParametrosEtiqueta::PreencherLista(TParametrosEtiquetaList& lista,
                                              const TEtiqueta& etiqueta,
                                              const QStringList& usados) {
    for (const QString& nome : nomes()) {
        if (!usados.contains(nome, Qt::CaseInsensitive))
            continue;
        const auto item = Parametro(etiqueta, nome, Destino::NovoLayout);
        if (item)
            lista.Add(std::make_unique<TParametrosEtiqueta>(*item));
    }
}

} // namespace korvo::labels
