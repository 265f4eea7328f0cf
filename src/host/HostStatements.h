#pragma once

#include "platform/db/SqlStatement.h"

namespace korvo::host {

// Fixed statements of the data module and the shared helpers.
struct HostStatements {
    static const db::SqlStatement SetNlsParameters;
    static const db::SqlStatement SetEmpresa;
    static const db::SqlStatement RetornaNomeEmpresa;
    static const db::SqlStatement RetornaLogotipoEmpresa;
    static const db::SqlStatement RetornaUsuario;
    static const db::SqlStatement RetornaEmpresa;
    static const db::SqlStatement DataHoraServidor;
    static const db::SqlStatement LimpaClausulaIn;
    static const db::SqlStatement InsereClausulaInNumero;
    static const db::SqlStatement InsereClausulaInData;
    static const db::SqlStatement InsereClausulaInCaracter;
    static const db::SqlStatement SetarDataUtilizacaoLayout;
    static const db::SqlStatement LeParametrosBde;
    static const db::SqlStatement ApagaParametrosBde;
};

} // namespace korvo::host
