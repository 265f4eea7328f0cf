#pragma once

#include "BoxKind.h"

#include <QString>

namespace korvo::sim {

// A pre-label as the equipment reads it: its ids and its product's code and gross weight.
struct PreLabel {
    qint64 id = 0;
    QString idAlfa;
    qint64 productCode = 0;
    qint64 grossGrams = 0;
};

// One box of a run: what it is and what the equipment reports for it.
struct SimBox {
    int number = 0; // 1-based position in the run
    BoxKind kind = BoxKind::Valid;
    PreLabel preLabel;
    qint64 weightGrams = 0;
    int pieces = 4;
    // Sets apart a fault text that would otherwise repeat the box before it.
    int variant = 0;
};

} // namespace korvo::sim
