#include "production/CicloProducao.h"

#include "host/TDataModule_Library.h"
#include "host/U_KORVO.h"
#include "labels/NumeroCaixa.h"
#include "labels/TEtiqueta.h"
#include "labels/TGeraEtiquetaTesteira.h"
#include "platform/Error.h"
#include "platform/OleDate.h"
#include "platform/TextFormat.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "production/EstacaoProducao.h"
#include "production/ProductionLog.h"
#include "production/ProductionStatements.h"
#include "production/TabelaErros.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace korvo::production {

using namespace Qt::Literals::StringLiterals;
using host::U_KORVO;

namespace {

// Weights come in grams and lose exactness when the tare is taken off in floating point; a
// difference below a microgram is such rounding, not weight, so limits stay inclusive.
constexpr double kToleranciaPeso = 1e-9;

bool menor(double a, double b) {
    return a < b - kToleranciaPeso;
}
bool maior(double a, double b) {
    return a > b + kToleranciaPeso;
}
bool maiorOuIgual(double a, double b) {
    return !menor(a, b);
}

// The platform's text-to-number conversion: a text that is not a number is an error that ends
// the cycle through its general error path.
double textoParaNumero(const QString& texto) {
    bool ok = false;
    const double valor = TextFormat::parseNumber(texto, &ok);
    if (!ok)
        throw Error(u"'%1' is not a valid floating point value"_s.arg(texto));
    return valor;
}

// A date the insert needs: a Null one is the platform's conversion error.
double dataObrigatoria(const Variant& data) {
    if (data.isNullOrUnassigned())
        throw Error(u"Could not convert variant of type (Null) into type (Double)"_s);
    return data.toDateTimeDays();
}

Variant nuloSeZero(double valor) {
    return valor == 0 ? Variant::null() : Variant(valor);
}

// The production date of a refused box as the database takes it from text: the short date.
Variant dataComoTexto(const Variant& data) {
    if (data.isNullOrUnassigned())
        return Variant::null();
    return Variant(OleDate::toDate(data.toDateTimeDays()).toString(u"dd/MM/yyyy"_s));
}

Variant dataOuNulo(const db::Field& campo) {
    return campo.isNull() ? Variant::null() : Variant::dateTime(campo.asDateTime());
}

// The pre-label id of a refused box, read back as a number and written as text. A reader text
// that is no number gives no id: the refusal must be recorded whatever was read.
Variant preEtiquetaComoTexto(const QString& numeroCaixa) {
    bool ok = false;
    const double valor = TextFormat::parseNumber(numeroCaixa, &ok);
    return ok ? Variant(TextFormat::formatGeneral(valor)) : Variant::null();
}

// A field of a query that may not have been opened (then it reads as null).
db::Field campoSeAberto(const db::Query& query, const QString& nome) {
    return query.isOpen() ? query.field(nome) : db::Field();
}

// Half away from zero, three decimals: the rounding of the label's tare.
double arredondar3(double valor) {
    return std::round(valor * 1000.0) / 1000.0;
}

} // namespace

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

CicloProducao::CicloProducao(EstacaoProducao& estacao) : estacao_(estacao) {}

CicloProducao::~CicloProducao() = default;

db::Database& CicloProducao::database() {
    if (!host::DataModule_Library)
        throw db::DatabaseError(u"Database Data_Base is not available"_s);
    return host::DataModule_Library->databaseByName(u"Data_Base"_s);
}

db::Query& CicloProducao::prepararAux(const QString& sql) {
    Q_Aux->setSql(sql);
    Q_Aux->clearParams();
    return *Q_Aux;
}

// ---- the cycle's own query set ------------------------------------------------------------

void CicloProducao::CriarConsultas() {
    db::Database& base = database();
    auto criar = [&base](std::unique_ptr<db::Query>& query, const QString& sql) {
        query = std::make_unique<db::Query>(base, sql);
    };
    criar(Q_DetalhesProduto, ProductionStatements::DetalhesProduto);
    criar(Q_OrdemProducao, ProductionStatements::OrdemProducao);
    criar(Q_Prioridade_OP, ProductionStatements::PrioridadeOp);
    criar(Q_OrdemProducaoDefault, ProductionStatements::OrdemProducaoDefault);
    criar(Q_InsereLoteEntrada, ProductionStatements::InsereLoteEntrada);
    criar(Q_Tara, ProductionStatements::Tara);
    criar(Q_Aux, {});
    criar(Q_InsereProducao_Automatica, ProductionStatements::InsereProducaoAutomatica);
    criar(Q_Layout_Ordem, ProductionStatements::LayoutOrdem);
    criar(Q_Layout, ProductionStatements::LayoutMaterial);
    criar(Q_LinhaProducao, ProductionStatements::LinhaProducao);
    criar(Q_ValidarEtiqueta, ProductionStatements::ValidarEtiqueta);
    criar(Q_DestinoOP, ProductionStatements::DestinoOp);
    criar(Q_LoteSeparacao, ProductionStatements::LoteSeparacao);
    criar(Q_PreEtiquetaQtdAmostra, ProductionStatements::PreEtiquetaQtdAmostra);
    criar(Q_InsereLoteSeparacao, ProductionStatements::InsereLoteSeparacao);
    criar(Q_PreEtiqueta, ProductionStatements::PreEtiquetaLote);
    criar(Q_AlteraPreEtiqueta, ProductionStatements::AlteraPreEtiqueta);
    criar(Q_BuscaOPAtiva, ProductionStatements::BuscaOpAtiva);
    // The piece count keeps the value of the last box that had one: none before the first.
    Q_Tara->setParam(u"p_qtd_pc"_s, Variant::null());
}

void CicloProducao::LiberarConsultas() {
    for (std::unique_ptr<db::Query>* query :
         {&Q_DetalhesProduto, &Q_OrdemProducao, &Q_Prioridade_OP, &Q_OrdemProducaoDefault,
          &Q_InsereLoteEntrada, &Q_Tara, &Q_Aux, &Q_InsereProducao_Automatica, &Q_Layout_Ordem,
          &Q_Layout, &Q_LinhaProducao, &Q_ValidarEtiqueta, &Q_DestinoOP, &Q_LoteSeparacao,
          &Q_PreEtiquetaQtdAmostra, &Q_InsereLoteSeparacao, &Q_PreEtiqueta, &Q_AlteraPreEtiqueta,
          &Q_BuscaOPAtiva}) {
        if (*query) {
            (*query)->close();
            query->reset();
        }
    }
}

// ---- per box --------------------------------------------------------------------------------

void CicloProducao::LimparLeitura() {
    vERRO.clear();
    FCodigoProduto.clear();
    FNumeroCaixa.clear();
    FTemperatura.clear();
    FTipoLinha.clear();
    FPecas.clear();
    FPeso.clear();
    FPesoUN.clear();
    FSequencialProduto.clear();
    FRetorno.clear();
    numero_op.clear();
    data_producao = Variant::null();
    data_Validade = Variant::null();
    data_abate = Variant::null();
    vIdLoteEntrada = 0;
    vPesoPadraoReal = 0;
    vIdProcesso = 0;
    vEmpresa = 0;
    layout_padrao = true;
    estacao_.LimparRetornosSerial();
}

bool CicloProducao::ProcessarCaixa() {
    if (vERRO.isEmpty())
        BuscarDetalhesProduto(FCodigoProduto);
    if (vERRO.isEmpty())
        ValidarPecas();
    if (vERRO.isEmpty())
        ValidarPeso();
    if (vERRO.isEmpty())
        ValidarPecasMateriaPrima();
    if (vERRO.isEmpty())
        ProcessarLoteSeparacao();
    if (!vERRO.isEmpty())
        return false;
    GravarLoteEntrada();
    return true;
}

// ---- order and product context ------------------------------------------------------------

// The production day: a box weighed before the company's day start belongs to the day before.
// Reads the parameter row last opened; the times are "HH24:MI" texts compared as texts.
double CicloProducao::dataTrabalho(double servidor) {
    const db::Query& parametros = estacao_.Q_Parametros();
    const QString inicioDia = parametros.field(u"hora_inicio_dia"_s).asString();
    const QString horaTransacao = parametros.field(u"hora_transacao"_s).asString();
    double dia = std::floor(servidor);
    if (!inicioDia.isEmpty() && horaTransacao.compare(inicioDia) < 0)
        dia -= 1;
    return dia;
}

// Key 9 of the list table: the candidate orders that Q_OrdemProducao lists.
void CicloProducao::carregarListaOrdens(db::Query& ordens) {
    U_KORVO::LimpaClausulaIn(9);
    for (ordens.first(); !ordens.eof(); ordens.next())
        U_KORVO::InsereClausulaIn(
            9, Variant(textoParaNumero(ordens.field(u"id_tabela_pcp"_s).asString())));
    ordens.first();
}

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
    Q_OrdemProducaoDefault->setParam(
        u"codigo_produto"_s, !FCodigoProduto.isEmpty() && !codigo.isEmpty() ? codigo : u"0"_s);

    db::Query& parametros = estacao_.Q_Parametros();
    parametros.close();
    parametros.setParam(u"codigo_empresa"_s, vEmpresa);
    parametros.open();
    const double idProcesso = estacao_.Q_Processo().field(u"id_processo"_s).asFloat();
    Q_OrdemProducaoDefault->setParam(u"data"_s,
                                     Variant::dateTime(dataTrabalho(U_KORVO::DataHoraServidor())));
    Q_OrdemProducaoDefault->setParam(u"id_linha_producao"_s, vLinhaProducao);
    Q_OrdemProducaoDefault->setParam(u"id_processo"_s, idProcesso);
    Q_OrdemProducaoDefault->open();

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
        if (!Q_Prioridade_OP->field(u"id_tabela_pcp"_s).isNull())
            generica = Q_Prioridade_OP->field(u"generica"_s).asFloat();
        else
            BuscarOrdemPrioridade();
        carregarListaOrdens(*Q_Prioridade_OP);
    }

    Q_OrdemProducao->close();
    Q_OrdemProducao->setParam(u"CODIGO_PRODUTO"_s, FCodigoProduto);
    Q_OrdemProducao->open();
    Q_OrdemProducao->first();
    if (Q_OrdemProducao->field(u"ID_TABELA_PCP"_s).asFloat() == 0)
        vERRO = TabelaErros::texto(CodigoErro::ERROR_0006);
}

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

void CicloProducao::BuscarDetalhesProduto(const QString& codigo) {
    if (codigo.isEmpty() || codigo == u"0"_s)
        return;
    parametro_lote = 0;
    numero_lote.clear();
    operacao_lote.clear();
    BuscarOrdemProducao(codigo);
    Q_DetalhesProduto->close();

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
        DefinirDataProducao();
        definirValidade(codigo);
        sexo = Q_DetalhesProduto->field(u"sexo"_s).asString();
    }
    CalcularTara();
    definirControlePecas();
}

void CicloProducao::definirLoteDoItem() {
    const db::Field idParametro = Q_DetalhesProduto->field(u"id_parametro_lote"_s);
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
    peso_maximo = maximo > 0 ? maximo : bruto * 1.7;
    peso_minimo = minimo > 0 ? minimo : bruto * 0.7;
}

void CicloProducao::definirValidade(const QString& codigo) {
    const double dias = Q_DetalhesProduto->field(u"dias_validade"_s).asFloat();
    if (Operacao == u"RE"_s || Origem == u"T"_s) {
        data_Validade = Variant::dateTime(p_data + dias);
        return;
    }
    const db::Field validade = Q_DetalhesProduto->field(u"data_validade"_s);
    if (!validade.isNull()) {
        data_Validade = Variant::dateTime(validade.asDateTime());
    } else if (dias > 0) {
        data_Validade = Variant::dateTime(p_data + dias);
    } else {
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
    utilizaControlePC = false;
    if (campoSeAberto(*Q_DetalhesProduto, u"operacao"_s).asString() != u"P"_s)
        return;
    try {
        const db::Field ordemVenda = Q_DetalhesProduto->field(u"ID_ORDEM_VENDA"_s);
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
    if (!dataItem.isNull())
        dia = dataItem.asDateTime();
    data_producao = Variant::dateTime(dia);

    const db::Field abate = campoSeAberto(*Q_DetalhesProduto, u"DATA_ABATE"_s);
    data_abate =
        abate.isNull() ? Variant::dateTime(servidor) : Variant::dateTime(abate.asDateTime());

    const db::Field etiqueta = campoSeAberto(*Q_DetalhesProduto, u"data_etiqueta"_s);
    if (!etiqueta.isNull())
        data_impressa = Variant::dateTime(etiqueta.asDateTime());
    else if (!dataItem.isNull())
        data_impressa = Variant::dateTime(dataItem.asDateTime());
    else
        data_impressa = data_producao;
    p_data = dia;
}

// ---- weight, tare and quantity validation -------------------------------------------------

void CicloProducao::CalcularTara() {
    vUtilizaEmbalagemPlastica = 0;
    peso_embalagem_externa = 0;
    tara_embalagem = 0;
    peso_embalagem_agregado = 0;
    taraAgregada = 0;
    p_pesoCarretilha = 0;
    p_pesoGancheira = 0;
    p_tara = 0;
    Q_Tara->close();
    if (!Q_DetalhesProduto->isOpen())
        return;
    if (!FPecas.isEmpty() && FPecas != u"0"_s)
        Q_Tara->setParam(u"p_qtd_pc"_s, textoParaNumero(FPecas));
    Q_Tara->setParam(u"codigo_produto"_s, Q_DetalhesProduto->field(u"CODIGO_PRODUTO"_s).value());
    Q_Tara->setParam(u"id_item_tabela_pcp"_s,
                     campoSeAberto(*Q_OrdemProducao, u"id_item_tabela_pcp"_s).value());
    Q_Tara->open();

    vUtilizaEmbalagemPlastica = Q_Tara->field(u"utiliza_embalagem_plastica"_s).asFloat();
    peso_embalagem_externa = Q_Tara->field(u"PESO_EMBALAGEM"_s).asFloat();
    tara_embalagem = Q_Tara->field(u"tara_embalagem"_s).asFloat();
    double deducao = 0;
    if (vUtilizaEmbalagemPlastica == 1) {
        // The plastic bag stays on the product: only the outer box is taken off.
        peso_embalagem_agregado = Q_Tara->field(u"peso_embalagem_plastica"_s).asFloat();
        taraAgregada = peso_embalagem_externa;
        deducao = peso_embalagem_externa - peso_embalagem_agregado;
    }
    const double taraPrograma = Q_Tara->field(u"tara_embalagem_prg"_s).asFloat();
    const double base = taraPrograma > 0 ? taraPrograma : Q_Tara->field(u"TARA_TOTAL"_s).asFloat();
    p_tara = base - deducao;

    if (Q_DetalhesProduto->field(u"tipo_classificacao"_s).asString() == u"CCO"_s) {
        const db::Query& parametros = estacao_.Q_Parametros();
        const double carretilhaProduto = Q_DetalhesProduto->field(u"tara_carretilha"_s).asFloat();
        p_pesoCarretilha = carretilhaProduto > 0 ? carretilhaProduto
                                                 : parametros.field(u"tara_carretilha"_s).asFloat();
        if (Q_DetalhesProduto->field(u"utiliza_gancheira"_s).asInteger() == 1) {
            const double gancheiraProduto = Q_DetalhesProduto->field(u"tara_gancheira"_s).asFloat();
            p_pesoGancheira = gancheiraProduto > 0
                                  ? gancheiraProduto
                                  : parametros.field(u"tara_gancheira"_s).asFloat();
        }
    }
    p_tara = p_tara + p_pesoCarretilha + p_pesoGancheira;
}

void CicloProducao::ValidarPecas() {
    const double pecas = textoParaNumero(FPecas);
    if (pecas < peca_minima)
        vERRO = TabelaErros::texto(CodigoErro::ERROR_0011);
    else if (pecas > peca_maxima)
        vERRO = TabelaErros::texto(CodigoErro::ERROR_0012);
}

void CicloProducao::ValidarPeso() {
    Peso_Gravar = Peso_Gravar - p_tara;
    const bool pesoPadrao = Q_DetalhesProduto->field(u"permite_peso_padrao"_s).asInteger() == 1 &&
                            Q_DetalhesProduto->field(u"tipo_peso_padrao"_s).asString() == u"V"_s;
    if (pesoPadrao) {
        // Stored and labelled at the standard weight; the real net weight is kept beside it.
        const double padrao = Q_DetalhesProduto->field(u"peso_liquido"_s).asFloat();
        vPesoPadraoReal = Peso_Gravar;
        pesopadraoMinimo =
            padrao - Q_DetalhesProduto->field(u"variacao_peso_padrao_minimo"_s).asFloat();
        pesopadraoMaximo =
            padrao + Q_DetalhesProduto->field(u"variacao_peso_padrao_maximo"_s).asFloat();
        if (menor(Peso_Gravar, pesopadraoMinimo) || maior(Peso_Gravar, pesopadraoMaximo))
            vERRO = TabelaErros::texto(CodigoErro::ERROR_0015);
        else
            Peso_Gravar = padrao;
        return;
    }
    if (menor(Peso_Gravar, peso_minimo))
        vERRO = TabelaErros::texto(CodigoErro::ERROR_0008);
    else if (maior(Peso_Gravar, peso_maximo))
        vERRO = TabelaErros::texto(CodigoErro::ERROR_0009);
}

void CicloProducao::ValidarPecasMateriaPrima() {
    const QString codigo = TextFormat::trim(FCodigoProduto);
    if (codigo.isEmpty() || !utilizaControlePC)
        return;
    Q_ValidarEtiqueta->close();
    Q_ValidarEtiqueta->setParam(u"CODIGO_PRODUTO"_s, codigo);
    Q_ValidarEtiqueta->setParam(u"ID_ITEM_TABELA_PCP"_s,
                                Q_DetalhesProduto->field(u"id_item_tabela_pcp"_s).value());
    Q_ValidarEtiqueta->open();
    if (textoParaNumero(FPecas) > Q_ValidarEtiqueta->field(u"QUANTIDADE_PC_RESTANTE"_s).asFloat())
        vERRO = TabelaErros::texto(CodigoErro::ERROR_0017);
}

// Closes the order item once its planned quantity is produced: boxes when its unit is "U",
// else kilograms.
void CicloProducao::VerificaQuantidadeProduzida() {
    const bool unidades = Q_DetalhesProduto->field(u"tipo_unidade_medida"_s).asString() == u"U"_s;
    const db::Field item = Q_DetalhesProduto->field(u"id_item_tabela_pcp"_s);
    db::Query& quantidade = prepararAux(unidades ? ProductionStatements::QuantidadeProduzidaUnidades
                                                 : ProductionStatements::QuantidadeProduzidaPeso);
    quantidade.setParam(u"id_item_tabela_pcp"_s, item.value());
    quantidade.setParam(u"codigo_produto"_s, FCodigoProduto);
    quantidade.open();
    const double produzir = quantidade.field(u"quantidade_produzir"_s).asFloat();
    const double produzida = quantidade.field(u"quantidade_produzida"_s).asFloat();
    if (maior(produzir, produzida))
        return;
    db::Query& conclui = prepararAux(ProductionStatements::ConcluiItem);
    conclui.setParam(u"id_item_tabela_pcp"_s, item.value());
    conclui.setParam(u"sequencial_produto"_s,
                     Q_DetalhesProduto->field(u"sequencial_produto"_s).value());
    conclui.execSql();
}

// ---- box numbering and separation lots ----------------------------------------------------

QString CicloProducao::GerarNumeroCaixa() {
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

// ---- writing the box ------------------------------------------------------------------------

void CicloProducao::GravarLoteEntrada() {
    db::Query& id = prepararAux(ProductionStatements::ProximoIdLoteEntrada);
    id.open();
    vIdLoteEntrada = id.field(u"id_lote_entrada"_s).asFloat();
    v_especieMovimento = U_KORVO::BuscaValor(u"KORVO_MAT.TIPO_MOVIMENTACAO"_s, u"CODIGO_ESPECIE"_s,
                                             u"CODIGO_TIPO_MOVIMENTACAO"_s,
                                             estacao_.Q_Parametros().field(u"producao"_s).value())
                             .toText();

    estacao_.Monitoragem(u"Gerando Numero Caixa"_s);
    const QString numero = GerarNumeroCaixa();
    estacao_.Monitoragem(u"Gerado Numero Caixa:"_s + numero);

    inserirLoteEntrada(numero);
    VerificaQuantidadeProduzida();
    inserirRegistroProducao(vLinhaProducao, textoParaNumero(FNumeroCaixa), vIdLoteEntrada,
                            Variant::dateTime(dataObrigatoria(data_producao)),
                            u"Gerado Lote Entrada"_s, numero_op);
    GerarEtiqueta(1, numero);
}

void CicloProducao::inserirLoteEntrada(const QString& numero) {
    db::Query& q = *Q_InsereLoteEntrada;
    q.setParam(u"id_lote_entrada"_s, vIdLoteEntrada);
    q.setParam(u"numero_caixa"_s, numero);
    q.setParam(u"data_producao"_s, Variant::dateTime(dataObrigatoria(data_producao)));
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
    const int tamanho =
        database().connection().columnLength(u"korvo_pcp.producao_automatica"_s, coluna);
    const QString visivel = TextFormat::visible(texto);
    return tamanho > 0 ? visivel.left(tamanho) : visivel;
}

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
    q.setParam(u"string_plc"_s, textoDoRegistro(FRetorno, u"string_plc"_s));
    q.setParam(u"mensagem_erro"_s, textoDoRegistro(mensagem, u"mensagem_erro"_s));
    q.setParam(u"id_tabela_pcp"_s, idTabelaPcp);
    q.execSql();
    return id;
}

double CicloProducao::RegistrarErroProducao(Registro registro) {
    const bool caixa = registro == Registro::Caixa;
    const Variant linha =
        caixa && vLinhaProducao == 0
            ? Variant(estacao_.Q_Empresa().field(u"id_linha_producao"_s).asString())
            : Variant(vLinhaProducao);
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

// The stored box whose label job could not run gets its own error row.
double CicloProducao::registrarFalhaEtiqueta() {
    vERRO = TabelaErros::texto(CodigoErro::ERROR_9992);
    const Variant loteEntrada =
        vIdLoteEntrada > 0 ? Variant(TextFormat::formatGeneral(vIdLoteEntrada)) : Variant::null();
    return inserirRegistroProducao(vLinhaProducao, preEtiquetaComoTexto(FNumeroCaixa), loteEntrada,
                                   dataComoTexto(data_producao), vERRO, numero_op);
}

double CicloProducao::BuscarLayoutImpressao() {
    Q_Layout_Ordem->close();
    Q_Layout->close();
    const bool detalhes = Q_DetalhesProduto->isOpen();
    const Variant codigoProduto =
        detalhes ? Q_DetalhesProduto->field(u"codigo_produto"_s).value() : Variant::null();
    if (Operacao != u"RE"_s) {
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

    Q_Layout->setParam(u"codigo_produto"_s, codigoProduto.isNullOrUnassigned()
                                                ? Variant(FCodigoProduto)
                                                : codigoProduto);
    Q_Layout->open();
    if (Q_Layout->field(u"Ativo"_s).asInteger() == 0)
        return 0;
    return Q_Layout->field(u"ID_LAYOUT_EXP"_s).asFloat();
}

void CicloProducao::GerarEtiqueta(int quantidade, const QString& numero) {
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
    } catch (const std::exception& e) {
        qCWarning(lcProduction) << "label job failed:" << e.what();
        registrarFalhaEtiqueta();
    }
}

void CicloProducao::preencherEtiqueta(labels::TEtiqueta& etq, int quantidade,
                                      const QString& numero) {
    const db::Query& detalhes = *Q_DetalhesProduto;
    const db::Query& parametros = estacao_.Q_Parametros();
    const db::Query& processo = estacao_.Q_Processo();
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
    bool loteNumerico = false;
    const double lote = TextFormat::parseNumber(numero_lote, &loteNumerico);
    etq.numeroLote = loteNumerico ? lote : 0;
    etq.pesoLiquido = Peso_Gravar;
    etq.pesoPadraoReal = vPesoPadraoReal;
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
    etq.dataCongelamento = comDadosDaOrdem && congelamento > 0
                               ? Variant::dateTime(p_data + congelamento)
                               : Variant::null();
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
    etq.utilizaProcessoProducao = processo.field(u"POSSUI_PROCESSO_IRMAO"_s).asFloat() > 1;
}

labels::ConclusaoEtiqueta CicloProducao::CriarEtq(const labels::TEtiqueta& etq) {
    return labels::TGeraEtiquetaTesteira::CriarEtq(etq, false, ambienteEtiqueta);
}

} // namespace korvo::production
