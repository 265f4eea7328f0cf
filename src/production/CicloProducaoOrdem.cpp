// The order and product context of a box: its production order, the product's details and
// limits, the production date and the shelf life.

#include "production/CicloProducao.h"

#include "host/U_KORVO.h"
#include "platform/TextFormat.h"
#include "platform/db/Query.h"
#include "production/CicloProducaoAuxiliares.h"
#include "production/EstacaoProducao.h"
#include "production/ProductionLog.h"
#include "production/ProductionStatements.h"
#include "production/TabelaErros.h"

#include <cmath>

namespace korvo::production {

using namespace Qt::Literals::StringLiterals;
using namespace auxiliares;
using host::U_KORVO;

// ---- order and product context ------------------------------------------------------------

// The production day: a box weighed before the company's day start belongs to the day before.
// Reads the parameter row last opened; the times are "HH24:MI" texts compared as texts.
double CicloProducao::dataTrabalho(double servidor) {
    const db::Query& parametros = estacao_.Q_Parametros();
    const QString inicioDia = parametros.field(u"hora_inicio_dia"_s).asString();
    const QString horaTransacao = parametros.field(u"hora_transacao"_s).asString();
    // The server time counts days with the time of day as the fraction, so the floor leaves the
    // bare day, which the next step can move back by exactly one.
    double dia = std::floor(servidor);
    // With a day start of "05:00", a box at "02:30" sorts lower and goes to the day before, while
    // one at "05:00" stays on its own day. An empty day start switches the rule off. Text order
    // matches clock order only while hours keep two digits: "9:00" would sort after "10:00".
    if (!inicioDia.isEmpty() && horaTransacao.compare(inicioDia) < 0)
        dia -= 1;
    return dia;
}

// Key 9 of the list table: the candidate orders that Q_OrdemProducao lists.
void CicloProducao::carregarListaOrdens(db::Query& ordens) {
    // The key is emptied before it is filled, so orders listed for an earlier product do not stay
    // among the candidates.
    U_KORVO::LimpaClausulaIn(9);
    for (ordens.first(); !ordens.eof(); ordens.next())
        U_KORVO::InsereClausulaIn(
            9, Variant(textoParaNumero(ordens.field(u"id_tabela_pcp"_s).asString())));
    // The loop ends past the last row; going back to the first leaves the query readable for
    // whoever uses it next.
    ordens.first();
}

// Works in three steps: the default order query, then the priority query if that gives nothing
// usable, then Q_OrdemProducao over the orders listed under key 9. Its first row is the order that
// BuscarDetalhesProduto adopts.
void CicloProducao::BuscarOrdemProducao(const QString& codigo) {
    if (Operacao == u"RE"_s) {
        // Reprocess lines search no order: their boxes find none (ERROR_0006).
        Q_OrdemProducao->close();
        return;
    }
    Q_Prioridade_OP->close();
    Q_OrdemProducaoDefault->close();
    Q_OrdemProducaoDefault->setParam(u"codigo_empresa"_s,
                                     estacao_.Q_Empresa().field(u"codigo_empresa"_s).value());
    // The product code is passed only when both the box and the caller have one; otherwise the
    // query gets "0".
    Q_OrdemProducaoDefault->setParam(
        u"codigo_produto"_s, !FCodigoProduto.isEmpty() && !codigo.isEmpty() ? codigo : u"0"_s);

    db::Query& parametros = estacao_.Q_Parametros();
    // Reopened before dataTrabalho is called, because that method reads whatever parameter row is
    // open and needs the current transaction time. DefinirDataProducao later works from this same
    // row.
    parametros.close();
    parametros.setParam(u"codigo_empresa"_s, vEmpresa);
    parametros.open();
    const double idProcesso = estacao_.Q_Processo().field(u"id_processo"_s).asFloat();
    Q_OrdemProducaoDefault->setParam(u"data"_s,
                                     Variant::dateTime(dataTrabalho(U_KORVO::DataHoraServidor())));
    Q_OrdemProducaoDefault->setParam(u"id_linha_producao"_s, vLinhaProducao);
    Q_OrdemProducaoDefault->setParam(u"id_processo"_s, idProcesso);
    Q_OrdemProducaoDefault->open();

    // A default order is not enough on a line of process type "I": such a line goes to the
    // priority query even when a default exists.
    if (!Q_OrdemProducaoDefault->field(u"id_tabela_pcp"_s).isNull() &&
        Q_LinhaProducao->field(u"tipo_processo"_s).asString() != u"I"_s) {
        generica = Q_OrdemProducaoDefault->field(u"generica"_s).asFloat();
        carregarListaOrdens(*Q_OrdemProducaoDefault);
    } else {
        Q_Prioridade_OP->close();
        Q_Prioridade_OP->setParam(u"id_linha_producao"_s, vLinhaProducao);
        Q_Prioridade_OP->setParam(u"codigo_produto"_s, FCodigoProduto);
        Q_Prioridade_OP->setParam(u"id_processo"_s, idProcesso);
        Q_Prioridade_OP->open();
        // If the first attempt finds no order, BuscarOrdemPrioridade reopens the same query, so
        // the list below is filled from whichever attempt ran last.
        if (!Q_Prioridade_OP->field(u"id_tabela_pcp"_s).isNull())
            generica = Q_Prioridade_OP->field(u"generica"_s).asFloat();
        else
            BuscarOrdemPrioridade();
        carregarListaOrdens(*Q_Prioridade_OP);
    }

    // Must come after the candidate list is filled, since this query picks from it.
    Q_OrdemProducao->close();
    Q_OrdemProducao->setParam(u"CODIGO_PRODUTO"_s, FCodigoProduto);
    Q_OrdemProducao->open();
    Q_OrdemProducao->first();
    if (Q_OrdemProducao->field(u"ID_TABELA_PCP"_s).asFloat() == 0)
        vERRO = TabelaErros::texto(CodigoErro::ERROR_0006);
}

// Second attempt at the priority query, differing from the first only in the trimmed product code.
// When it finds nothing either, generica keeps the value it had.
void CicloProducao::BuscarOrdemPrioridade() {
    Q_Prioridade_OP->close();
    Q_Prioridade_OP->setParam(u"id_linha_producao"_s, vLinhaProducao);
    Q_Prioridade_OP->setParam(u"codigo_produto"_s, TextFormat::trim(FCodigoProduto));
    Q_Prioridade_OP->setParam(u"id_processo"_s,
                              estacao_.Q_Processo().field(u"id_processo"_s).asFloat());
    Q_Prioridade_OP->open();
    if (!Q_Prioridade_OP->field(u"id_tabela_pcp"_s).isNull())
        generica = Q_Prioridade_OP->field(u"generica"_s).asFloat();
}

// Loads the whole context of a box: order first, then product details, then what is derived from
// them. Each stage reads queries and fields left by the one before, so the sequence matters.
// Refusals are reported through vERRO, not by a return value.
void CicloProducao::BuscarDetalhesProduto(const QString& codigo) {
    // An empty or "0" code leaves the context already loaded as it is.
    if (codigo.isEmpty() || codigo == u"0"_s)
        return;
    // Cleared before the search because definirLoteDoItem may leave without setting them, and an
    // earlier item's lot must not carry over.
    parametro_lote = 0;
    numero_lote.clear();
    operacao_lote.clear();
    BuscarOrdemProducao(codigo);
    Q_DetalhesProduto->close();

    // Reprocess lines leave Q_OrdemProducao closed, hence the guarded read; that case ends in the
    // same branch as an order that was not found.
    const double ordem = campoSeAberto(*Q_OrdemProducao, u"ID_TABELA_PCP"_s).asFloat();
    if (ordem == 0) {
        ordemProducao_ = 0;
        itemTabelaPcp_ = 0;
        vERRO = TabelaErros::texto(CodigoErro::ERROR_0006);
        return;
    }
    ordemProducao_ = ordem;
    itemTabelaPcp_ = Q_OrdemProducao->field(u"ID_ITEM_TABELA_PCP"_s).asFloat();
    Q_DetalhesProduto->setParam(u"ORDEM_PRODUCAO"_s, ordemProducao_);
    Q_DetalhesProduto->setParam(u"ID_ITEM_TABELA_PCP"_s, itemTabelaPcp_);
    Q_DetalhesProduto->setParam(u"CODIGO_PRODUTO"_s, codigo);
    Q_DetalhesProduto->setParam(u"ORIGEM"_s, Origem);
    numero_op = Q_OrdemProducao->field(u"ID_TABELA_PCP"_s).asString();
    Q_DetalhesProduto->open();

    db::Query& item = prepararAux(ProductionStatements::SituacaoItem);
    item.setParam(u"id_item_tabela_pcp"_s,
                  Q_DetalhesProduto->field(u"id_item_tabela_pcp"_s).asInteger());
    item.open();
    // Situation "C" stops the load with ERROR_0016 before limits, dates and tare are worked out.
    if (item.field(u"situacao"_s).asString() == u"C"_s) {
        vERRO = TabelaErros::texto(CodigoErro::ERROR_0016);
        return;
    }
    vIdProcesso = item.field(u"id_processo"_s).asFloat();
    idioma_padrao = Q_DetalhesProduto->field(u"id_idioma"_s).asFloat();
    FSequencialProduto = Q_DetalhesProduto->field(u"sequencial_produto"_s).asString();

    if (!Q_DetalhesProduto->isEmpty()) {
        definirLoteDoItem();
        definirLimitesPeso();
        peca_minima = Q_DetalhesProduto->field(u"qtd_minima_pecas"_s).asFloat();
        peca_maxima = Q_DetalhesProduto->field(u"qtd_maxima_pecas"_s).asFloat();
        // Has to run before definirValidade, which adds the shelf life to the p_data set here.
        DefinirDataProducao();
        definirValidade(codigo);
        sexo = Q_DetalhesProduto->field(u"sexo"_s).asString();
    }
    CalcularTara();
    definirControlePecas();
}

void CicloProducao::definirLoteDoItem() {
    const db::Field idParametro = Q_DetalhesProduto->field(u"id_parametro_lote"_s);
    // On any of these conditions the lot fields stay as BuscarDetalhesProduto cleared them.
    if (Operacao == u"RE"_s || v_origem == u"T"_s || idParametro.isNull())
        return;
    parametro_lote = idParametro.asFloat();
    operacao_lote = Q_DetalhesProduto->field(u"operacao_lote"_s).asString();
    numero_lote = Q_DetalhesProduto->field(u"numero_lote"_s).asString();
}

// The item's limits, or 70 % to 170 % of the product's gross weight.
void CicloProducao::definirLimitesPeso() {
    const double bruto = Q_DetalhesProduto->field(u"peso_bruto"_s).asFloat();
    const double maximo = Q_DetalhesProduto->field(u"limite_maximo_peso"_s).asFloat();
    const double minimo = Q_DetalhesProduto->field(u"limite_minimo_peso"_s).asFloat();
    // Each limit falls back on its own. A gross weight of 20 gives 14 to 34; if the item sets only
    // a maximum of 25, the range is 14 to 25.
    peso_maximo = maximo > 0 ? maximo : bruto * 1.7;
    peso_minimo = minimo > 0 ? minimo : bruto * 0.7;
}

void CicloProducao::definirValidade(const QString& codigo) {
    const double dias = Q_DetalhesProduto->field(u"dias_validade"_s).asFloat();
    // Reprocessed boxes and origin "T" count the days from the production day and ignore any
    // expiry date on the item.
    if (Operacao == u"RE"_s || Origem == u"T"_s) {
        data_Validade = Variant::dateTime(p_data + dias);
        return;
    }
    // For other boxes the item's fixed date wins, then its number of days, then the product
    // table's days.
    const db::Field validade = Q_DetalhesProduto->field(u"data_validade"_s);
    if (!validade.isNull()) {
        data_Validade = Variant::dateTime(validade.asDateTime());
    } else if (dias > 0) {
        data_Validade = Variant::dateTime(p_data + dias);
    } else {
        // Last resort; when the product has no days either, the expiry date is null rather than
        // the production day.
        const Variant diasProduto = U_KORVO::BuscaValor(u"KORVO_VEN.PRODUTO"_s, u"DIAS_VALIDADE"_s,
                                                        u"CODIGO_PRODUTO"_s, codigo);
        data_Validade = diasProduto.isNullOrUnassigned()
                            ? Variant::null()
                            : Variant::dateTime(p_data + diasProduto.toDouble());
    }
}

// Pieces are checked against raw material when the order produces ("P") for a destination
// that asks for it and the line does not switch it off. A failed lookup means no control.
void CicloProducao::definirControlePecas() {
    // Starts as false, so every early return below means no control.
    utilizaControlePC = false;
    if (campoSeAberto(*Q_DetalhesProduto, u"operacao"_s).asString() != u"P"_s)
        return;
    try {
        const db::Field ordemVenda = Q_DetalhesProduto->field(u"ID_ORDEM_VENDA"_s);
        // The destination comes from the sales order when the item has one, else from the default;
        // only the first statement takes a parameter.
        db::Query& destino =
            prepararAux(ordemVenda.isNull() ? ProductionStatements::ControlePecaDestinoPadrao
                                            : ProductionStatements::ControlePecaOrdemVenda);
        if (!ordemVenda.isNull())
            destino.setParam(u"id_ordem_venda"_s, ordemVenda.value());
        destino.open();
        if (destino.isEmpty())
            return;
        utilizaControlePC =
            destino.field(u"UTILIZA_CONTROLE_PECA"_s).asInteger() == 1 &&
            Q_LinhaProducao->field(u"DESATIVAR_CONTROLE_PC_PRODUZ"_s).asInteger() == 0;
    } catch (const std::exception& e) {
        qCWarning(lcProduction) << "piece control lookup failed:" << e.what();
        utilizaControlePC = false;
    }
}

void CicloProducao::DefinirDataProducao() {
    const db::Query& parametros = estacao_.Q_Parametros();
    tipo_movimento = parametros.field(u"producao"_s).asFloat();
    const double servidor = U_KORVO::DataHoraServidor();
    double dia = dataTrabalho(servidor);
    const db::Field dataItem = campoSeAberto(*Q_DetalhesProduto, u"data_producao"_s);
    // A date on the order item overrides the day worked out from the clock, and the day-start rule
    // with it.
    if (!dataItem.isNull())
        dia = dataItem.asDateTime();
    data_producao = Variant::dateTime(dia);

    const db::Field abate = campoSeAberto(*Q_DetalhesProduto, u"DATA_ABATE"_s);
    // Without a slaughter date the server's date and time are used, not the production day, so a
    // box weighed before the day start can show a later day here than in data_producao.
    data_abate =
        abate.isNull() ? Variant::dateTime(servidor) : Variant::dateTime(abate.asDateTime());

    // The printed date is the label date if given, then the item's date, then the production day;
    // it does not change data_producao.
    const db::Field etiqueta = campoSeAberto(*Q_DetalhesProduto, u"data_etiqueta"_s);
    if (!etiqueta.isNull())
        data_impressa = Variant::dateTime(etiqueta.asDateTime());
    else if (!dataItem.isNull())
        data_impressa = Variant::dateTime(dataItem.asDateTime());
    else
        data_impressa = data_producao;
    // The same day as data_producao, kept as a plain number for adding days.
    p_data = dia;
}

} // namespace korvo::production
