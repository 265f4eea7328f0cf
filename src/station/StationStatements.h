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
};

} // namespace korvo::station
