// Box numbering and separation lots: the box number, the lot a box joins or opens, and the
// samples taken from it.

#include "production/CicloProducao.h"

#include "host/U_KORVO.h"
#include "labels/NumeroCaixa.h"
#include "platform/Error.h"
#include "platform/db/Query.h"
#include "production/CicloProducaoAuxiliares.h"
#include "production/ProductionStatements.h"
#include "production/TabelaErros.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace korvo::production {

using namespace Qt::Literals::StringLiterals;
using namespace auxiliares;
using host::U_KORVO;

// The state of the separation-lot step of one box.
struct CicloProducao::Lote {
    // Destination of the box's order.
    double quantidadeProduzir = 0;
    double pesoLiquidoProduto = 0;
    double qtdeMaximaKg = 0;
    double tempoParada = 0;
    double idDestino = 0;
    int controlePorOp = 0;
    int utilizaColeta = 0;
    int coletaPrimeira = 0;
    int coletaUltima = 0;
    int coletaAleatoria = 0;
    int qtdeColeta = 0;
    // The current lot L of the product and date, as read before the box.
    bool existe = false;
    double id = 0;
    double pesoLimite = 0;
    double pesoProduzido = 0;
    int qtdAmostras = 0;
    // This order's pre-labels in the newest lot that holds any.
    double total = 0;
    double media = 0;
    int ultima = 0;
    double dataCriacao = 0;
    // The box.
    double produto = 0;
    double agora = 0;
    double idLote = 0;
    int sequencia = 0;
    double pesoProduzidoAntes = 0; // PP: the lot's weight the order-completing rule sees
    bool amostra = false;
    // This pre-label's stored sample values (none when it is in no lot yet).
    double amostraAutomatica = 0;
    Variant userSeparacao = Variant::null();
    Variant dataSeparacao = Variant::null();
    double pesoLiquidoAnterior = 0;
};

// ---- box numbering and separation lots ----------------------------------------------------

QString CicloProducao::GerarNumeroCaixa() {
    // The box's own line's code or none: a code left from an earlier box must not reach this
    // box's number or label when the line cannot be read.
    codigo_fabrica.clear();
    return labels::NumeroCaixa::GerarNumeroCaixa(database(), vLinhaProducao, codigo_fabrica);
}

bool CicloProducao::CaixaSorteada(int sequencia) const {
    return posicoesAmostra.contem(sequencia);
}

void CicloProducao::ProcessarLoteSeparacao() {
    Lote lote;
    lote.produto = textoParaNumero(FSequencialProduto);
    Q_DestinoOP->close();
    Q_DestinoOP->setParam(u"id_tabela_pcp"_s, ordemProducao_);
    Q_DestinoOP->setParam(u"sequencial_produto"_s, lote.produto);
    Q_DestinoOP->open();
    if (Q_DestinoOP->isEmpty() || Q_DestinoOP->field(u"UTILIZA_SEPARACAO_LOTE"_s).asInteger() != 1)
        return;
    lerDestino(lote);
    lerLoteAtual(lote);
    if (lote.controlePorOp == 1 && !controlarPesoOrdem(lote))
        return;

    lote.agora = U_KORVO::DataHoraServidor();
    const double pesoComCaixa = lote.total + Peso_Gravar;
    if (maiorOuIgual(pesoComCaixa, lote.pesoLimite) ||
        lote.agora - lote.dataCriacao > lote.tempoParada)
        abrirLote(lote);
    else
        entrarNoLote(lote);
    lerAmostraGuardada(lote);
    escolherAmostra(lote);
    alterarPreEtiqueta(lote);
}

void CicloProducao::lerDestino(Lote& lote) {
    const db::Query& d = *Q_DestinoOP;
    lote.idDestino = d.field(u"ID_DESTINO_ABATE"_s).asFloat();
    lote.qtdeMaximaKg = d.field(u"QTDE_MAXIMA_KG_LOTE"_s).asFloat();
    lote.tempoParada = d.field(u"TEMPO_PARADA_LOTE"_s).asFloat();
    lote.controlePorOp = d.field(u"CONTROLE_LOTE_POR_OP"_s).asInteger();
    lote.utilizaColeta = d.field(u"UTILIZA_COLETA_LOTE"_s).asInteger();
    lote.coletaPrimeira = d.field(u"COLETA_PRIMEIRA_CAIXA_LOTE"_s).asInteger();
    lote.coletaUltima = d.field(u"COLETA_ULTIMA_CAIXA_LOTE"_s).asInteger();
    lote.coletaAleatoria = d.field(u"COLETA_ALEATORIA_CAIXA_LOTE"_s).asInteger();
    lote.qtdeColeta = d.field(u"QTDE_CAIXA_COLETA_LOTE"_s).asInteger();
    lote.quantidadeProduzir = d.field(u"QUANTIDADE_PRODUZIR"_s).asFloat();
    lote.pesoLiquidoProduto = d.field(u"PESO_LIQUIDO_PRODUTO"_s).asFloat();
}

// The current lot L of the product and date, its samples so far, and this order's boxes in the
// newest lot that holds any of them (normally L).
void CicloProducao::lerLoteAtual(Lote& lote) {
    Q_LoteSeparacao->close();
    Q_LoteSeparacao->setParam(u"sequencial_produto"_s, lote.produto);
    Q_LoteSeparacao->setParam(u"id_lote_separacao"_s, 0);
    Q_LoteSeparacao->setParam(u"data_producao"_s, data_producao);
    Q_LoteSeparacao->open();
    lote.existe = !Q_LoteSeparacao->isEmpty();
    lote.id = Q_LoteSeparacao->field(u"id_lote_separacao"_s).asFloat();
    lote.pesoLimite = Q_LoteSeparacao->field(u"peso_limite_lote"_s).asFloat();
    lote.pesoProduzido = Q_LoteSeparacao->field(u"peso_produzido"_s).asFloat();

    Q_PreEtiquetaQtdAmostra->close();
    Q_PreEtiquetaQtdAmostra->setParam(u"id_lote_separacao"_s, lote.id);
    Q_PreEtiquetaQtdAmostra->open();
    lote.qtdAmostras = Q_PreEtiquetaQtdAmostra->field(u"qtd_amostras"_s).asInteger();

    abrirPreEtiquetas(lote.produto, 0, ordemProducao_);
    lote.total = Q_PreEtiqueta->field(u"TOTAL_PESO_LIQUIDO"_s).asFloat();
    lote.media = Q_PreEtiqueta->field(u"MEDIA_PESO_LIQUIDO"_s).asFloat();
    lote.ultima = Q_PreEtiqueta->field(u"ULTIMA_SEQUENCIA"_s).asInteger();
    lote.dataCriacao = Q_PreEtiqueta->field(u"DATA_CRIACAO"_s).asDateTime();
}

void CicloProducao::abrirPreEtiquetas(double produto, double preEtiqueta, double ordem) {
    Q_PreEtiqueta->close();
    Q_PreEtiqueta->setParam(u"SEQUENCIAL_PRODUTO"_s, produto);
    Q_PreEtiqueta->setParam(u"ID_PRE_ETIQUETA"_s, preEtiqueta);
    Q_PreEtiqueta->setParam(u"ID_TABELA_PCP"_s, ordem);
    Q_PreEtiqueta->setParam(u"DATA_PRODUCAO"_s, data_producao);
    Q_PreEtiqueta->open();
}

// One lot per order: the order's weight may not pass its planned quantity, and an order that
// has started and still lacks more than an average box is finished before another one is
// weighed for the same product, destination and day. False when the box is refused.
bool CicloProducao::controlarPesoOrdem(const Lote& lote) {
    if (lote.existe && maior(lote.total + Peso_Gravar, lote.quantidadeProduzir)) {
        vERRO = TabelaErros::texto(CodigoErro::ERROR_0021);
        return false;
    }
    Q_BuscaOPAtiva->close();
    Q_BuscaOPAtiva->setParam(u"id_destino_abate"_s, lote.idDestino);
    Q_BuscaOPAtiva->setParam(u"id_linha_producao"_s, vLinhaProducao);
    Q_BuscaOPAtiva->setParam(u"sequencial_produto"_s, lote.produto);
    Q_BuscaOPAtiva->setParam(u"data_producao"_s, data_producao);
    Q_BuscaOPAtiva->open();
    db::Query& ativas = *Q_BuscaOPAtiva;
    for (ativas.first(); !ativas.eof(); ativas.next()) {
        if (ativas.field(u"ID_TABELA_PCP"_s).asFloat() == ordemProducao_) {
            if (menor(ativas.field(u"RESTANTE"_s).asFloat(), Peso_Gravar)) {
                vERRO = TabelaErros::texto(CodigoErro::ERROR_0021);
                return false;
            }
            break;
        }
    }
    for (ativas.first(); !ativas.eof(); ativas.next()) {
        const double restante = ativas.field(u"RESTANTE"_s).asFloat();
        if (maior(restante, lote.media) && ativas.field(u"peso_liquido"_s).asFloat() > 0 &&
            ativas.field(u"ID_TABELA_PCP"_s).asFloat() != ordemProducao_) {
            vERRO =
                TabelaErros::textoErro0022(ativas.field(u"ID_TABELA_PCP"_s).asString(), restante);
            return false;
        }
    }
    return true;
}

void CicloProducao::abrirLote(Lote& lote) {
    const double limite = lote.controlePorOp == 1 ? lote.quantidadeProduzir : lote.qtdeMaximaKg;
    // Checked before anything is written: without the product's box weight the lot's sample
    // positions cannot be placed, and a lot opened for a box that is never stored would stay.
    if (lote.qtdeColeta > 0 && lote.pesoLiquidoProduto == 0)
        throw Error(u"Floating point division by zero"_s);

    db::Query& fecha = prepararAux(ProductionStatements::FechaLoteSeparacao);
    fecha.setParam(u"id_lote_separacao"_s, lote.id);
    fecha.execSql();

    lote.idLote = U_KORVO::ProximoSequencial(u"KORVO_PCP.SQ_LOTE_SEPARACAO"_s);
    Q_InsereLoteSeparacao->setParam(u"id_lote_separacao"_s, lote.idLote);
    Q_InsereLoteSeparacao->setParam(u"codigo_empresa"_s, vEmpresa);
    Q_InsereLoteSeparacao->setParam(u"data_lote"_s, data_producao);
    Q_InsereLoteSeparacao->setParam(u"sequencial_produto"_s, lote.produto);
    Q_InsereLoteSeparacao->setParam(u"peso_limite_lote"_s, limite);
    Q_InsereLoteSeparacao->setParam(u"peso_produzido"_s, Peso_Gravar);
    Q_InsereLoteSeparacao->setParam(u"total_amostras"_s,
                                    lote.coletaPrimeira + lote.coletaUltima + lote.qtdeColeta);
    Q_InsereLoteSeparacao->execSql();
    lote.sequencia = 1;

    Q_LoteSeparacao->close();
    Q_LoteSeparacao->setParam(u"id_lote_separacao"_s, lote.idLote);
    Q_LoteSeparacao->open();
    sortearAmostras(lote);
    // The box that opens a lot is its first, never its last.
    ultimaCaixaLote = false;
    lote.pesoProduzidoAntes = Q_LoteSeparacao->field(u"peso_produzido"_s).asFloat();
}

// The lot will hold C boxes; its N random samples are spread over it, one in each window of
// C / N boxes after the first-box sample.
void CicloProducao::sortearAmostras(const Lote& lote) {
    const int quantidade = lote.qtdeColeta;
    if (quantidade <= 0) {
        posicoesAmostra.limpar();
        return;
    }
    const double limite = Q_LoteSeparacao->field(u"peso_limite_lote"_s).asFloat();
    const double caixas = std::clamp(std::trunc(limite / lote.pesoLiquidoProduto), 0.0,
                                     static_cast<double>(INT_MAX / 4));
    const int intervalo = static_cast<int>(caixas) / quantidade;
    posicoesAmostra.sortear(lote.coletaPrimeira, intervalo, quantidade);
}

void CicloProducao::entrarNoLote(Lote& lote) {
    lote.idLote = lote.id;
    lote.sequencia = lote.ultima + 1;
    ultimaCaixaLote = maior(lote.total + Peso_Gravar + lote.media, lote.pesoLimite);
    db::Query& atualiza = prepararAux(ProductionStatements::AtualizaLoteSeparacao);
    atualiza.setParam(u"peso_produzido"_s, lote.pesoProduzido + Peso_Gravar);
    atualiza.setParam(u"situacao"_s, ultimaCaixaLote ? u"F"_s : u"A"_s);
    atualiza.setParam(u"id_lote_separacao"_s, lote.id);
    atualiza.execSql();
    lote.pesoProduzidoAntes = lote.pesoProduzido;
}

// The sample values this pre-label already holds, from its own row (none when in no lot).
void CicloProducao::lerAmostraGuardada(Lote& lote) {
    abrirPreEtiquetas(lote.produto, textoParaNumero(FNumeroCaixa), 0);
    lote.amostraAutomatica = Q_PreEtiqueta->field(u"AMOSTRA_AUTOMATICA"_s).asFloat();
    lote.userSeparacao = Q_PreEtiqueta->field(u"USER_SEPARACAO_AMOSTRA"_s).value();
    lote.dataSeparacao = Q_PreEtiqueta->field(u"DATA_SEPARACAO_AMOSTRA"_s).value();
    lote.pesoLiquidoAnterior = Q_PreEtiqueta->field(u"peso_liquido"_s).asFloat();
}

void CicloProducao::escolherAmostra(Lote& lote) {
    lote.amostra = false;
    if (lote.utilizaColeta != 1)
        return;
    const bool primeira = lote.coletaPrimeira == 1 && lote.sequencia == 1;
    const bool ultima = lote.coletaUltima == 1 && ultimaCaixaLote;
    const bool completaOrdem =
        maiorOuIgual(lote.pesoProduzidoAntes + lote.media, lote.quantidadeProduzir);
    if (primeira || ultima || completaOrdem ||
        (lote.coletaAleatoria == 1 && CaixaSorteada(lote.sequencia))) {
        lote.amostra = true;
        vERRO = TabelaErros::texto(CodigoErro::ERROR_0020);
    } else if (lote.coletaAleatoria != 1) {
        vERRO = TabelaErros::texto(CodigoErro::ERROR_0018);
    }
}

void CicloProducao::alterarPreEtiqueta(const Lote& lote) {
    const double totalAmostras = Q_LoteSeparacao->field(u"total_amostras"_s).asFloat();
    const double limiteLote = Q_LoteSeparacao->field(u"peso_limite_lote"_s).asFloat();
    const bool ultimaEtiqueta =
        totalAmostras <= lote.qtdAmostras ||
        maiorOuIgual(lote.pesoProduzidoAntes + lote.media, lote.quantidadeProduzir) ||
        maior(lote.pesoLiquidoAnterior + Peso_Gravar, limiteLote);

    db::Query& q = *Q_AlteraPreEtiqueta;
    q.setParam(u"peso_liquido"_s, Peso_Gravar);
    q.setParam(u"tara"_s, p_tara);
    q.setParam(u"pecas"_s, textoParaNumero(FPecas));
    q.setParam(u"id_lote_separacao"_s, lote.idLote);
    q.setParam(u"data_criacao"_s, Variant::dateTime(lote.agora));
    q.setParam(u"sequencia_etiqueta"_s, lote.sequencia);
    q.setParam(u"amostra"_s, lote.amostra ? u"S"_s : u"N"_s);
    q.setParam(u"amostra_automatica"_s, lote.amostra ? 1.0 : lote.amostraAutomatica);
    q.setParam(u"user_separacao_amostra"_s,
               lote.amostra ? Variant(U_KORVO::RetornaUsuario()) : lote.userSeparacao);
    q.setParam(u"data_separacao_amostra"_s,
               lote.amostra ? Variant::dateTime(lote.agora) : lote.dataSeparacao);
    q.setParam(u"ultima_etiqueta_lote"_s, ultimaEtiqueta ? 1 : 0);
    q.setParam(u"id_tabela_pcp"_s, ordemProducao_);
    q.setParam(u"id_pre_etiqueta"_s, textoParaNumero(FNumeroCaixa));
    q.execSql();
}

} // namespace korvo::production
