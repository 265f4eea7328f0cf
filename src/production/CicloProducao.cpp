// The cycle's creation, its own query set and the per-box sequence of steps. The steps live
// in one file per step: CicloProducaoOrdem.cpp (order and product context),
// CicloProducaoValidacao.cpp (tare, pieces, weight, produced quantity), CicloProducaoLote.cpp
// (box number, separation lots) and CicloProducaoGravacao.cpp (stock entry, record, label).

#include "production/CicloProducao.h"

#include "host/TDataModule_Library.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "production/EstacaoProducao.h"
#include "production/ProductionStatements.h"

namespace korvo::production {

using namespace Qt::Literals::StringLiterals;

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
    registroRecusa_ = 0;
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
    if (!vERRO.isEmpty())
        return false;
    // The lot step writes the lot and the pre-label even for a box it then refuses: those
    // writes and the box's records commit together. The lot step also reads in it, so that
    // what it read (the lot's weight, its last sequence) is still so when it writes.
    iniciarTransacaoCaixa();
    try {
        ProcessarLoteSeparacao();
        if (!vERRO.isEmpty())
            registroRecusa_ = gravarRecusa(Registro::Caixa);
    } catch (...) {
        desfazerTransacaoCaixa();
        throw;
    }
    if (!vERRO.isEmpty()) {
        confirmarTransacaoCaixa();
        return false;
    }
    GravarLoteEntrada();
    return true;
}

// ---- the box's transaction ----------------------------------------------------------------

void CicloProducao::iniciarTransacaoCaixa() {
    if (!transacaoCaixa_)
        transacaoCaixa_ = std::make_unique<db::Transaction>(database().connection());
}

void CicloProducao::confirmarTransacaoCaixa() {
    try {
        transacaoCaixa_->commit();
    } catch (...) {
        transacaoCaixa_.reset();
        vIdLoteEntrada = 0;
        registroRecusa_ = 0;
        throw;
    }
    transacaoCaixa_.reset();
    if (aoConfirmarCaixa)
        aoConfirmarCaixa();
}

// The stock entry drawn for the box does not exist once the box is undone: the cycle's error
// record must not name it (its pre-label would read as used, and the box could never be
// entered again).
void CicloProducao::desfazerTransacaoCaixa() {
    if (!transacaoCaixa_)
        return;
    transacaoCaixa_->rollback();
    transacaoCaixa_.reset();
    vIdLoteEntrada = 0;
    registroRecusa_ = 0;
}

} // namespace korvo::production
