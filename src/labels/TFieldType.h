#pragma once

#include <cstdint>

namespace korvo::labels {

// The data type a statement parameter receives; the label job uses ftString, ftInteger, ftFloat
// and ftDateTime. One byte, in the platform's order.
enum class TFieldType : std::uint8_t {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime
};

} // namespace korvo::labels
