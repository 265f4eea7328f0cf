/*
 * Rebuilds the label of a stored production record so that it can be printed again. ler() fetches
 * the record by its id and lets the row decide: with an entry lot it is a box, whose label is
 * filled from the row and the station's parameters; without one it is an error label, if the row
 * asks for it. In the remaining cases the result comes back as it was constructed, which callers
 * have to expect. etiquetaDeErro() needs no record, only its arguments and the station.
 */
#include "station/EtiquetaDoRegistro.h"

#include "host/U_KORVO.h"
#include "platform/TextFormat.h"
#include "platform/db/Query.h"
#include "production/EstacaoProducao.h"
#include "station/StationStatements.h"

namespace korvo::station {

namespace {

using namespace Qt::Literals::StringLiterals;

// For label fields that are Variants: the column's value is handed over without being turned into
// a number.
Variant valor(const db::Query& q, const QString& coluna) {
    return q.field(coluna).value();
}

// A double has no null state, so a label field filled this way cannot show that the column was
// null.
double numero(const db::Query& q, const QString& coluna) {
    return q.field(coluna).asFloat();
}

QString portaDaEstacao(const production::EstacaoProducao& estacao) {
    return TextFormat::trim(
        estacao.Q_ParametrosProducao().field(u"PORTA_IMPRESSORA_1"_s).asString());
}

// The layout the cycle chose for the box: its order item's (the reprocess one for a reprocess
// line whose company asks for it), else its material's while that is active; none for an "RE"
// line without the material's.
double layoutDaCaixa(const db::Query& q, production::EstacaoProducao& estacao) {
    const QString operacao = q.field(u"tipo_processo"_s).asString();
    // An "RE" line skips this branch even when it has an order item. An "RP" line with an order
    // item gets layout_item_reprocesso when the parameter is 1, and layout_item otherwise.
    if (operacao != u"RE"_s && !q.field(u"id_item_tabela_pcp"_s).isNull()) {
        const bool reprocesso =
            estacao.Q_Parametros().field(u"informar_layout_reprocesso"_s).asInteger() == 1 &&
            operacao == u"RP"_s;
        return numero(q, reprocesso ? u"layout_item_reprocesso"_s : u"layout_item"_s);
    }
    // 0 stands for no layout; an inactive material's layout is not used even if the row names one.
    if (q.field(u"layout_material_ativo"_s).asInteger() == 0)
        return 0;
    return numero(q, u"layout_material"_s);
}

labels::TEtiqueta etiquetaDaCaixa(const db::Query& q, production::EstacaoProducao& estacao) {
    labels::TEtiqueta etq;
    const QString operacao = q.field(u"tipo_processo"_s).asString();
    // Decides whether data_abate and sexo are taken from the row. For process "RE" or origin "T"
    // both go out as null, even when the columns are filled.
    const bool comDadosDaOrdem = operacao != u"RE"_s && q.field(u"origem"_s).asString() != u"T"_s;
    etq.imprimeTesteira = true;
    etq.qtdEtiquetas = 1;
    etq.reimpressao = 1;
    // The stored number is carried over, as the label has to show the same box; ler() has already
    // turned away rows without one.
    etq.numeroCaixa = q.field(u"numero_caixa"_s).asString();
    etq.idLoteEntrada = valor(q, u"id_lote_entrada"_s);
    etq.imprimeCodigoFabricaCodBar =
        estacao.Q_Parametros().field(u"imprime_empresa"_s).asInteger() == 1;
    etq.codigoFabricaCodBar = q.field(u"codigo_fabrica"_s).asString();
    etq.codigoCliente = Variant::null();
    etq.codigoProdutoSimilar = Variant::null();
    etq.sequencialProdutoSimilar = Variant::null();
    etq.idLocalProducao = Variant::null();
    etq.dataProducao = q.field(u"data_producao"_s).asDateTime();
    // A record without a printed date of its own shows the production date in its place.
    etq.dataImpressa = q.field(u"data_impressa"_s).isNull()
                           ? etq.dataProducao
                           : q.field(u"data_impressa"_s).asDateTime();
    etq.origemProcessoLinha = operacao;
    etq.operacaoProcessoTela = operacao;
    etq.pesoLiquido = numero(q, u"peso"_s);
    etq.pesoPadraoReal = numero(q, u"peso_padrao_real"_s);
    // The row holds the net weight, so the gross is derived: peso 20.0 and tara_total 1.5 give
    // 21.5. The packaging and box tares below are passed on separately and not added again.
    etq.pesoBruto = etq.pesoLiquido + numero(q, u"tara_total"_s);
    etq.qtdPcMinima = q.field(u"qtd_minima_pecas"_s).asInteger();
    etq.qtdPcMaxima = q.field(u"qtd_maxima_pecas"_s).asInteger();
    etq.unidadeMedidaProduto = q.field(u"tipo_unidade_medida"_s).asString();
    etq.idIdioma = valor(q, u"id_idioma"_s);
    etq.idLayoutImpressao = layoutDaCaixa(q, estacao);
    etq.portaImpressora = estacao.Q_ParametrosProducao().field(u"PORTA_IMPRESSORA_1"_s).asString();
    etq.codigoSif = q.field(u"codigo_sif"_s).asString();
    etq.idParametroLote = numero(q, u"id_parametro_lote"_s);
    etq.tipoEmbalagem = 1;
    etq.tipoMovimento = numero(q, u"tipo_movimento"_s);
    etq.especieMovimento = q.field(u"especie_movimento"_s).asString();
    etq.tara = numero(q, u"tara_total"_s);
    etq.taraEmbalagem = numero(q, u"tara_embalagem"_s);
    etq.taraCaixa = numero(q, u"tara_caixa"_s);
    etq.idLinhaProducao = numero(q, u"id_linha_producao"_s);
    etq.idLoteAnteriorRep = Variant::null();
    etq.dataValidade = q.field(u"data_validade"_s).asDateTime();
    // The date is wrapped in a Variant so that a missing one stays null instead of becoming some
    // default date.
    etq.dataAbate = comDadosDaOrdem && !q.field(u"data_abate"_s).isNull()
                        ? Variant::dateTime(q.field(u"data_abate"_s).asDateTime())
                        : Variant::null();
    etq.sexo =
        comDadosDaOrdem && !q.field(u"sexo"_s).isNull() ? valor(q, u"sexo"_s) : Variant::null();
    etq.idOrdemVenda = valor(q, u"id_ordem_venda"_s);
    etq.idTabelaPcp = valor(q, u"id_tabela_pcp"_s);
    etq.idItemTabelaPcp = valor(q, u"id_item_tabela_pcp"_s);
    etq.sequencialProduto = numero(q, u"sequencial_produto"_s);
    etq.codigoProduto = q.field(u"codigo_produto"_s).asString();
    etq.nomeTerminal = estacao.nomeEstacao();
    etq.idProcesso = numero(q, u"id_processo"_s);
    return etq;
}

} // namespace

EtiquetaDoRegistro::Resultado EtiquetaDoRegistro::ler(db::Database& database,
                                                      production::EstacaoProducao& estacao,
                                                      double idProducaoAutomatica) {
    db::Query q(database, StationStatements::RegistroEtiqueta);
    q.setParam(u"id_producao_automatica"_s, idProducaoAutomatica);
    q.open();
    Resultado resultado;
    // An unknown id is no error here: the caller gets the result with nothing filled in.
    if (q.isEmpty())
        return resultado;
    // The entry lot alone makes the record a box. Such a record never falls through to the error
    // label below, even if imprime_etiqueta_erro is 1.
    if (!q.field(u"id_lote_entrada"_s).isNull()) {
        // A box without a number of its own would get a new one: that is no reprint.
        if (q.field(u"numero_caixa"_s).isNull())
            return resultado;
        resultado.tipo = Tipo::Caixa;
        resultado.etiqueta = etiquetaDaCaixa(q, estacao);
        resultado.identificacao = resultado.etiqueta.numeroCaixa;
        return resultado;
    }
    if (q.field(u"imprime_etiqueta_erro"_s).asInteger() != 1)
        return resultado;
    resultado.tipo = Tipo::Erro;
    // An error record is identified by its own id, which is also passed as the label's box number.
    resultado.identificacao = TextFormat::formatGeneral(idProducaoAutomatica);
    // One copy, and language 0, which etiquetaDeErro() replaces with its default.
    resultado.etiqueta = etiquetaDeErro(estacao, 1, resultado.identificacao, 0,
                                        numero(q, u"id_layout_pre_etq_erro"_s));
    return resultado;
}

labels::TEtiqueta EtiquetaDoRegistro::etiquetaDeErro(const production::EstacaoProducao& estacao,
                                                     int qtd, const QString& numeroCaixa,
                                                     double idioma, double idLayout) {
    labels::TEtiqueta etq;
    etq.imprimeTesteira = true;
    etq.usaSpoolImpressora = true;
    // The steps tied to a lot are switched off explicitly, since the records that ler() brings
    // here have no entry lot.
    etq.geraLoteEntrada = false;
    etq.validaTesteira = false;
    etq.atualizaPrateleira = false;
    etq.validaPeso = false;
    etq.validaPcPrdRastreabilidade = false;
    etq.atualizaLoteAbate = 0;
    // The port is used without the blanks that may surround it in the parameter.
    etq.portaImpressora = portaDaEstacao(estacao);
    etq.idLayoutImpressao = idLayout;
    etq.idLayoutImpressaoSecundaria = 0;
    etq.codigoEmpresa = host::U_KORVO::RetornaEmpresa();
    // 0 means that no language was given: 0 becomes 14, while 3 stays 3.
    etq.idIdioma = idioma != 0 ? idioma : 14;
    etq.qtdEtiquetas = qtd;
    etq.numeroCaixa = numeroCaixa;
    etq.dataBaseName = u"data_base"_s;
    etq.nomeTerminal = estacao.nomeEstacao();
    return etq;
}

} // namespace korvo::station
