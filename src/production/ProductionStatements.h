#pragma once

#include "platform/db/SqlStatement.h"

namespace korvo::production {

// Fixed statements of the production steps of the reading cycle: the cycle's own query set
// and the scratch statements it runs through Q_Aux.
struct ProductionStatements {
    // The window's company parameters, reopened by the cycle for the box's company.
    static const db::SqlStatement Parametros;
    // The cycle's own query set.
    static const db::SqlStatement LinhaProducao;
    static const db::SqlStatement DetalhesProduto;
    static const db::SqlStatement OrdemProducaoDefault;
    static const db::SqlStatement PrioridadeOp;
    static const db::SqlStatement OrdemProducao;
    static const db::SqlStatement Tara;
    static const db::SqlStatement ValidarEtiqueta;
    static const db::SqlStatement DestinoOp;
    static const db::SqlStatement LoteSeparacao;
    static const db::SqlStatement PreEtiquetaQtdAmostra;
    static const db::SqlStatement PreEtiquetaLote;
    static const db::SqlStatement BuscaOpAtiva;
    static const db::SqlStatement InsereLoteSeparacao;
    static const db::SqlStatement AlteraPreEtiqueta;
    static const db::SqlStatement InsereLoteEntrada;
    static const db::SqlStatement InsereProducaoAutomatica;
    static const db::SqlStatement LayoutOrdem;
    static const db::SqlStatement LayoutMaterial;
    // Run through Q_Aux.
    static const db::SqlStatement SituacaoItem;
    static const db::SqlStatement ControlePecaOrdemVenda;
    static const db::SqlStatement ControlePecaDestinoPadrao;
    static const db::SqlStatement FechaLoteSeparacao;
    static const db::SqlStatement AtualizaLoteSeparacao;
    static const db::SqlStatement ProximoIdLoteEntrada;
    static const db::SqlStatement ProximoIdProducaoAutomatica;
    static const db::SqlStatement QuantidadeProduzidaUnidades;
    static const db::SqlStatement QuantidadeProduzidaPeso;
    static const db::SqlStatement ConcluiItem;
};

} // namespace korvo::production
