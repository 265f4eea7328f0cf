#pragma once

// src/production: production recording, without widgets. The reading cycle's per-box state and
// its steps (CicloProducao, this header; the steps are defined by step in CicloProducaoOrdem,
// CicloProducaoValidacao, CicloProducaoLote and CicloProducaoGravacao), the station interface
// the steps call (EstacaoProducao), the table of error codes, the sample positions of
// separation lots and the cycle's statements. It includes platform/, host/ and labels/ (and may
// include weighing/), never dialogs/, station/ or plugin/.

#include "labels/ConclusaoEtiqueta.h"
#include "labels/ExecutorEtiquetas.h"
#include "labels/TGeraEtiquetaTesteira.h"
#include "platform/Variant.h"
#include "production/PosicoesAmostra.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace korvo::db {
class Database;
class Query;
class Transaction;
} // namespace korvo::db

namespace korvo::production {

class EstacaoProducao;

// The production half of the reading cycle: the cycle's per-box state and the production steps
// that order, validate, number, lot, store and label a box. The station's TThreadLeitura derives
// from it and adds the thread body, the decoding of the station string and the equipment links;
// the steps run the same without it (and without a window) through the station interface.
//
// Every step runs on the cycle's thread. A refusal is a value: a step sets vERRO to a text of the
// error table and the cycle skips the later steps of the box; exceptions are unexpected failures
// (database errors, conversion errors) that end the cycle through its general error path.
//
// A box's writes are one transaction: its separation lot and pre-label, its stock entry, its
// order item, its box number and its record commit together or not at all, before its label job
// starts; an exception inside the box rolls all of them back. A refused box's record is a
// transaction of its own (or goes with the lot's writes when the lot step refused the box).
class CicloProducao {
public:
    // How a refused box's log row is written.
    enum class Registro {
        Caixa,     // a refused box: the chosen line when no line was found, the order when known
        FalhaCiclo // the cycle's general error path: the box's line as it is, no order
    };

    explicit CicloProducao(EstacaoProducao& estacao);
    virtual ~CicloProducao();

    CicloProducao(const CicloProducao&) = delete;
    CicloProducao& operator=(const CicloProducao&) = delete;

    // ---- the cycle's own query set -------------------------------------------------------
    // Creates the cycle's queries on the database "Data_Base"; called once when the cycle is
    // created. A station adds its own (scales) by overriding and calling this one.
    virtual void CriarConsultas();
    // Closes and releases every query; a released one is skipped. Called once when the cycle ends.
    virtual void LiberarConsultas();

    // ---- per box --------------------------------------------------------------------------
    // Clears the per-box state (and the mailbox's serial texts) before the next box.
    void LimparLeitura();

    // The production steps of a decoded box in the cycle's order, each skipped once vERRO is
    // set, then, when none refused it, the box is stored and labelled. True when it was stored
    // (a failed label job still leaves ERROR_9992 in vERRO: the box then is refused as well).
    // A box that the separation-lot step refused has its record written with the lot's writes;
    // RegistrarErroProducao then only returns that record's id.
    bool ProcessarCaixa();

    // Order and product context. Needs the box's fields from the decoding (Operacao, v_origem,
    // Origem, vLinhaProducao, vEmpresa, codigo_almoxarifado) and Q_LinhaProducao open on the
    // box's line.
    void BuscarDetalhesProduto(const QString& codigo);
    void BuscarOrdemProducao(const QString& codigo);
    void BuscarOrdemPrioridade();
    void DefinirDataProducao();

    // Weight, tare and quantity validation.
    void CalcularTara();
    void ValidarPecas();
    void ValidarPeso();
    void ValidarPecasMateriaPrima();
    void VerificaQuantidadeProduzida();

    // Box numbering and separation lots.
    QString GerarNumeroCaixa();
    void ProcessarLoteSeparacao();
    bool CaixaSorteada(int sequencia) const;

    // Writing the box: its records in the box's transaction (joining the one the lot step
    // began), committed, then its label.
    void GravarLoteEntrada();
    // Writes the refused box's log row in a transaction of its own; returns its id (handed to
    // the error label).
    double RegistrarErroProducao(Registro registro = Registro::Caixa);
    void GerarEtiqueta(int quantidade, const QString& numero);
    double BuscarLayoutImpressao();

    // ---- link (set at creation and per box) -------------------------------------------------
    QString vEsteira;
    int vImprimiEtiquetaErro = 0;
    int vLimite = 0; // the line's timeout_pesagem, ms

    // ---- current box ----------------------------------------------------------------------
    QString FRetorno;
    QString vERRO;
    QString FCodigoProduto;
    QString FNumeroCaixa;
    QString FTemperatura;
    QString FTipoLinha;
    QString FPecas;
    QString FPeso;
    QString FPesoUN;
    QString FSequencialProduto;
    double Peso_Gravar = 0;
    int vLinhaProducao = 0;
    double vEmpresa = 0;
    QString numero_op;
    QString Operacao;
    QString v_origem;
    QString Origem;
    double codigo_almoxarifado = 0;
    bool producao = false;
    bool reprocessa = false;
    bool reimpressao = false;
    Variant data_producao = Variant::null();
    Variant data_Validade = Variant::null();
    Variant data_abate = Variant::null();
    double vIdLoteEntrada = 0;
    double vPesoPadraoReal = 0;
    double vIdProcesso = 0;
    bool layout_padrao = true;
    Variant utiliza_rendimento; // kept between boxes

    // ---- order and product context ----------------------------------------------------------
    double idioma_padrao = 0;
    double parametro_lote = 0;
    QString numero_lote;
    QString operacao_lote;
    double peso_minimo = 0;
    double peso_maximo = 0;
    double peca_minima = 0;
    double peca_maxima = 0;
    double tipo_movimento = 0;
    double p_data = 0;
    Variant data_impressa = Variant::null();
    QString sexo;
    double generica = 0;
    bool utilizaControlePC = false;

    // ---- tare and standard weight -----------------------------------------------------------
    double vUtilizaEmbalagemPlastica = 0;
    double peso_embalagem_externa = 0;
    double tara_embalagem = 0;
    double peso_embalagem_agregado = 0;
    double taraAgregada = 0;
    double p_pesoCarretilha = 0;
    double p_pesoGancheira = 0;
    double p_tara = 0;
    double pesopadraoMinimo = 0;
    double pesopadraoMaximo = 0;

    // ---- box number, movement kind ----------------------------------------------------------
    QString v_especieMovimento;
    QString codigo_fabrica; // the box's line's factory code, read with the box number

    // ---- separation lots ----------------------------------------------------------------------
    // The random sample positions of the lot the cycle opened last; seeded once per cycle.
    PosicoesAmostra posicoesAmostra;
    // Whether the last box that joined a lot left no room for another average box.
    bool ultimaCaixaLote = false;

    // Called on the cycle's thread as soon as a box's transaction has committed (an accepted box
    // before its label job starts, a box refused by the lot step with its record); may be empty.
    std::function<void()> aoConfirmarCaixa;

    // ---- labels -------------------------------------------------------------------------------
    // The thread the cycle's label jobs run on, kept from one box to the next.
    labels::ExecutorEtiquetas executorEtiquetas;
    // What every label job of the cycle receives: the operator notifier (the window's; log lines
    // when headless), the pause after a printed label and the executor.
    labels::TGeraEtiquetaTesteira::Ambiente ambienteEtiqueta{.executor = &executorEtiquetas};
    // The completion of the label job started last.
    std::optional<labels::ConclusaoEtiqueta> v_gera_etiqueta;

    // ---- duplicate guard, tag names, scale state (used by the links) ------------------------
    QString FStringAnterior;
    QString TagServer;
    QString TagIdent;
    QString TagRead;
    QString TagWrite;
    int QtdeTagLeitura = 31;
    bool parametrizado = false;
    std::atomic<bool> pesagemAtiva{false};
    bool vHabilitado_UE = false;

    // ---- the cycle's own queries ------------------------------------------------------------
    std::unique_ptr<db::Query> Q_DetalhesProduto;
    std::unique_ptr<db::Query> Q_OrdemProducao;
    std::unique_ptr<db::Query> Q_Prioridade_OP;
    std::unique_ptr<db::Query> Q_OrdemProducaoDefault;
    std::unique_ptr<db::Query> Q_InsereLoteEntrada;
    std::unique_ptr<db::Query> Q_Tara;
    std::unique_ptr<db::Query> Q_Aux;
    std::unique_ptr<db::Query> Q_InsereProducao_Automatica;
    std::unique_ptr<db::Query> Q_Layout_Ordem;
    std::unique_ptr<db::Query> Q_Layout;
    std::unique_ptr<db::Query> Q_LinhaProducao;
    std::unique_ptr<db::Query> Q_ValidarEtiqueta;
    std::unique_ptr<db::Query> Q_DestinoOP;
    std::unique_ptr<db::Query> Q_LoteSeparacao;
    std::unique_ptr<db::Query> Q_PreEtiquetaQtdAmostra;
    std::unique_ptr<db::Query> Q_InsereLoteSeparacao;
    std::unique_ptr<db::Query> Q_PreEtiqueta;
    std::unique_ptr<db::Query> Q_AlteraPreEtiqueta;
    std::unique_ptr<db::Query> Q_BuscaOPAtiva;

protected:
    EstacaoProducao& estacao() { return estacao_; }
    db::Database& database();

    // Starts the label job of a record. Throws when the job cannot be created; a print problem
    // is the job's own business.
    virtual labels::ConclusaoEtiqueta CriarEtq(const labels::TEtiqueta& etq);

private:
    struct Lote;

    db::Query& prepararAux(const QString& sql);
    // Context steps.
    double dataTrabalho(double servidor);
    void carregarListaOrdens(db::Query& ordens);
    void definirLoteDoItem();
    void definirLimitesPeso();
    void definirValidade(const QString& codigo);
    void definirControlePecas();
    // Lot steps.
    void lerDestino(Lote& lote);
    void lerLoteAtual(Lote& lote);
    void abrirPreEtiquetas(double produto, double preEtiqueta, double ordem);
    bool controlarPesoOrdem(const Lote& lote);
    void abrirLote(Lote& lote);
    void sortearAmostras(const Lote& lote);
    void entrarNoLote(Lote& lote);
    void lerAmostraGuardada(Lote& lote);
    void escolherAmostra(Lote& lote);
    void alterarPreEtiqueta(const Lote& lote);
    // The box's transaction.
    void iniciarTransacaoCaixa();
    void confirmarTransacaoCaixa();
    void desfazerTransacaoCaixa();
    // Writing steps.
    QString gravarCaixa();
    double gravarRecusa(Registro registro);
    void inserirLoteEntrada(const QString& numero);
    double proximoIdProducaoAutomatica();
    QString textoDoRegistro(const QString& texto, const QString& coluna);
    double inserirRegistroProducao(const Variant& idLinha, const Variant& idPreEtiqueta,
                                   const Variant& idLoteEntrada, const Variant& dataProducao,
                                   const QString& mensagem, const Variant& idTabelaPcp);
    double registrarFalhaEtiqueta();
    void preencherEtiqueta(labels::TEtiqueta& etq, int quantidade, const QString& numero);

    EstacaoProducao& estacao_;
    // Open from the box's first write to its commit.
    std::unique_ptr<db::Transaction> transacaoCaixa_;
    // The record of a box refused by the lot step, written with the lot's writes (0: none).
    double registroRecusa_ = 0;
    // The order and item the product details were read for (parameters of Q_DetalhesProduto).
    double ordemProducao_ = 0;
    double itemTabelaPcp_ = 0;
};

} // namespace korvo::production
