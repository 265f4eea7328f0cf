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
    // A grid row's box and line, for its label made again (reprint, preview).
    static const db::SqlStatement RegistroEtiqueta;
    // The minimum weight of the order item of each accepted box of the day (shift figures).
    static const db::SqlStatement LimitesPesoDia;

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
