/*
 * Converts values between the station's WTVariant and the OPC UA Variant, and times between 100-ns
 * ticks, day-count dates and ISO text. toWt() fills both a typed field and a text form for the
 * types it supports. fromWt() goes the other way, led by the type the server expects: for numeric
 * targets it first reads the input as a Number and then checks the range, so a value that does not
 * fit is refused and not wrapped. Text on the station's side is Windows-1252, while OPC UA text is
 * UTF-8. The functions keep no state between calls.
 */
#include "ValueConversion.h"

#include "Cp1252.h"
#include "opcua/StatusCodes.h"

#include <QDateTime>
#include <QTimeZone>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>

namespace wtclient {

namespace {

using opcua::Variant;

constexpr std::int64_t kUnixEpochTicks = 116444736000000000LL; // 1970-01-01 in 100-ns ticks
constexpr std::int64_t kTicksPerMs = 10000;
constexpr double kMsPerDay = 86400000.0;
// Day 0 of the date scale; 1970-01-01 is day 25569.
const QDate kDateEpoch(1899, 12, 30);

// Writes the shortest digits that read back as the same value, with "." whatever the locale. A
// Float must be formatted as a float: 0.1f gives "0.1", but widened to double it would give
// "0.10000000149011612".
std::string realText(double v, bool single) {
    char buffer[64];
    const auto [end, ec] =
        single ? std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(v))
               : std::to_chars(buffer, buffer + sizeof buffer, v);
    return ec == std::errc() ? std::string(buffer, end) : std::string();
}

std::string hexText(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char c : bytes) {
        // Without the unsigned cast a byte from 0x80 up could be negative and index before the
        // table. The bytes 0x0A 0xFF give "0AFF".
        const auto b = static_cast<unsigned char>(c);
        out += digits[b >> 4];
        out += digits[b & 0x0F];
    }
    return out;
}

std::string_view trimmed(std::string_view s) {
    // The cast matters here: with a signed char, letters from 0x80 up, such as 0xE9, would compare
    // below the blank and be cut off.
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') {
        s.remove_prefix(1);
    }
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') {
        s.remove_suffix(1);
    }
    return s;
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

template <typename T> std::optional<T> parseWhole(std::string_view s) {
    T v{};
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole string must be used up, so "12a" and "" fail, as does a number too large for T.
    // numberOf() relies on that last case to move on to a wider type.
    if (ec != std::errc() || end != s.data() + s.size()) {
        return std::nullopt;
    }
    return v;
}

// A decimal number with "." or "," as decimal point.
std::optional<double> parseReal(std::string_view s) {
    // "1,5" reads as 1.5. There is no thousands separator: "1.234,5" turns into "1.234.5" and is
    // refused, while "1,234" means 1.234.
    std::string text(s);
    for (char& c : text) {
        if (c == ',') {
            c = '.';
        }
    }
    // std::from_chars does not accept a leading plus sign.
    if (!text.empty() && text.front() == '+') {
        text.erase(0, 1);
    }
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return v;
}

// The value given, as a number where it is one: signed, unsigned or real.
struct Number {
    // Tells which one of the three fields below holds the value; the other two stay 0.
    enum class Kind { Signed, Unsigned, Real } kind = Kind::Signed;
    std::int64_t s = 0;
    std::uint64_t u = 0;
    double r = 0;
};

std::optional<Number> numberOf(const WTVariant& in, std::string_view text) {
    Number n;
    switch (in.type) {
    case WT_VT_BOOLEAN:
        n.s = in.integer != 0 ? 1 : 0;
        return n;
    case WT_VT_INTEGER:
        n.s = in.integer;
        return n;
    case WT_VT_UNSIGNED:
        n.kind = Number::Kind::Unsigned;
        // The unsigned value travels bit for bit in the signed field, so the cast restores it.
        n.u = static_cast<std::uint64_t>(in.integer);
        return n;
    case WT_VT_REAL:
        n.kind = Number::Kind::Real;
        n.r = in.real;
        return n;
    case WT_VT_TEXT: {
        const std::string_view t = trimmed(text);
        const std::string_view digits = !t.empty() && t.front() == '+' ? t.substr(1) : t;
        // Tries the exact types first, because a double cannot hold every 64-bit integer.
        // "18446744073709551615" overflows the signed type and is kept as unsigned; "1e3" ends up
        // as a real.
        if (const auto s = parseWhole<std::int64_t>(digits)) {
            n.s = *s;
            return n;
        }
        if (const auto u = parseWhole<std::uint64_t>(digits)) {
            n.kind = Number::Kind::Unsigned;
            n.u = *u;
            return n;
        }
        if (const auto r = parseReal(t)) {
            n.kind = Number::Kind::Real;
            n.r = *r;
            return n;
        }
        return std::nullopt;
    }
    // Dates land here as well, so a date is never taken for a number.
    default:
        return std::nullopt;
    }
}

// Within [low, high] as a whole number, or nothing.
std::optional<std::int64_t> wholeInRange(const Number& n, std::int64_t low, std::int64_t high) {
    switch (n.kind) {
    case Number::Kind::Signed:
        if (n.s >= low && n.s <= high) {
            return n.s;
        }
        return std::nullopt;
    case Number::Kind::Unsigned:
        // low needs no check, because the ranges passed in all start at 0 or below.
        if (n.u <= static_cast<std::uint64_t>(high)) {
            return static_cast<std::int64_t>(n.u);
        }
        return std::nullopt;
    case Number::Kind::Real:
        // Accepts 3.0 but refuses 3.5, infinities and NaN. The largest Int64 becomes 2^63 as a
        // double, so the strict last test is what keeps 2^63 itself out of a cast that would
        // overflow.
        if (std::isfinite(n.r) && n.r == std::trunc(n.r) && n.r >= static_cast<double>(low) &&
            n.r <= static_cast<double>(high) && n.r < 9223372036854775807.0) {
            return static_cast<std::int64_t>(n.r);
        }
        return std::nullopt;
    }
    return std::nullopt;
}

// Whole numbers beyond 2^53 may be rounded here, which is why the integer targets use
// wholeInRange() instead.
double realOf(const Number& n) {
    switch (n.kind) {
    case Number::Kind::Signed:
        return static_cast<double>(n.s);
    case Number::Kind::Unsigned:
        return static_cast<double>(n.u);
    case Number::Kind::Real:
        return n.r;
    }
    return 0;
}

std::int64_t msOf(std::int64_t fileTime) {
    // Floor division, so that instants before 1970 keep their place.
    const std::int64_t t = fileTime - kUnixEpochTicks;
    // One tick before 1970 gives -((1 + 9999) / 10000) = -1 ms, where plain division would give 0.
    return t >= 0 ? t / kTicksPerMs : -((-t + kTicksPerMs - 1) / kTicksPerMs);
}

} // namespace

// Needs room for WT_MAX_TEXT bytes plus the closing zero. Longer text is cut and flagged in
// truncated, and the call has no other way to report it.
void ValueConversion::setText(WTVariant* out, const std::string& bytes) {
    const std::size_t n = bytes.size() > WT_MAX_TEXT ? WT_MAX_TEXT : bytes.size();
    std::memcpy(out->text, bytes.data(), n);
    out->text[n] = '\0';
    out->truncated = bytes.size() > WT_MAX_TEXT ? 1 : 0;
}

// Unwraps the array of one that stands for a single array element. A bad status is left alone,
// since there is no value to unwrap; any other shape becomes a bad status with a null value.
void ValueConversion::takeElement(opcua::DataValue* value) {
    if (opcua::StatusCodes::isBad(value->status)) {
        return;
    }
    if (!value->value.isArray() || value->value.elements().size() != 1) {
        value->status = opcua::StatusCodes::BadIndexRangeNoData;
        value->value = Variant();
        return;
    }
    // A copy is needed, because the element lives inside the array that the next line replaces.
    const Variant element = value->value.elements().front();
    value->value = element;
}

std::int32_t ValueConversion::quality(std::uint32_t status) {
    if (opcua::StatusCodes::isBad(status)) {
        return WT_QUALITY_BAD;
    }
    return opcua::StatusCodes::isUncertain(status) ? WT_QUALITY_UNCERTAIN : WT_QUALITY_GOOD;
}

std::int32_t ValueConversion::toWt(const Variant& v, WTVariant* out) {
    // Clears every field first, so a null value returns WT_OK with all fields 0 and an array is
    // refused without leaving old data behind.
    std::memset(out, 0, sizeof *out);
    if (v.isNull()) {
        return WT_OK;
    }
    if (v.isArray()) {
        return WT_E_TYPE;
    }
    // Keeps the server's own type, as several of them share one station type below.
    out->uaType = v.type();
    switch (v.type()) {
    case Variant::Boolean:
        out->type = WT_VT_BOOLEAN;
        out->integer = v.intValue() != 0 ? 1 : 0;
        setText(out, out->integer ? "1" : "0");
        return WT_OK;
    case Variant::SByte:
    case Variant::Byte:
    case Variant::Int16:
    case Variant::UInt16:
    case Variant::Int32:
    case Variant::UInt32:
    case Variant::Int64:
        out->type = WT_VT_INTEGER;
        out->integer = v.intValue();
        setText(out, std::to_string(v.intValue()));
        return WT_OK;
    case Variant::UInt64:
        out->type = WT_VT_UNSIGNED;
        // Values from 2^63 up look negative in this field, so a reader must go by the type; the
        // text shows the true unsigned number.
        out->integer = static_cast<std::int64_t>(v.uint64Value());
        setText(out, std::to_string(v.uint64Value()));
        return WT_OK;
    case Variant::Float:
    case Variant::Double:
        out->type = WT_VT_REAL;
        out->real = v.realValue();
        setText(out, realText(v.realValue(), v.type() == Variant::Float));
        return WT_OK;
    case Variant::DateTime: {
        out->type = WT_VT_DATE;
        double date = 0;
        // The number is in the system's local time while the text below is UTC, so the two can
        // show different hours for the same instant.
        fileTimeToDate(v.intValue(), &date);
        out->real = date;
        setText(out, isoUtc(v.intValue()));
        return WT_OK;
    }
    case Variant::String:
    case Variant::LocalizedText:
    case Variant::XmlElement:
    case Variant::Guid:
    case Variant::NodeIdType:
    case Variant::ExpandedNodeIdType:
        out->type = WT_VT_TEXT;
        setText(out, Cp1252::fromUtf8(v.textValue()));
        return WT_OK;
    case Variant::ByteString:
        out->type = WT_VT_TEXT;
        setText(out, hexText(v.textValue()));
        return WT_OK;
    case Variant::QualifiedName:
        out->type = WT_VT_TEXT;
        // The namespace index goes in front, so index 2 with the name Tank gives "2:Tank".
        setText(out, Cp1252::fromUtf8(std::to_string(v.intValue()) + ":" + v.textValue()));
        return WT_OK;
    case Variant::StatusCode: {
        out->type = WT_VT_INTEGER;
        out->integer = v.intValue();
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "0x%08X", static_cast<unsigned>(v.intValue()));
        setText(out, buffer);
        return WT_OK;
    }
    default:
        // Clears the type set above, so that a refused value leaves nothing half filled.
        std::memset(out, 0, sizeof *out);
        return WT_E_TYPE;
    }
}

// Writes *out only on success. The input's type decides how it is read, target what it must
// become; both are checked, and a pair without a conversion gives WT_E_TYPE.
std::int32_t ValueConversion::fromWt(const WTVariant& in, std::uint8_t target, Variant* out) {
    const std::size_t length = strnlen(in.text, sizeof in.text);
    // No closing zero within the array means the text has no known end, so it is refused. For
    // other types the text is not looked at.
    if (in.type == WT_VT_TEXT && length == sizeof in.text) {
        return WT_E_ARGUMENT;
    }
    const std::string_view text(in.text, in.type == WT_VT_TEXT ? length : 0);
    if (in.type < WT_VT_BOOLEAN || in.type > WT_VT_DATE) {
        return WT_E_TYPE;
    }
    switch (target) {
    case Variant::Boolean: {
        // Text must be one of the listed words, in upper or lower case, so "2" is refused although
        // the number 2 counts as true.
        if (in.type == WT_VT_TEXT) {
            const std::string t = lower(trimmed(text));
            if (t == "1" || t == "-1" || t == "true") {
                *out = Variant::fromInt(Variant::Boolean, 1);
                return WT_OK;
            }
            if (t == "0" || t == "false") {
                *out = Variant::fromInt(Variant::Boolean, 0);
                return WT_OK;
            }
            return WT_E_TYPE;
        }
        const auto n = numberOf(in, text);
        if (!n || in.type == WT_VT_DATE) {
            return WT_E_TYPE;
        }
        *out = Variant::fromInt(Variant::Boolean, realOf(*n) != 0.0 ? 1 : 0);
        return WT_OK;
    }
    case Variant::SByte:
    case Variant::Byte:
    case Variant::Int16:
    case Variant::UInt16:
    case Variant::Int32:
    case Variant::UInt32:
    case Variant::Int64: {
        struct Range {
            std::int64_t low, high;
        };
        // One row per type in the order of the case labels above. The index below counts from
        // SByte, so the rows must follow the numbering of the enumeration: Int16 is the third row.
        static const Range ranges[] = {
            {-128, 127},
            {0, 255},
            {-32768, 32767},
            {0, 65535},
            {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()},
            {0, std::numeric_limits<std::uint32_t>::max()},
            {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()},
        };
        const Range r = ranges[target - Variant::SByte];
        const auto n = numberOf(in, text);
        const auto whole = n ? wholeInRange(*n, r.low, r.high) : std::nullopt;
        if (!whole) {
            return WT_E_TYPE;
        }
        *out = Variant::fromInt(static_cast<Variant::Type>(target), *whole);
        return WT_OK;
    }
    case Variant::UInt64: {
        const auto n = numberOf(in, text);
        if (!n) {
            return WT_E_TYPE;
        }
        // Already a full-range unsigned number, so it skips the check below, whose upper limit is
        // that of Int64.
        if (n->kind == Number::Kind::Unsigned) {
            *out = Variant::fromUInt64(n->u);
            return WT_OK;
        }
        const auto whole = wholeInRange(*n, 0, std::numeric_limits<std::int64_t>::max());
        if (!whole) {
            return WT_E_TYPE;
        }
        *out = Variant::fromUInt64(static_cast<std::uint64_t>(*whole));
        return WT_OK;
    }
    case Variant::Float:
    case Variant::Double: {
        const auto n = numberOf(in, text);
        if (!n) {
            return WT_E_TYPE;
        }
        const double v = realOf(*n);
        // Refuses a finite number that a float cannot hold, such as 1e39. Infinities and NaN pass,
        // since a float has them too.
        if (target == Variant::Float && std::isfinite(v) &&
            std::fabs(v) > std::numeric_limits<float>::max()) {
            return WT_E_TYPE;
        }
        *out = Variant::fromReal(static_cast<Variant::Type>(target), v);
        return WT_OK;
    }
    case Variant::String:
    case Variant::LocalizedText: {
        std::string utf8;
        switch (in.type) {
        case WT_VT_TEXT:
            utf8 = Cp1252::toUtf8(text);
            break;
        case WT_VT_BOOLEAN:
            utf8.assign(1, in.integer != 0 ? '1' : '0');
            break;
        case WT_VT_INTEGER:
            utf8 = std::to_string(in.integer);
            break;
        case WT_VT_UNSIGNED:
            utf8 = std::to_string(static_cast<std::uint64_t>(in.integer));
            break;
        case WT_VT_REAL:
            utf8 = realText(in.real, false);
            break;
        case WT_VT_DATE: {
            std::int64_t ticks = 0;
            // A date is given in local time but sent as UTC text, so it goes through ticks first.
            if (!dateToFileTime(in.real, &ticks)) {
                return WT_E_TYPE;
            }
            utf8 = isoUtc(ticks);
            break;
        }
        default:
            return WT_E_TYPE;
        }
        *out = Variant::fromText(static_cast<Variant::Type>(target), std::move(utf8));
        return WT_OK;
    }
    case Variant::DateTime: {
        std::int64_t ticks = 0;
        if (in.type == WT_VT_DATE) {
            if (!dateToFileTime(in.real, &ticks)) {
                return WT_E_TYPE;
            }
        } else if (in.type == WT_VT_TEXT) {
            // Text ending in "Z" or an offset is taken at that offset, text without one as local
            // time. "1970-01-01T00:00:00.001Z" is 1 ms and gives 116444736000010000 ticks.
            const QDateTime parsed = QDateTime::fromString(
                QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())),
                Qt::ISODateWithMs);
            if (!parsed.isValid()) {
                return WT_E_TYPE;
            }
            ticks = parsed.toMSecsSinceEpoch() * kTicksPerMs + kUnixEpochTicks;
        } else {
            return WT_E_TYPE;
        }
        *out = Variant::fromInt(Variant::DateTime, ticks);
        return WT_OK;
    }
    default:
        return WT_E_TYPE;
    }
}

// Gives the date in the system's local time, to the millisecond. On failure *date is left
// untouched.
bool ValueConversion::fileTimeToDate(std::int64_t fileTime, double* date) {
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(msOf(fileTime), QTimeZone::utc())
                                .toTimeZone(QTimeZone::systemTimeZone());
    if (!local.isValid()) {
        return false;
    }
    // In this format the fraction is the time of day even before day 0, so it is taken away from a
    // negative day: 1899-12-29 06:00 is day -1 and 0.25, written as -1.25 and not -0.75.
    const double days = static_cast<double>(kDateEpoch.daysTo(local.date()));
    const double fraction = local.time().msecsSinceStartOfDay() / kMsPerDay;
    *date = days >= 0 ? days + fraction : days - fraction;
    return true;
}

bool ValueConversion::dateToFileTime(double date, std::int64_t* fileTime) {
    // Beyond about ±2.9 million years QDate has no days to give; the platform stops far sooner.
    if (!std::isfinite(date) || std::fabs(date) > 2958465.0 * 2) {
        return false;
    }
    // Truncation towards zero, not floor, undoes that sign rule: -1.25 splits into day -1 and
    // 0.25, which is 06:00 on 1899-12-29.
    const double whole = std::trunc(date);
    const double fraction = std::fabs(date - whole);
    const QDate day = kDateEpoch.addDays(static_cast<qint64>(whole));
    // A fraction just below 1 can round to 86400000 ms. Adding it to midnight rolls over into the
    // next day, where a QTime could not hold it.
    const auto ms = static_cast<int>(std::llround(fraction * kMsPerDay));
    const QDateTime local = QDateTime(day, QTime(0, 0), QTimeZone::systemTimeZone()).addMSecs(ms);
    if (!local.isValid()) {
        return false;
    }
    *fileTime = local.toMSecsSinceEpoch() * kTicksPerMs + kUnixEpochTicks;
    return true;
}

// Digits below a millisecond are dropped by msOf(), so text made here may not lead back to the
// same tick.
std::string ValueConversion::isoUtc(std::int64_t fileTime) {
    // Qt::UTC, unlike a UTC time zone, writes the "Z" suffix.
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(msOf(fileTime), Qt::UTC);
    return utc.toString(Qt::ISODateWithMs).toStdString();
}

} // namespace wtclient
