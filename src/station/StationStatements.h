#pragma once

#include "platform/db/SqlStatement.h"

namespace korvo::station {

// Fixed statements of the station window's own queries.
struct StationStatements {
    static const db::SqlStatement Empresa;
    static const db::SqlStatement ValidaTodasLinhasAplipack;
    static const db::SqlStatement ValidaTodasLinhasTorfresma;
    static const db::SqlStatement ParametrosProducao;
    static const db::SqlStatement Processo;
    static const db::SqlStatement ParametrosPLC;
    static const db::SqlStatement MainTable;

    // The reading cycle's own statements.
    static const db::SqlStatement PreEtiquetaUtilizada;
    static const db::SqlStatement PreEtiquetaLinha;
    static const db::SqlStatement SifEmpresa;
    static const db::SqlStatement PreEtiquetaAlfanumerica;
    static const db::SqlStatement PreEtiquetaLeitor;
    static const db::SqlStatement Balanca;
    static const db::SqlStatement ListaBalanca;
};

} // namespace korvo::station
