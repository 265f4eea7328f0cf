#pragma once

#include "opcua/Variant.h"

#include <cstdint>

namespace wtclient::opcua {

// A value with its status and time stamps (100-ns ticks since 1601-01-01 UTC; 0 = absent).
struct DataValue {
    Variant value;
    bool hasValue = false;
    std::uint32_t status = 0;
    std::int64_t sourceTimestamp = 0;
    std::int64_t serverTimestamp = 0;
};

} // namespace wtclient::opcua
