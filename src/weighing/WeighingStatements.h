#pragma once

#include "platform/db/SqlStatement.h"

namespace korvo::weighing {

// Fixed statements of the scale and reader routines.
struct WeighingStatements {
    // The peripheral parameters of one scale item of a station, or of its default item.
    static const db::SqlStatement ParametrizacaoPerifericoItem;
    static const db::SqlStatement ParametrizacaoPerifericoPadrao;
    static const db::SqlStatement SetarPortaSerialBalanca;
};

} // namespace korvo::weighing
