#pragma once

#include "platform/db/SqlStatement.h"

namespace korvo::dialogs {

// Fixed statements of the error dialog and the accounting inconsistency report.
struct DialogsStatements {
    static const db::SqlStatement MensagemErro;
    static const db::SqlStatement GravaInconsistencia;
    static const db::SqlStatement ZeraInconsistencia;
    static const db::SqlStatement Inconsistencia;
};

} // namespace korvo::dialogs
