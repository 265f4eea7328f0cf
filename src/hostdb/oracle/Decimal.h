#pragma once

#include <QString>
#include <QStringView>

#include <sqlite3.h>

#include <optional>
#include <string>

namespace korvo::hostdb::oracle {

// A number as Oracle keeps it, in decimal digits, so that halves round as written.
struct Decimal {
    bool negative = false;
    std::string digits; // significant digits, no leading or trailing zeros; empty means zero
    int exponent = 0;   // value = 0.digits x 10^exponent

    bool isZero() const { return digits.empty(); }

    void normalize();

    // A binary double carries about 15 significant decimal digits; reading it to 15 turns
    // 2.67499999999999982 back into the 2.675 that was meant.
    static Decimal fromDouble(double value);
    static Decimal fromInteger(sqlite3_int64 value);

    // Oracle's conversion of text without a format model: blanks around, a sign, digits with
    // the session's decimal character, an optional exponent.
    static std::optional<Decimal> parse(QStringView text, QChar decimalSeparator);

    // Half away from zero at scale decimal places (negative: left of the point).
    Decimal rounded(long scale) const;
    Decimal truncated(long scale) const;

    bool hasFraction() const { return exponent < static_cast<int>(digits.size()); }
    std::string integerDigits() const;
    std::string fractionDigits() const;

    double toDouble() const;
    std::optional<sqlite3_int64> toInteger() const;

    // Oracle's TO_CHAR of a number without a model: no leading zero before the decimal
    // character, no trailing zeros, scientific notation past 40 characters.
    QString toText(QChar decimalSeparator) const;

    // d.ddd...E+XX with the given number of decimals.
    QString scientific(QChar decimalSeparator, size_t decimals) const;
};

// -1, 0 or 1 as a is less than, equal to or greater than b.
int compare(const Decimal& a, const Decimal& b);

} // namespace korvo::hostdb::oracle
