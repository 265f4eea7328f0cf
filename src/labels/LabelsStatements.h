#pragma once

#include "platform/db/SqlStatement.h"

namespace korvo::labels {

// Fixed statements of the label subsystem.
struct LabelsStatements {
    static const db::SqlStatement ResolucaoImpressoraZebra;
    static const db::SqlStatement LayoutEtiquetaZpl;
    static const db::SqlStatement CodigoFabricaLinha;
    static const db::SqlStatement ParametroNumeroEtiqueta;
    static const db::SqlStatement LayoutExp;
    static const db::SqlStatement CamposLayout;
};

} // namespace korvo::labels
