/*
 * Turns doubles, integers and text into decimal digits with a power of ten, does the rounding on
 * those digits and turns them back. The ways in end with normalize(), because isZero(),
 * hasFraction() and compare() give right answers only on digits without outer zeros. rounded() and
 * truncated() return new values; integerDigits() and fractionDigits() cut the digits at the
 * decimal point for toInteger(), toText() and scientific(). Numbers outside the range of a double
 * throw through fail(), while parse() and toInteger() report failure with an empty optional.
 */
#include "hostdb/oracle/Decimal.h"

#include "hostdb/oracle/OracleFunctionSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace korvo::hostdb::oracle {

// The point stands before the first digit, so each leading zero removed lowers the exponent by
// one, while trailing zeros go without a change: "00250" with exponent 3 becomes "25" with
// exponent 1, both 2.5.
void Decimal::normalize() {
    const auto lead = digits.find_first_not_of('0');
    // With no digit but 0 the sign and exponent are reset too, so a negative zero cannot remain.
    if (lead == std::string::npos) {
        *this = Decimal{};
        return;
    }
    digits.erase(0, lead);
    exponent -= static_cast<int>(lead);
    digits.erase(digits.find_last_not_of('0') + 1);
}

Decimal Decimal::fromDouble(double value) {
    if (!std::isfinite(value)) {
        fail(kNumericOverflow);
    }
    Decimal d;
    if (value == 0) {
        return d;
    }
    char buffer[40];
    // The layout is fixed: one digit, a separator, 14 digits, then "e" at index 16 and the power
    // from index 17. 2.675 prints as 2.67500000000000e+00, and its power 0 becomes exponent 1
    // because this type has no digit before the point.
    std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(value));
    d.negative = value < 0;
    d.digits.push_back(buffer[0]);
    d.digits.append(buffer + 2, 14);
    d.exponent = std::atoi(buffer + 17) + 1;
    d.normalize();
    return d;
}

Decimal Decimal::fromInteger(sqlite3_int64 value) {
    Decimal d;
    d.negative = value < 0;
    // Negating as unsigned also covers INT64_MIN, whose magnitude does not fit the signed type.
    const auto magnitude = value < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(value)
                                     : static_cast<std::uint64_t>(value);
    d.digits = std::to_string(magnitude);
    d.exponent = static_cast<int>(d.digits.size());
    d.normalize();
    return d;
}

std::optional<Decimal> Decimal::parse(QStringView text, QChar decimalSeparator) {
    qsizetype i = 0;
    qsizetype n = text.size();
    while (i < n && text[i] == QLatin1Char(' ')) {
        ++i;
    }
    while (n > i && text[n - 1] == QLatin1Char(' ')) {
        --n;
    }
    Decimal d;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        d.negative = text[i] == QLatin1Char('-');
        ++i;
    }
    std::string integer;
    std::string fraction;
    while (i < n && isDigit(text[i])) {
        integer.push_back(static_cast<char>(text[i++].unicode()));
    }
    if (i < n && text[i] == decimalSeparator) {
        ++i;
        while (i < n && isDigit(text[i])) {
            fraction.push_back(static_cast<char>(text[i++].unicode()));
        }
    }
    // One side of the decimal character may be empty, so "5." and ".5" pass, but a lone sign or
    // separator does not.
    if (integer.empty() && fraction.empty()) {
        return std::nullopt;
    }
    long power = 0;
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        ++i;
        bool negativePower = false;
        if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
            negativePower = text[i] == QLatin1Char('-');
            ++i;
        }
        if (i == n || !isDigit(text[i])) {
            return std::nullopt;
        }
        while (i < n && isDigit(text[i])) {
            // The cap keeps a long run of exponent digits from overflowing.
            power = std::min(power * 10 + (text[i++].unicode() - '0'), 100000L);
        }
        power = negativePower ? -power : power;
    }
    if (i != n) {
        return std::nullopt;
    }
    // For "-12.50e1" the digits are "1250" and the exponent is 2 + 1 = 3, which normalizes to
    // "125", or -125.
    d.digits = integer + fraction;
    d.exponent = static_cast<int>(static_cast<long>(integer.size()) + power);
    d.normalize();
    return d;
}

// keep counts the digits that survive, and the first one dropped decides. 2.675 at scale 2 has
// exponent 1, so keep is 3, the fourth digit 5 rounds up and "267" becomes "268".
Decimal Decimal::rounded(long scale) const {
    const long keep = exponent + scale;
    if (isZero() || keep >= static_cast<long>(digits.size())) {
        return *this;
    }
    // Below 0 the value is under a tenth of the rounding unit and gives zero. At exactly 0 it can
    // still round up: 60 at scale -2 becomes 100.
    if (keep < 0) {
        return {};
    }
    Decimal r = *this;
    const bool up = r.digits[static_cast<size_t>(keep)] >= '5';
    r.digits.resize(static_cast<size_t>(keep));
    if (up) {
        long i = keep - 1;
        while (i >= 0 && r.digits[static_cast<size_t>(i)] == '9') {
            r.digits[static_cast<size_t>(i--)] = '0';
        }
        // The carry ran through all kept digits, or none were kept: 9.99 at scale 1 goes from "99"
        // to "100", and the extra digit raises the exponent to 2, giving 10.
        if (i < 0) {
            r.digits.insert(0, 1, '1');
            ++r.exponent;
        } else {
            ++r.digits[static_cast<size_t>(i)];
        }
    }
    r.normalize();
    return r;
}

Decimal Decimal::truncated(long scale) const {
    const long keep = exponent + scale;
    if (isZero() || keep >= static_cast<long>(digits.size())) {
        return *this;
    }
    if (keep <= 0) {
        return {};
    }
    Decimal r = *this;
    r.digits.resize(static_cast<size_t>(keep));
    r.normalize();
    return r;
}

std::string Decimal::integerDigits() const {
    if (isZero() || exponent <= 0) {
        return {};
    }
    const auto whole = static_cast<size_t>(exponent);
    if (whole <= digits.size()) {
        return digits.substr(0, whole);
    }
    return digits + std::string(whole - digits.size(), '0');
}

std::string Decimal::fractionDigits() const {
    if (!hasFraction()) {
        return {};
    }
    if (exponent >= 0) {
        return digits.substr(static_cast<size_t>(exponent));
    }
    return std::string(static_cast<size_t>(-exponent), '0') + digits;
}

double Decimal::toDouble() const {
    if (isZero()) {
        return 0;
    }
    const std::string text = (negative ? "-0." : "0.") + digits + "e" + std::to_string(exponent);
    const double value = std::strtod(text.c_str(), nullptr);
    if (!std::isfinite(value)) {
        fail(kNumericOverflow);
    }
    return value;
}

std::optional<sqlite3_int64> Decimal::toInteger() const {
    // Eighteen digits fit in 64 bits whatever they are, so the loop below needs no overflow check;
    // longer numbers are refused even if they would fit.
    if (hasFraction() || exponent > 18) {
        return std::nullopt;
    }
    sqlite3_int64 value = 0;
    for (const char c : integerDigits()) {
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

QString Decimal::toText(QChar decimalSeparator) const {
    if (isZero()) {
        return QStringLiteral("0");
    }
    const std::string fraction = fractionDigits();
    QString text = QString::fromLatin1(negative ? "-" : "");
    text += QString::fromLatin1(integerDigits());
    if (!fraction.empty()) {
        text += decimalSeparator + QString::fromLatin1(fraction);
    }
    if (text.size() <= 40) {
        return text;
    }
    return scientific(decimalSeparator, digits.size() - 1);
}

QString Decimal::scientific(QChar decimalSeparator, size_t decimals) const {
    std::string mantissa = "0";
    std::string fraction(decimals, '0');
    int power = 0;
    if (!isZero()) {
        Decimal m = *this;
        m.negative = false;
        power = exponent - 1;
        m.exponent = 1;
        m = m.rounded(static_cast<long>(decimals));
        // Rounding 9.99 to one decimal carries to 10, so the mantissa goes back to 1 and the power
        // takes the extra step: 1.0E+01.
        if (m.exponent > 1) {
            ++power;
            m.exponent = 1;
        }
        mantissa = m.integerDigits();
        fraction = m.fractionDigits();
        fraction.resize(decimals, '0');
    }
    QString text = QString::fromLatin1(mantissa);
    if (decimals > 0) {
        text += decimalSeparator + QString::fromLatin1(fraction);
    }
    text += QLatin1Char('E');
    text += QLatin1Char(power < 0 ? '-' : '+');
    text += QString::number(std::abs(power)).rightJustified(2, QLatin1Char('0'));
    return text;
}

int compare(const Decimal& a, const Decimal& b) {
    const int signA = a.isZero() ? 0 : (a.negative ? -1 : 1);
    const int signB = b.isZero() ? 0 : (b.negative ? -1 : 1);
    if (signA != signB || signA == 0) {
        return signA < signB ? -1 : (signA > signB ? 1 : 0);
    }
    int magnitude = 0;
    if (a.exponent != b.exponent) {
        magnitude = a.exponent < b.exponent ? -1 : 1;
    } else {
        // With equal exponents the digits line up from the left, so text order is numeric order:
        // "25" sorts before "3", and "2" before "25".
        const int c = a.digits.compare(b.digits);
        magnitude = c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    return signA * magnitude;
}

} // namespace korvo::hostdb::oracle
