#pragma once

#include "platform/Variant.h"

namespace korvo::labels {

// One slaughter lot's share of a box.
class TLoteAbate {
public:
    Variant idLoteAbate;
    Variant quantidadePeca;
};

} // namespace korvo::labels
