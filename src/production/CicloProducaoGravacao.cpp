// Writing a box: its stock entry, its production record (or the refused box's), and its label.

#include "production/CicloProducao.h"

#include "host/U_KORVO.h"
#include "labels/TEtiqueta.h"
#include "labels/TGeraEtiquetaTesteira.h"
#include "platform/Error.h"
#include "platform/OleDate.h"
#include "platform/TextFormat.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "production/CicloProducaoAuxiliares.h"
#include "production/EstacaoProducao.h"
#include "production/ProductionLog.h"
#include "production/ProductionStatements.h"
#include "production/TabelaErros.h"

#include <cmath>
#include <utility>

namespace korvo::production {

using namespace Qt::Literals::StringLiterals;
using namespace auxiliares;
using host::U_KORVO;

namespace {

// A date the insert needs: a Null one is the platform's conversion error.
double dataObrigatoria(const Variant& data) {
    // Only the accepted box's path calls this, so the throw reaches GravarLoteEntrada, which
    // undoes the whole box: a box without one of these dates is never half stored.
    if (data.isNullOrUnassigned())
        throw Error(u"Could not convert variant of type (Null) into type (Double)"_s);
    return data.toDateTimeDays();
}

// Zero is the cleared value of these fields and means "none", so the column gets null instead of a
// 0. The comparison is exact: 0.001 is stored as it is.
Variant nuloSeZero(double valor) {
    return valor == 0 ? Variant::null() : Variant(valor);
}

// The production date of a refused box as the database takes it from text: the short date.
Variant dataComoTexto(const Variant& data) {
    // Unlike dataObrigatoria, a missing date passes through as null, since a box can be refused
    // before its date was set and its row must still be written.
    if (data.isNullOrUnassigned())
        return Variant::null();
    // The time of day is lost here: 5 March 2024 at 14:30 becomes the text 05/03/2024.
    return Variant(OleDate::toDate(data.toDateTimeDays()).toString(u"dd/MM/yyyy"_s));
}

Variant dataOuNulo(const db::Field& campo) {
    return campo.isNull() ? Variant::null() : Variant::dateTime(campo.asDateTime());
}

// The pre-label id of a refused box, read back as a number and written as text. A reader text
// that is no number gives no id: the refusal must be recorded whatever was read.
Variant preEtiquetaComoTexto(const QString& numeroCaixa) {
    // Asking for the flag keeps a bad text from throwing, as textoParaNumero would; here that
    // would lose the refusal's own row.
    bool ok = false;
    const double valor = TextFormat::parseNumber(numeroCaixa, &ok);
    return ok ? Variant(TextFormat::formatGeneral(valor)) : Variant::null();
}

// Half away from zero, three decimals: the rounding of the label's tare.
double arredondar3(double valor) {
    // For example 0.0625 gives 62.5, then 63, then 0.063. The tare in preencherEtiqueta rounds
    // each term before subtracting, which is not the same as rounding once: 1.0006 less 0.0004
    // gives 1.001 - 0 = 1.001, while the unrounded difference 1.0002 would show as 1.
    return std::round(valor * 1000.0) / 1000.0;
}

} // namespace

// ---- writing the box ------------------------------------------------------------------------

void CicloProducao::GravarLoteEntrada() {
    iniciarTransacaoCaixa();
    QString numero;
    try {
        numero = gravarCaixa();
    } catch (...) {
        // Undo, then pass the same exception on: the caller must still see the failure, and the
        // writes the lot step made for this box go away with the others.
        desfazerTransacaoCaixa();
        throw;
    }
    // A commit that throws leaves the method here, before GerarEtiqueta, so no label comes out for
    // a box that was not stored.
    confirmarTransacaoCaixa();
    // The label job reads the committed box; its failure no longer touches the box.
    GerarEtiqueta(1, numero);
}

// The accepted box's records: stock entry with its number, the order item, the record.
QString CicloProducao::gravarCaixa() {
    db::Query& id = prepararAux(ProductionStatements::ProximoIdLoteEntrada);
    id.open();
    // Kept in the cycle's state because the stock entry, the production record and a later
    // failed-label row all refer to the box by this id.
    vIdLoteEntrada = id.field(u"id_lote_entrada"_s).asFloat();
    // Looks up the species code of the movement type configured in the "producao" parameter, not
    // of tipo_movimento. It must be set before inserirLoteEntrada, which stores it; the label
    // starts from the same value.
    v_especieMovimento = U_KORVO::BuscaValor(u"KORVO_MAT.TIPO_MOVIMENTACAO"_s, u"CODIGO_ESPECIE"_s,
                                             u"CODIGO_TIPO_MOVIMENTACAO"_s,
                                             estacao_.Q_Parametros().field(u"producao"_s).value())
                             .toText();

    estacao_.Monitoragem(u"Gerando Numero Caixa"_s);
    // This is the new box number, for the stock entry and the label. FNumeroCaixa is something
    // else: it goes into the record below as the pre-label id. The step also reads codigo_fabrica,
    // which preencherEtiqueta needs later.
    const QString numero = GerarNumeroCaixa();
    estacao_.Monitoragem(u"Gerado Numero Caixa:"_s + numero);

    inserirLoteEntrada(numero);
    VerificaQuantidadeProduzida();
    // Here the pre-label text must be a number, or the exception undoes the entry just inserted; a
    // refused box with such a text is recorded with a null id instead.
    inserirRegistroProducao(vLinhaProducao, textoParaNumero(FNumeroCaixa), vIdLoteEntrada,
                            Variant::dateTime(dataObrigatoria(data_producao)),
                            u"Gerado Lote Entrada"_s, numero_op);
    return numero;
}

// Binds the stock entry from what earlier steps left in the cycle: gravarCaixa must have set
// vIdLoteEntrada and v_especieMovimento, and Q_DetalhesProduto must hold the box's order item. Any
// failed conversion throws before execSql, and GravarLoteEntrada then undoes the box.
void CicloProducao::inserirLoteEntrada(const QString& numero) {
    db::Query& q = *Q_InsereLoteEntrada;
    q.setParam(u"id_lote_entrada"_s, vIdLoteEntrada);
    q.setParam(u"numero_caixa"_s, numero);
    q.setParam(u"data_producao"_s, Variant::dateTime(dataObrigatoria(data_producao)));
    // The sequence, like the piece count below, is still text in the cycle's state, so an empty or
    // unreadable one ends the box here.
    q.setParam(u"sequencial_produto"_s, textoParaNumero(FSequencialProduto));
    q.setParam(u"peso"_s, Peso_Gravar);
    q.setParam(u"tipo_movimento"_s, tipo_movimento);
    q.setParam(u"especie_movimento"_s, v_especieMovimento);
    q.setParam(u"data_validade"_s, dataObrigatoria(data_Validade));
    q.setParam(u"quantidade"_s, textoParaNumero(FPecas));
    q.setParam(u"tara_total"_s, p_tara);
    q.setParam(u"codigo_almoxarifado"_s, codigo_almoxarifado);
    q.setParam(u"tara_embalagem"_s, tara_embalagem);
    q.setParam(u"tara_caixa"_s, peso_embalagem_externa);
    q.setParam(u"data_etiqueta"_s, Variant::dateTime(U_KORVO::DataHoraServidor()));
    q.setParam(u"id_idioma"_s, idioma_padrao);
    q.setParam(u"data_impressa"_s, data_impressa);
    q.setParam(u"sexo"_s, sexo);
    q.setParam(u"origem"_s, Origem);
    q.setParam(u"nome_terminal"_s, estacao_.nomeEstacao());
    q.setParam(u"id_tabela_pcp"_s, ordemProducao_);
    q.setParam(u"id_item_tabela_pcp"_s, itemTabelaPcp_);
    q.setParam(u"id_parametro_lote"_s, parametro_lote);
    q.setParam(u"id_linha_producao"_s, vLinhaProducao);
    q.setParam(u"codigo_sif"_s, estacao_.codigoSIF());
    q.setParam(u"id_ordem_venda"_s, Q_DetalhesProduto->field(u"id_ordem_venda"_s).value());
    // The slaughter date is stored as a whole day: 45000.75 becomes 45000. A null one throws, so
    // it is required even though the label can do without it.
    q.setParam(u"data_abate"_s, Variant::dateTime(std::floor(dataObrigatoria(data_abate))));
    q.setParam(u"peso_padrao_real"_s, nuloSeZero(vPesoPadraoReal));
    q.setParam(u"id_processo"_s, nuloSeZero(vIdProcesso));
    q.execSql();
}

double CicloProducao::proximoIdProducaoAutomatica() {
    db::Query& id = prepararAux(ProductionStatements::ProximoIdProducaoAutomatica);
    id.open();
    return id.field(u"id_producao_automatica"_s).asFloat();
}

// What equipment sent is recorded whatever bytes it held: control characters shown as "?",
// the text cut to its column instead of refused by the database.
QString CicloProducao::textoDoRegistro(const QString& texto, const QString& coluna) {
    // The limit comes from the database's own column definition, so widening the column needs no
    // change here. A length of zero or less means no limit is applied.
    const int tamanho =
        database().connection().columnLength(u"korvo_pcp.producao_automatica"_s, coluna);
    // Control characters are replaced before the cut, so the length is measured on the text that
    // is really written. With a column of 5, "ABCDEFG" is stored as "ABCDE".
    const QString visivel = TextFormat::visible(texto);
    return tamanho > 0 ? visivel.left(tamanho) : visivel;
}

// Writes the one kind of row shared by accepted boxes, refusals and failed labels, and returns its
// id. It neither begins nor commits a transaction: the caller must hold one, which decides what
// the row is stored together with.
double CicloProducao::inserirRegistroProducao(const Variant& idLinha, const Variant& idPreEtiqueta,
                                              const Variant& idLoteEntrada,
                                              const Variant& dataProducao, const QString& mensagem,
                                              const Variant& idTabelaPcp) {
    const double id = proximoIdProducaoAutomatica();
    db::Query& q = *Q_InsereProducao_Automatica;
    q.setParam(u"id_producao_automatica"_s, id);
    q.setParam(u"id_linha_producao"_s, idLinha);
    q.setParam(u"id_pre_etiqueta"_s, idPreEtiqueta);
    q.setParam(u"id_lote_entrada"_s, idLoteEntrada);
    q.setParam(u"data_producao"_s, dataProducao);
    // The raw station text is taken from the cycle's state rather than from an argument, so
    // FRetorno must still belong to this box when the row is written.
    q.setParam(u"string_plc"_s, textoDoRegistro(FRetorno, u"string_plc"_s));
    q.setParam(u"mensagem_erro"_s, textoDoRegistro(mensagem, u"mensagem_erro"_s));
    q.setParam(u"id_tabela_pcp"_s, idTabelaPcp);
    q.execSql();
    return id;
}

double CicloProducao::RegistrarErroProducao(Registro registro) {
    // The lot step has already written this refusal, so a second row would be a duplicate. The
    // exchange hands the id out once: with 57 stored, this call returns 57 and leaves 0, and a
    // later call inserts a row again. A cycle failure never takes this path.
    if (registro == Registro::Caixa && registroRecusa_ > 0)
        return std::exchange(registroRecusa_, 0.0);
    // Whatever of the box was left open is undone before its failure is recorded.
    desfazerTransacaoCaixa();
    db::Transaction transacao(database().connection());
    const double id = gravarRecusa(registro);
    // Reached only when the insert succeeded; an exception in gravarRecusa skips it and goes to
    // the caller.
    transacao.commit();
    return id;
}

// Builds the refusal's values so that whatever is unknown becomes null rather than an error,
// because a box may be refused at any step. The commit is left to the caller.
double CicloProducao::gravarRecusa(Registro registro) {
    const bool caixa = registro == Registro::Caixa;
    const Variant linha =
        caixa && vLinhaProducao == 0
            ? Variant(estacao_.Q_Empresa().field(u"id_linha_producao"_s).asString())
            : Variant(vLinhaProducao);
    // The error is recognised by comparing texts, so vERRO must hold the table's text exactly,
    // with nothing appended, for the pre-label id to be left out.
    const bool semPreEtiqueta =
        FNumeroCaixa.isEmpty() || vERRO == TabelaErros::texto(CodigoErro::ERROR_0004);
    const Variant preEtiqueta =
        semPreEtiqueta ? Variant::null() : preEtiquetaComoTexto(FNumeroCaixa);
    const Variant loteEntrada =
        vIdLoteEntrada > 0 ? Variant(TextFormat::formatGeneral(vIdLoteEntrada)) : Variant::null();
    const Variant ordem = caixa && !numero_op.isEmpty() ? Variant(numero_op) : Variant::null();
    return inserirRegistroProducao(linha, preEtiqueta, loteEntrada, dataComoTexto(data_producao),
                                   vERRO, ordem);
}

// The stored box whose label job could not run gets its own error row, in its own transaction.
double CicloProducao::registrarFalhaEtiqueta() {
    // Set before the insert, which uses it as the message. It also stays in vERRO if the insert
    // itself throws, so the box still counts as refused.
    vERRO = TabelaErros::texto(CodigoErro::ERROR_9992);
    const Variant loteEntrada =
        vIdLoteEntrada > 0 ? Variant(TextFormat::formatGeneral(vIdLoteEntrada)) : Variant::null();
    db::Transaction transacao(database().connection());
    const double id =
        inserirRegistroProducao(vLinhaProducao, preEtiquetaComoTexto(FNumeroCaixa), loteEntrada,
                                dataComoTexto(data_producao), vERRO, numero_op);
    transacao.commit();
    return id;
}

// Looks for a layout in two stages: the one given for the order first, then the product's own.
// Zero means the product's layout is not active.
double CicloProducao::BuscarLayoutImpressao() {
    // Both are closed first because the order query is not reopened for operation RE; the isOpen
    // test below would otherwise pick the previous box's layout.
    Q_Layout_Ordem->close();
    Q_Layout->close();
    const bool detalhes = Q_DetalhesProduto->isOpen();
    const Variant codigoProduto =
        detalhes ? Q_DetalhesProduto->field(u"codigo_produto"_s).value() : Variant::null();
    if (Operacao != u"RE"_s) {
        // Both conditions are needed: operation RP with the parameter at 0 still asks for the
        // normal layout, "N".
        const bool reprocesso =
            estacao_.Q_Parametros().field(u"informar_layout_reprocesso"_s).asInteger() == 1 &&
            Operacao == u"RP"_s;
        Q_Layout_Ordem->setParam(u"layout_reprocesso"_s, reprocesso ? u"S"_s : u"N"_s);
        Q_Layout_Ordem->setParam(u"codigo_produto"_s, codigoProduto);
        Q_Layout_Ordem->setParam(u"id_tabela_pcp"_s,
                                 detalhes ? Q_DetalhesProduto->field(u"id_tabela_pcp"_s).value()
                                          : Variant::null());
        Q_Layout_Ordem->open();
    }
    if (Q_Layout_Ordem->isOpen() && !Q_Layout_Ordem->isEmpty())
        return Q_Layout_Ordem->field(u"ID_LAYOUT_EXP"_s).asFloat();

    // Without product details the code decoded from the box stands in, so a layout can be found
    // even when Q_DetalhesProduto was not opened.
    Q_Layout->setParam(u"codigo_produto"_s, codigoProduto.isNullOrUnassigned()
                                                ? Variant(FCodigoProduto)
                                                : codigoProduto);
    Q_Layout->open();
    if (Q_Layout->field(u"Ativo"_s).asInteger() == 0)
        return 0;
    return Q_Layout->field(u"ID_LAYOUT_EXP"_s).asFloat();
}

// Runs the label job to its end and turns its failure into an error row instead of an exception,
// since the box is already stored. Filling the label happens outside the try, so an error there
// does go to the caller.
void CicloProducao::GerarEtiqueta(int quantidade, const QString& numero) {
    // A box without a product code gets no label and no error row; vERRO stays as it was.
    if (TextFormat::trim(FCodigoProduto).isEmpty())
        return;
    labels::TEtiqueta etq;
    preencherEtiqueta(etq, quantidade, numero);
    try {
        estacao_.Monitoragem(u"Inicio TGeraEtiquetaTesteira.CriarEtq(etq)"_s);
        v_gera_etiqueta = CriarEtq(etq);
        estacao_.Monitoragem(u"Fim TGeraEtiquetaTesteira.CriarEtq(etq)"_s);
        // Nothing else happens on the cycle until the label is out.
        if (!v_gera_etiqueta->aguardar())
            throw Error(u"Label job not finished"_s);
        // A label that did not reach its printer leaves the box without its label.
        if (!v_gera_etiqueta->entregue())
            throw Error(u"Label not delivered"_s);
    } catch (const std::exception& e) {
        qCWarning(lcProduction) << "label job failed:" << e.what();
        registrarFalhaEtiqueta();
    }
}

// Gathers the label's data from the cycle's state, the open queries and the parameters. It must
// run after gravarCaixa, which sets the species and the factory code used here.
void CicloProducao::preencherEtiqueta(labels::TEtiqueta& etq, int quantidade,
                                      const QString& numero) {
    const db::Query& detalhes = *Q_DetalhesProduto;
    const db::Query& parametros = estacao_.Q_Parametros();
    const db::Query& processo = estacao_.Q_Processo();
    // Gates the slaughter date, the freezing date and the sex: with operation RE or origin T all
    // three stay null on the label.
    const bool comDadosDaOrdem = Operacao != u"RE"_s && Origem != u"T"_s;

    etq.imprimeTesteira = true;
    etq.qtdEtiquetas = quantidade;
    etq.numeroCaixa = numero;
    etq.imprimeCodigoFabricaCodBar = parametros.field(u"imprime_empresa"_s).asInteger() == 1;
    etq.codigoFabricaCodBar = codigo_fabrica;
    etq.codigoCliente = Variant::null();
    etq.codigoProdutoSimilar = Variant::null();
    etq.sequencialProdutoSimilar = Variant::null();
    etq.idLocalProducao = Variant::null();
    etq.dataProducao = data_producao.toDateTimeDays();
    etq.dataImpressa = p_data;
    etq.OrdemProducaoGenerica = generica == 0;
    etq.utilizaRendimento = utiliza_rendimento.toDouble() == 1;
    etq.origemProcessoLinha = v_origem;
    etq.operacaoProcessoTela = Operacao;
    // A lot text that is no number must not stop the label: "123" goes out as 123, "A12" as 0.
    bool loteNumerico = false;
    const double lote = TextFormat::parseNumber(numero_lote, &loteNumerico);
    etq.numeroLote = loteNumerico ? lote : 0;
    etq.pesoLiquido = Peso_Gravar;
    etq.pesoPadraoReal = vPesoPadraoReal;
    // Gross weight adds the aggregated tare only, not p_tara: 10.5 net with 0.75 gives 11.25.
    etq.pesoBruto = Peso_Gravar + taraAgregada;
    etq.qtdPcMinima = detalhes.field(u"qtd_minima_pecas"_s).asInteger();
    etq.qtdPcMaxima = detalhes.field(u"qtd_maxima_pecas"_s).asInteger();
    etq.unidadeMedidaProduto = detalhes.field(u"tipo_unidade_medida"_s).asString();
    etq.idIdioma = idioma_padrao;
    etq.idLayoutImpressao = BuscarLayoutImpressao();
    etq.portaImpressora = estacao_.Q_ParametrosProducao().field(u"PORTA_IMPRESSORA_1"_s).asString();
    etq.pesoMinimo = peso_minimo;
    etq.pesoMaximo = peso_maximo;
    etq.codigoSif = QString::number(estacao_.codigoSIF());
    etq.idParametroLote = parametro_lote;
    etq.tipoEmbalagem = 1;
    etq.tipoMovimento = tipo_movimento;
    etq.especieMovimento = v_especieMovimento;
    // The lot's operation, not the box's, changes the movement shown on the label. The stock entry
    // was written earlier and keeps v_especieMovimento. The species changes in either case, the
    // type only when its parameter is filled; otherwise tipo_movimento set above remains.
    if (operacao_lote == u"RP"_s) {
        etq.especieMovimento = u"REP"_s;
        if (!parametros.field(u"REPROCESSAMENTO"_s).isNull())
            etq.tipoMovimento = parametros.field(u"REPROCESSAMENTO"_s).asFloat();
    } else if (operacao_lote == u"RC"_s) {
        etq.especieMovimento = u"RCL"_s;
        if (!parametros.field(u"RECLASSIFICACAO"_s).isNull())
            etq.tipoMovimento = parametros.field(u"RECLASSIFICACAO"_s).asFloat();
    }
    // The base tare of the box, rounded step by step as the label has always shown it.
    etq.tara =
        arredondar3(arredondar3(arredondar3(arredondar3(p_tara) - arredondar3(p_pesoCarretilha)) -
                                arredondar3(p_pesoGancheira)) -
                    arredondar3(peso_embalagem_agregado)) +
        arredondar3(taraAgregada);
    etq.taraEmbalagem = tara_embalagem;
    etq.taraCaixa = peso_embalagem_externa;
    etq.idLinhaProducao = vLinhaProducao;
    etq.idLoteAnteriorRep = Variant::null();
    etq.dataValidade = data_Validade.toDateTimeDays();
    etq.dataAbate = comDadosDaOrdem ? dataOuNulo(detalhes.field(u"data_abate"_s)) : Variant::null();
    const double congelamento = detalhes.field(u"dias_congelamento"_s).asFloat();
    // Counted from p_data, the label's printed date, not from data_producao: 45000 with 30 days
    // gives 45030. Zero days means no freezing date.
    etq.dataCongelamento = comDadosDaOrdem && congelamento > 0
                               ? Variant::dateTime(p_data + congelamento)
                               : Variant::null();
    // Taken from the order item, while the stock entry stores the cycle's own sexo field.
    const db::Field sexoItem = detalhes.field(u"sexo"_s);
    etq.sexo = comDadosDaOrdem && !sexoItem.isNull() ? sexoItem.value() : Variant::null();
    etq.idOrdemVenda = detalhes.field(u"ID_ORDEM_VENDA"_s).value();
    etq.idTabelaPcp = detalhes.field(u"ID_TABELA_PCP"_s).value();
    etq.idItemTabelaPcp = detalhes.field(u"ID_ITEM_TABELA_PCP"_s).value();
    etq.sequencialProduto = detalhes.field(u"sequencial_produto"_s).asFloat();
    etq.codigoProduto = detalhes.field(u"codigo_produto"_s).asString();
    etq.qtdPC = 0;
    etq.validaPcPrdRastreabilidade = utilizaControlePC;
    etq.nomeTerminal = estacao_.nomeEstacao();
    etq.idProcesso = processo.field(u"ID_PROCESSO"_s).asFloat();
    etq.agruparProcesso = processo.field(u"AGRUPAR"_s).asString();
    // Strictly more than one: a value of 1 gives false, 2 gives true.
    etq.utilizaProcessoProducao = processo.field(u"POSSUI_PROCESSO_IRMAO"_s).asFloat() > 1;
}

// GerarEtiqueta reaches the job through this virtual method, so an override replaces how the job
// starts while the waiting and the failure row stay the same. What it throws is recorded as a
// failed label.
labels::ConclusaoEtiqueta CicloProducao::CriarEtq(const labels::TEtiqueta& etq) {
    return labels::TGeraEtiquetaTesteira::CriarEtq(etq, false, ambienteEtiqueta);
}

} // namespace korvo::production
