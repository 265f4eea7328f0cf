#pragma once

#include "WTClient.h"
#include "opcua/DataValue.h"
#include "opcua/Variant.h"

#include <cstdint>
#include <string>

namespace wtclient {

// Between OPC UA values and the library's WTVariant, and between time stamps and dates, by the
// rules the public header states.
class ValueConversion {
public:
    // Fills out from a value read. WT_OK, or WT_E_TYPE for arrays and structures (out is then
    // empty).
    static std::int32_t toWt(const opcua::Variant& value, WTVariant* out);
    // The value to write to a variable whose built-in type is target. WT_OK, WT_E_TYPE when
    // the value does not convert, WT_E_ARGUMENT when its text is not terminated.
    static std::int32_t fromWt(const WTVariant& value, std::uint8_t target, opcua::Variant* out);

    // The value of one array element read through an index range, which the server sends as an
    // array of that one element. A good value that is not such an array becomes bad
    // (BadIndexRangeNoData): the element is not there.
    static void takeElement(opcua::DataValue* value);

    // Quality in the classic OPC scale from an OPC UA status code.
    static std::int32_t quality(std::uint32_t status);

    // Days since 30/12/1899 in local time (negative dates count the time forward from the
    // day, as the platform's dates do). false when the time stamp lies outside any calendar.
    static bool fileTimeToDate(std::int64_t fileTime, double* date);
    static bool dateToFileTime(double date, std::int64_t* fileTime);
    // "2024-01-02T03:04:05.000Z".
    static std::string isoUtc(std::int64_t fileTime);

private:
    static void setText(WTVariant* out, const std::string& bytes);
};

} // namespace wtclient
