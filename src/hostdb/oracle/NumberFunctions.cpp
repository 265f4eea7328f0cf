// Oracle's number functions: ROUND and TRUNC (of a number, or of a date to a unit), MOD,
// FLOOR, CEIL, ABS and SIGN, on decimal digits so that halves round as written.

#include "hostdb/SessionState.h"
#include "hostdb/oracle/Call.h"
#include "hostdb/oracle/Decimal.h"
#include "hostdb/oracle/OracleFunctionSupport.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace korvo::hostdb::oracle {

namespace {

// A text second argument is tried as a date unit first. Text that names no unit must read as a
// number, which then serves as the scale; a numeric second argument skips the unit test. Without a
// second argument the scale is 0.
void roundOrTruncate(const Call& c, bool round) {
    if (c.anyNull()) {
        c.setNull();
        return;
    }
    long scale = 0;
    if (c.count() == 2) {
        if (!c.isNumeric(1)) {
            if (const auto unit = dateUnit(c.text(1))) {
                const double day = c.date(0);
                c.setReal(round ? roundDate(day, *unit) : truncateDate(day, *unit));
                return;
            }
            if (!Decimal::parse(c.text(1), c.session().decimalSeparator)) {
                fail(kBadDateModel);
            }
        }
        scale = static_cast<long>(c.integer(1));
    }
    const Decimal v = c.number(0);
    c.setNumber(round ? v.rounded(scale) : v.truncated(scale));
}

// Truncation goes toward zero, which is already the floor of a positive number and the ceiling of
// a negative one. Only the other two cases with a fraction move by one: the floor of -2.5 is -2 -
// 1 = -3, its ceiling stays -2.
void floorOrCeil(const Call& c, bool up) {
    if (c.isNull(0)) {
        c.setNull();
        return;
    }
    const Decimal v = c.number(0);
    const Decimal whole = v.truncated(0);
    double result = whole.toDouble();
    if (v.hasFraction() && v.negative != up) {
        result += up ? 1 : -1;
    }
    c.setReal(result);
}

} // namespace

void roundFunction(const Call& c) {
    roundOrTruncate(c, true);
}

void truncFunction(const Call& c) {
    roundOrTruncate(c, false);
}

// Oracle's MOD is m - n * TRUNC(m / n), and m itself when n is 0.
void mod(const Call& c) {
    if (c.anyNull()) {
        c.setNull();
        return;
    }
    // Two integers stay in 64-bit arithmetic, exact beyond the 15 digits of the path below. The %
    // operator truncates toward zero as well, so the result takes the sign of m: -7 mod 3 is -1.
    if (sqlite3_value_type(c.value(0)) == SQLITE_INTEGER &&
        sqlite3_value_type(c.value(1)) == SQLITE_INTEGER) {
        const sqlite3_int64 m = sqlite3_value_int64(c.value(0));
        const sqlite3_int64 n = sqlite3_value_int64(c.value(1));
        if (n == 0) {
            c.setInteger(m);
        } else {
            c.setInteger(n == -1 ? 0 : m % n); // INT64_MIN % -1 would overflow
        }
        return;
    }
    const double m = c.real(0);
    const double n = c.real(1);
    if (n == 0) {
        c.setValue(0);
        return;
    }
    // Reading the quotient to 15 digits before truncating matters: 0.3 / 0.1 is 2.9999999999999996
    // in binary and would truncate to 2, but becomes 3 here. A quotient too large for a double
    // raises the overflow error.
    const double quotient = Decimal::fromDouble(m / n).truncated(0).toDouble();
    const double rest = m - n * quotient;
    // Keep the 15 significant digits of the operands: 0.3 mod 0.1 is 0, not 5.5e-17.
    const double magnitude = std::max(std::fabs(m), std::fabs(n));
    // The larger operand sets the last decimal place kept: for 0.3 the logarithm floors to -1, so
    // the scale is 15. n is not zero here, so the logarithm is finite.
    const long scale = 14 - static_cast<long>(std::floor(std::log10(magnitude)));
    c.setNumber(Decimal::fromDouble(rest).rounded(scale));
}

void floorFunction(const Call& c) {
    floorOrCeil(c, false);
}

void ceilFunction(const Call& c) {
    floorOrCeil(c, true);
}

void absFunction(const Call& c) {
    if (c.isNull(0)) {
        c.setNull();
        return;
    }
    if (sqlite3_value_type(c.value(0)) == SQLITE_INTEGER) {
        const sqlite3_int64 v = sqlite3_value_int64(c.value(0));
        // The negation of INT64_MIN does not fit 64 bits, so that value takes the decimal path
        // below.
        if (v != INT64_MIN) {
            c.setInteger(v < 0 ? -v : v);
            return;
        }
    }
    Decimal v = c.number(0);
    v.negative = false;
    c.setNumber(v);
}

void signFunction(const Call& c) {
    if (c.isNull(0)) {
        c.setNull();
        return;
    }
    const Decimal v = c.number(0);
    c.setInteger(v.isZero() ? 0 : (v.negative ? -1 : 1));
}

} // namespace korvo::hostdb::oracle
