#include "hostdb/OracleFunctions.h"

#include "hostdb/SessionState.h"
#include "platform/OleDate.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace korvo::hostdb {

namespace {

// ---------------------------------------------------------------------------------------------
// Errors

// An Oracle error inside a function; the call wrapper turns it into the statement's error.
class OraError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

[[noreturn]] void fail(const std::string& message) {
    throw OraError(message);
}

const char* const kInvalidNumber = "ORA-01722: invalid number";
const char* const kNumericOverflow = "ORA-01426: numeric overflow";
const char* const kBadNumberModel = "ORA-01481: invalid number format model";
const char* const kBadDateModel = "ORA-01821: date format not recognized";
const char* const kBadNlsParameter = "ORA-12702: invalid NLS parameter string used in SQL function";
const char* const kNotNumeric =
    "ORA-01858: a non-numeric character was found where a numeric was expected";
const char* const kLiteralMismatch = "ORA-01861: literal does not match format string";
const char* const kInputLeft =
    "ORA-01830: date format picture ends before converting entire input string";
const char* const kBadMonth = "ORA-01843: not a valid month";
const char* const kBadWeekDay = "ORA-01846: not a valid day of the week";
const char* const kBadYear = "ORA-01841: (full) year must be between -4713 and +9999, and not be 0";

bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// ---------------------------------------------------------------------------------------------
// Decimal numbers

// A number as Oracle keeps it, in decimal digits, so that halves round as written.
struct Decimal {
    bool negative = false;
    std::string digits; // significant digits, no leading or trailing zeros; empty means zero
    int exponent = 0;   // value = 0.digits x 10^exponent

    bool isZero() const { return digits.empty(); }

    void normalize() {
        const auto lead = digits.find_first_not_of('0');
        if (lead == std::string::npos) {
            *this = Decimal{};
            return;
        }
        digits.erase(0, lead);
        exponent -= static_cast<int>(lead);
        digits.erase(digits.find_last_not_of('0') + 1);
    }

    // A binary double carries about 15 significant decimal digits; reading it to 15 turns
    // 2.67499999999999982 back into the 2.675 that was meant.
    static Decimal fromDouble(double value) {
        if (!std::isfinite(value)) {
            fail(kNumericOverflow);
        }
        Decimal d;
        if (value == 0) {
            return d;
        }
        char buffer[40];
        std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(value));
        d.negative = value < 0;
        d.digits.push_back(buffer[0]);
        d.digits.append(buffer + 2, 14);
        d.exponent = std::atoi(buffer + 17) + 1;
        d.normalize();
        return d;
    }

    static Decimal fromInteger(sqlite3_int64 value) {
        Decimal d;
        d.negative = value < 0;
        const auto magnitude = value < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(value)
                                         : static_cast<std::uint64_t>(value);
        d.digits = std::to_string(magnitude);
        d.exponent = static_cast<int>(d.digits.size());
        d.normalize();
        return d;
    }

    // Oracle's conversion of text without a format model: blanks around, a sign, digits with
    // the session's decimal character, an optional exponent.
    static std::optional<Decimal> parse(QStringView text, QChar decimalSeparator) {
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
                power = std::min(power * 10 + (text[i++].unicode() - '0'), 100000L);
            }
            power = negativePower ? -power : power;
        }
        if (i != n) {
            return std::nullopt;
        }
        d.digits = integer + fraction;
        d.exponent = static_cast<int>(static_cast<long>(integer.size()) + power);
        d.normalize();
        return d;
    }

    // Half away from zero at scale decimal places (negative: left of the point).
    Decimal rounded(long scale) const {
        const long keep = exponent + scale;
        if (isZero() || keep >= static_cast<long>(digits.size())) {
            return *this;
        }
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

    Decimal truncated(long scale) const {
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

    bool hasFraction() const { return exponent < static_cast<int>(digits.size()); }

    std::string integerDigits() const {
        if (isZero() || exponent <= 0) {
            return {};
        }
        const auto whole = static_cast<size_t>(exponent);
        if (whole <= digits.size()) {
            return digits.substr(0, whole);
        }
        return digits + std::string(whole - digits.size(), '0');
    }

    std::string fractionDigits() const {
        if (!hasFraction()) {
            return {};
        }
        if (exponent >= 0) {
            return digits.substr(static_cast<size_t>(exponent));
        }
        return std::string(static_cast<size_t>(-exponent), '0') + digits;
    }

    double toDouble() const {
        if (isZero()) {
            return 0;
        }
        const std::string text =
            (negative ? "-0." : "0.") + digits + "e" + std::to_string(exponent);
        const double value = std::strtod(text.c_str(), nullptr);
        if (!std::isfinite(value)) {
            fail(kNumericOverflow);
        }
        return value;
    }

    std::optional<sqlite3_int64> toInteger() const {
        if (hasFraction() || exponent > 18) {
            return std::nullopt;
        }
        sqlite3_int64 value = 0;
        for (const char c : integerDigits()) {
            value = value * 10 + (c - '0');
        }
        return negative ? -value : value;
    }

    // Oracle's TO_CHAR of a number without a model: no leading zero before the decimal
    // character, no trailing zeros, scientific notation past 40 characters.
    QString toText(QChar decimalSeparator) const {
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

    // d.ddd...E+XX with the given number of decimals.
    QString scientific(QChar decimalSeparator, size_t decimals) const {
        std::string mantissa = "0";
        std::string fraction(decimals, '0');
        int power = 0;
        if (!isZero()) {
            Decimal m = *this;
            m.negative = false;
            power = exponent - 1;
            m.exponent = 1;
            m = m.rounded(static_cast<long>(decimals));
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
};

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
        const int c = a.digits.compare(b.digits);
        magnitude = c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    return signA * magnitude;
}

// ---------------------------------------------------------------------------------------------
// NLS settings

enum class Language { Portuguese, English };

struct Nls {
    QChar decimal;
    QChar group;
    // The plant's sessions run in Brazilian Portuguese: month and day names, first day of week.
    Language language = Language::Portuguese;
};

Nls sessionNls(const SessionState& session) {
    return Nls{session.decimalSeparator, session.groupSeparator, Language::Portuguese};
}

// The third argument of TO_CHAR, TO_NUMBER and TO_DATE: NAME = value pairs, the value quoted
// when it holds blanks, as in NLS_NUMERIC_CHARACTERS=',.'.
void applyNlsParameters(Nls& nls, const QString& text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    const auto skipBlanks = [&] {
        while (i < n && text[i].isSpace()) {
            ++i;
        }
    };
    for (;;) {
        skipBlanks();
        if (i >= n) {
            return;
        }
        const qsizetype nameStart = i;
        while (i < n && (text[i].isLetter() || text[i] == QLatin1Char('_'))) {
            ++i;
        }
        const QString name = text.mid(nameStart, i - nameStart).toUpper();
        skipBlanks();
        if (name.isEmpty() || i >= n || text[i] != QLatin1Char('=')) {
            fail(kBadNlsParameter);
        }
        ++i;
        skipBlanks();
        QString value;
        if (i < n && text[i] == QLatin1Char('\'')) {
            const qsizetype close = text.indexOf(QLatin1Char('\''), i + 1);
            if (close < 0) {
                fail(kBadNlsParameter);
            }
            value = text.mid(i + 1, close - i - 1);
            i = close + 1;
        } else {
            const qsizetype start = i;
            while (i < n && !text[i].isSpace()) {
                ++i;
            }
            value = text.mid(start, i - start);
        }
        if (name == QLatin1String("NLS_NUMERIC_CHARACTERS")) {
            const auto forbidden = [](QChar c) {
                return isDigit(c) || QStringLiteral("+-<>").contains(c);
            };
            if (value.size() != 2 || value[0] == value[1] || forbidden(value[0]) ||
                forbidden(value[1])) {
                fail(kBadNlsParameter);
            }
            nls.decimal = value[0];
            nls.group = value[1];
        } else if (name == QLatin1String("NLS_DATE_LANGUAGE")) {
            const QString language = value.simplified().toUpper();
            if (language == QLatin1String("AMERICAN") || language == QLatin1String("ENGLISH")) {
                nls.language = Language::English;
            } else if (language == QLatin1String("BRAZILIAN PORTUGUESE") ||
                       language == QLatin1String("PORTUGUESE")) {
                nls.language = Language::Portuguese;
            } else {
                fail(kBadNlsParameter);
            }
        } else if (name != QLatin1String("NLS_CURRENCY") &&
                   name != QLatin1String("NLS_ISO_CURRENCY") &&
                   name != QLatin1String("NLS_CALENDAR")) {
            fail(kBadNlsParameter);
        }
    }
}

struct Names {
    QStringList months;
    QStringList monthsShort;
    QStringList days; // from Sunday
    QStringList daysShort;
};

QStringList words(const char* utf8) {
    return QString::fromUtf8(utf8).split(QLatin1Char(' '));
}

const Names& namesOf(Language language) {
    static const Names portuguese{
        words("JANEIRO FEVEREIRO MARÇO ABRIL MAIO JUNHO JULHO AGOSTO SETEMBRO OUTUBRO NOVEMBRO "
              "DEZEMBRO"),
        words("JAN FEV MAR ABR MAI JUN JUL AGO SET OUT NOV DEZ"),
        words("DOMINGO SEGUNDA-FEIRA TERÇA-FEIRA QUARTA-FEIRA QUINTA-FEIRA SEXTA-FEIRA SÁBADO"),
        words("DOM SEG TER QUA QUI SEX SÁB")};
    static const Names english{
        words("JANUARY FEBRUARY MARCH APRIL MAY JUNE JULY AUGUST SEPTEMBER OCTOBER NOVEMBER "
              "DECEMBER"),
        words("JAN FEB MAR APR MAY JUN JUL AUG SEP OCT NOV DEC"),
        words("SUNDAY MONDAY TUESDAY WEDNESDAY THURSDAY FRIDAY SATURDAY"),
        words("SUN MON TUE WED THU FRI SAT")};
    return language == Language::English ? english : portuguese;
}

qsizetype longest(const QStringList& list) {
    qsizetype width = 0;
    for (const QString& s : list) {
        width = std::max(width, s.size());
    }
    return width;
}

// ---------------------------------------------------------------------------------------------
// Number format models

class NumberModel {
public:
    // A number model is made of number elements only and has a digit position (or is X or TM);
    // date models either lack digits or hold letters no number element has (HH24).
    static bool looksNumeric(const QString& model) {
        QString rest = model.toUpper();
        if (rest.startsWith(QLatin1String("FM"))) {
            rest.remove(0, 2);
        }
        if (rest == QLatin1String("TM") || rest == QLatin1String("TM9") ||
            rest == QLatin1String("TME")) {
            return true;
        }
        static const QString elements = QStringLiteral("0123456789,.$BCDEGILMPRSUVX");
        bool digit = false;
        for (const QChar c : rest) {
            if (!elements.contains(c)) {
                return false;
            }
            digit = digit || isDigit(c) || c == QLatin1Char('X');
        }
        return digit;
    }

    explicit NumberModel(const QString& model) {
        const QString up = model.toUpper();
        qsizetype i = 0;
        const qsizetype n = up.size();
        if (up.startsWith(QLatin1String("FM"))) {
            fm_ = true;
            i = 2;
        }
        const QString rest = up.mid(i);
        if (rest == QLatin1String("TM") || rest == QLatin1String("TM9")) {
            mode_ = Mode::Text;
            return;
        }
        if (rest == QLatin1String("TME")) {
            mode_ = Mode::TextScientific;
            return;
        }
        if (rest.contains(QLatin1Char('X'))) {
            parseHex(model.mid(i));
            return;
        }
        const qsizetype first = i;
        bool afterDecimal = false;
        bool afterV = false;
        while (i < n) {
            const QChar c = up[i];
            const QStringView ahead = QStringView(up).mid(i);
            if (mode_ == Mode::Scientific && c != QLatin1Char('S') &&
                !ahead.startsWith(QLatin1String("MI")) && !ahead.startsWith(QLatin1String("PR"))) {
                fail(kBadNumberModel);
            }
            if (c == QLatin1Char('9') || c == QLatin1Char('0')) {
                const char slot = static_cast<char>(c.unicode());
                if (afterV) {
                    integer_.push_back(slot);
                    ++vDigits_;
                } else {
                    (afterDecimal ? fraction_ : integer_).push_back(slot);
                }
            } else if (c == QLatin1Char('G') || c == QLatin1Char(',')) {
                if (afterDecimal || afterV) {
                    fail(kBadNumberModel);
                }
                integer_.push_back(static_cast<char>(c.unicode()));
            } else if (c == QLatin1Char('D') || c == QLatin1Char('.')) {
                if (afterDecimal || afterV) {
                    fail(kBadNumberModel);
                }
                decimal_ = static_cast<char>(c.unicode());
                afterDecimal = true;
            } else if (c == QLatin1Char('$') && !dollar_) {
                dollar_ = true;
            } else if (c == QLatin1Char('B')) {
                blankZero_ = true;
            } else if (c == QLatin1Char('V') && !afterV && !afterDecimal) {
                afterV = true;
            } else if (c == QLatin1Char('S') && sign_ == Sign::Auto && (i == first || i == n - 1)) {
                sign_ = i == first ? Sign::Leading : Sign::Trailing;
            } else if ((ahead == QLatin1String("MI") || ahead == QLatin1String("PR")) &&
                       sign_ == Sign::Auto) {
                sign_ = ahead == QLatin1String("MI") ? Sign::Minus : Sign::Brackets;
                ++i;
            } else if (ahead.startsWith(QLatin1String("EEEE"))) {
                mode_ = Mode::Scientific;
                i += 3;
            } else {
                fail(kBadNumberModel);
            }
            ++i;
        }
        if (digitSlots() + fraction_.size() == 0) {
            fail(kBadNumberModel);
        }
    }

    QString format(const Decimal& value, const Nls& nls) const {
        switch (mode_) {
        case Mode::Text:
            return value.toText(nls.decimal);
        case Mode::TextScientific:
            return value.scientific(nls.decimal, value.isZero() ? 0 : value.digits.size() - 1);
        case Mode::Hex:
            return formatHex(value);
        case Mode::Scientific:
            return decorate(value.scientific(decimalChar(nls), fraction_.size()), value.negative);
        case Mode::Fixed:
            break;
        }
        Decimal scaled = value;
        if (!scaled.isZero()) {
            scaled.exponent += vDigits_;
        }
        const Decimal r = scaled.rounded(static_cast<long>(fraction_.size()));
        if (blankZero_ && r.isZero()) {
            return fm_ ? QString() : QString(width(), QLatin1Char(' '));
        }
        std::string whole = r.integerDigits();
        const size_t positions = digitSlots();
        if (whole.size() > positions) {
            return QString(width(), QLatin1Char('#'));
        }
        if (whole.empty() && r.isZero() && positions > 0) {
            whole = "0"; // a zero value still shows its units digit
        }
        // The leftmost 0 of the integer part zero-fills every digit position to its right.
        const size_t zeroFrom = std::min(integer_.find('0'), integer_.size());
        QString body;
        size_t slot = 0;
        bool shown = false;
        for (size_t i = 0; i < integer_.size(); ++i) {
            const char kind = integer_[i];
            if (kind == '9' || kind == '0') {
                const size_t fromRight = positions - 1 - slot++;
                if (fromRight < whole.size()) {
                    body += QLatin1Char(whole[whole.size() - 1 - fromRight]);
                    shown = true;
                } else {
                    shown = i >= zeroFrom;
                    body += QLatin1Char(shown ? '0' : ' ');
                }
            } else {
                const QChar group = kind == 'G' ? nls.group : QLatin1Char(',');
                body += shown ? group : QLatin1Char(' ');
            }
        }
        if (decimal_ != 0) {
            body += decimalChar(nls);
            std::string fraction = r.fractionDigits();
            fraction.resize(fraction_.size(), '0');
            if (fm_) {
                // Fill mode drops trailing zeros that only a 9 asked for.
                size_t keep = fraction.size();
                while (keep > 0 && fraction_[keep - 1] == '9' && fraction[keep - 1] == '0') {
                    --keep;
                }
                fraction.resize(keep);
            }
            body += QString::fromLatin1(fraction);
        }
        qsizetype lead = 0;
        while (lead < body.size() && body[lead] == QLatin1Char(' ')) {
            ++lead;
        }
        return decorate(body.mid(lead), r.negative);
    }

    // TO_NUMBER with a model: the model's sign, currency, group and decimal characters are
    // accepted where it has them; more digits than it has positions is an invalid number.
    Decimal parse(const QString& input, const Nls& nls) const {
        QString s = input.trimmed();
        if (mode_ == Mode::Text || mode_ == Mode::TextScientific) {
            const auto d = Decimal::parse(s, nls.decimal);
            if (!d) {
                fail(kInvalidNumber);
            }
            return *d;
        }
        if (mode_ == Mode::Hex) {
            return parseHexText(s);
        }
        bool negative = false;
        if (sign_ == Sign::Brackets) {
            if (s.size() >= 2 && s.startsWith(QLatin1Char('<')) && s.endsWith(QLatin1Char('>'))) {
                negative = true;
                s = s.mid(1, s.size() - 2);
            }
        } else if (sign_ == Sign::Trailing || sign_ == Sign::Minus) {
            if (s.endsWith(QLatin1Char('-')) || s.endsWith(QLatin1Char('+'))) {
                negative = s.endsWith(QLatin1Char('-'));
                s.chop(1);
            }
        } else if (s.startsWith(QLatin1Char('-')) || s.startsWith(QLatin1Char('+'))) {
            negative = s.startsWith(QLatin1Char('-'));
            s.remove(0, 1);
        }
        if (dollar_ && s.startsWith(QLatin1Char('$'))) {
            s.remove(0, 1);
        }
        QString groups;
        for (const char kind : integer_) {
            if (kind == 'G') {
                groups += nls.group;
            } else if (kind == ',') {
                groups += QLatin1Char(',');
            }
        }
        const QChar decimal = decimalChar(nls);
        std::string whole;
        std::string fraction;
        bool afterDecimal = false;
        long power = 0;
        for (qsizetype i = 0; i < s.size(); ++i) {
            const QChar c = s[i];
            if (isDigit(c)) {
                (afterDecimal ? fraction : whole).push_back(static_cast<char>(c.unicode()));
            } else if (decimal_ != 0 && !afterDecimal && c == decimal) {
                afterDecimal = true;
            } else if (!afterDecimal && groups.contains(c)) {
                continue;
            } else if (mode_ == Mode::Scientific &&
                       (c == QLatin1Char('E') || c == QLatin1Char('e'))) {
                const auto p = Decimal::parse(s.mid(i + 1), QLatin1Char('.'));
                if (!p || p->hasFraction()) {
                    fail(kInvalidNumber);
                }
                power = static_cast<long>(p->toInteger().value_or(0));
                break;
            } else {
                fail(kInvalidNumber);
            }
        }
        if (whole.empty() && fraction.empty()) {
            fail(kInvalidNumber);
        }
        whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
        if (mode_ == Mode::Fixed &&
            (whole.size() > digitSlots() || fraction.size() > fraction_.size())) {
            fail(kInvalidNumber);
        }
        Decimal d;
        d.negative = negative;
        d.digits = whole + fraction;
        d.exponent = static_cast<int>(static_cast<long>(whole.size()) + power) - vDigits_;
        d.normalize();
        return d;
    }

private:
    enum class Mode { Fixed, Scientific, Hex, Text, TextScientific };
    enum class Sign { Auto, Leading, Trailing, Minus, Brackets };

    // X positions, optionally after leading 0s; x in lower case gives lower-case digits.
    void parseHex(const QString& model) {
        mode_ = Mode::Hex;
        for (const QChar c : model) {
            if (c == QLatin1Char('0') && hexSlots_ == hexZeros_) {
                ++hexZeros_;
            } else if (c.toUpper() != QLatin1Char('X')) {
                fail(kBadNumberModel);
            }
            ++hexSlots_;
        }
        hexLower_ = model.contains(QLatin1Char('x'));
    }

    QString formatHex(const Decimal& value) const {
        const Decimal r = value.rounded(0);
        const auto number = r.toInteger();
        const QString overflow(hexSlots_ + 1, QLatin1Char('#'));
        if (r.negative || !number) {
            return overflow;
        }
        QString hex = QString::number(static_cast<qulonglong>(*number), 16);
        if (!hexLower_) {
            hex = hex.toUpper();
        }
        if (hex.size() > hexSlots_) {
            return overflow;
        }
        if (hexZeros_ > 0) {
            return hex.rightJustified(hexSlots_, QLatin1Char('0'));
        }
        return fm_ ? hex : hex.rightJustified(hexSlots_ + 1, QLatin1Char(' '));
    }

    Decimal parseHexText(const QString& s) const {
        std::uint64_t value = 0;
        if (s.isEmpty() || s.size() > hexSlots_) {
            fail(kInvalidNumber);
        }
        for (const QChar c : s) {
            bool ok = false;
            const int digit = QString(c).toInt(&ok, 16);
            if (!ok || value > (UINT64_MAX >> 4)) {
                fail(kInvalidNumber);
            }
            value = value * 16 + static_cast<std::uint64_t>(digit);
        }
        Decimal d;
        d.digits = std::to_string(value);
        d.exponent = static_cast<int>(d.digits.size());
        d.normalize();
        return d;
    }

    size_t digitSlots() const {
        return static_cast<size_t>(std::count(integer_.begin(), integer_.end(), '9') +
                                   std::count(integer_.begin(), integer_.end(), '0'));
    }

    QChar decimalChar(const Nls& nls) const {
        return decimal_ == 'D' ? nls.decimal : QLatin1Char('.');
    }

    // Without FM the result has a fixed width: the model's positions plus one for the sign.
    qsizetype width() const {
        qsizetype w = static_cast<qsizetype>(integer_.size() + fraction_.size());
        w += (decimal_ != 0 ? 1 : 0) + (dollar_ ? 1 : 0) + (sign_ == Sign::Brackets ? 2 : 1);
        if (mode_ == Mode::Scientific) {
            w += 4;
        }
        return w;
    }

    QString decorate(const QString& core, bool negative) const {
        QString prefix;
        QString suffix;
        switch (sign_) {
        case Sign::Auto:
            prefix = QLatin1String(negative ? "-" : "");
            break;
        case Sign::Leading:
            prefix = QLatin1Char(negative ? '-' : '+');
            break;
        case Sign::Trailing:
            suffix = QLatin1Char(negative ? '-' : '+');
            break;
        case Sign::Minus:
            suffix = QLatin1String(negative ? "-" : (fm_ ? "" : " "));
            break;
        case Sign::Brackets:
            prefix = QLatin1String(negative ? "<" : (fm_ ? "" : " "));
            suffix = QLatin1String(negative ? ">" : (fm_ ? "" : " "));
            break;
        }
        QString text = prefix + QLatin1String(dollar_ ? "$" : "") + core + suffix;
        return fm_ ? text : text.rightJustified(width(), QLatin1Char(' '));
    }

    Mode mode_ = Mode::Fixed;
    Sign sign_ = Sign::Auto;
    bool fm_ = false;
    bool dollar_ = false;
    bool blankZero_ = false;
    std::string integer_;  // '9', '0', 'G' and ',' positions left of the decimal character
    std::string fraction_; // '9' and '0' positions right of it
    char decimal_ = 0;     // 'D', '.' or none
    int vDigits_ = 0;
    qsizetype hexSlots_ = 0;
    qsizetype hexZeros_ = 0;
    bool hexLower_ = false;
};

// ---------------------------------------------------------------------------------------------
// Dates

// A day number split into its calendar day and its time of day, without going through local
// time (a wall-clock time inside a daylight-saving gap must keep its value).
struct DayParts {
    QDate date;
    qint64 msecs = 0;

    int hour() const { return static_cast<int>(msecs / 3600000); }
    int minute() const { return static_cast<int>(msecs / 60000 % 60); }
    int second() const { return static_cast<int>(msecs / 1000 % 60); }
};

DayParts split(double days) {
    // 01/01/0001 to 31/12/9999, the dates this system can hold; outside, the milliseconds
    // would not even fit in 64 bits.
    if (!(days >= -693593.0 && days < 2958466.0)) {
        fail(kBadYear);
    }
    const auto perDay = static_cast<qint64>(OleDate::kMillisPerDay);
    const qint64 total = std::llround(days * OleDate::kMillisPerDay);
    qint64 day = total / perDay;
    qint64 ms = total % perDay;
    if (ms < 0) {
        ms += perDay;
        --day;
    }
    return {QDate(1899, 12, 30).addDays(day), ms};
}

double join(QDate date, qint64 msecs) {
    if (!date.isValid() || date.year() < 1 || date.year() > 9999) {
        fail(kBadYear);
    }
    return OleDate::fromDate(date) + static_cast<double>(msecs) / OleDate::kMillisPerDay;
}

// Day of week counted from Sunday (0), as in Brazil.
int weekDayFromSunday(QDate date) {
    return date.dayOfWeek() % 7;
}

enum class DateElement {
    Literal,
    Quoted,
    Fm,
    Fx,
    Syyyy,
    Yyyy,
    Yyy,
    Yy,
    Y,
    Iyyy,
    Iyy,
    Iy,
    Rrrr,
    Rr,
    Mm,
    Mon,
    Month,
    Rm,
    Dd,
    Ddd,
    D,
    Dy,
    Day,
    Hh,
    Hh24,
    Mi,
    Ss,
    Sssss,
    Am,
    AmDots,
    J,
    Q,
    Ww,
    Iw,
    W,
    Cc,
    Scc
};

enum class LetterCase { Upper, Capital, Lower };

struct DateToken {
    DateElement element = DateElement::Literal;
    QString text;
    LetterCase letterCase = LetterCase::Upper;
};

const QStringList& romanMonths() {
    static const QStringList list = words("I II III IV V VI VII VIII IX X XI XII");
    return list;
}

class DateModel {
public:
    explicit DateModel(const QString& model) {
        struct Keyword {
            const char* text;
            DateElement element;
        };
        using E = DateElement;
        // Longest first, so that DDD is not read as DD followed by D.
        static const Keyword keywords[] = {
            {"SYYYY", E::Syyyy}, {"SSSSS", E::Sssss}, {"MONTH", E::Month}, {"YYYY", E::Yyyy},
            {"IYYY", E::Iyyy},   {"RRRR", E::Rrrr},   {"HH24", E::Hh24},   {"HH12", E::Hh},
            {"A.M.", E::AmDots}, {"P.M.", E::AmDots}, {"SCC", E::Scc},     {"YYY", E::Yyy},
            {"IYY", E::Iyy},     {"DDD", E::Ddd},     {"MON", E::Mon},     {"DAY", E::Day},
            {"YY", E::Yy},       {"IY", E::Iy},       {"RR", E::Rr},       {"MM", E::Mm},
            {"RM", E::Rm},       {"DD", E::Dd},       {"DY", E::Dy},       {"HH", E::Hh},
            {"MI", E::Mi},       {"SS", E::Ss},       {"AM", E::Am},       {"PM", E::Am},
            {"FM", E::Fm},       {"FX", E::Fx},       {"CC", E::Cc},       {"WW", E::Ww},
            {"IW", E::Iw},       {"Y", E::Y},         {"D", E::D},         {"J", E::J},
            {"Q", E::Q},         {"W", E::W}};
        const QString up = model.toUpper();
        qsizetype i = 0;
        while (i < model.size()) {
            const QChar c = model[i];
            if (c == QLatin1Char('"')) {
                const qsizetype close = model.indexOf(QLatin1Char('"'), i + 1);
                if (close < 0) {
                    fail(kBadDateModel);
                }
                tokens_.push_back({E::Quoted, model.mid(i + 1, close - i - 1), LetterCase::Upper});
                i = close + 1;
                continue;
            }
            if (!c.isLetterOrNumber()) {
                tokens_.push_back({E::Literal, QString(c), LetterCase::Upper});
                ++i;
                continue;
            }
            bool matched = false;
            for (const Keyword& k : keywords) {
                const QLatin1String word(k.text);
                if (QStringView(up).mid(i).startsWith(word)) {
                    const QString raw = model.mid(i, word.size());
                    tokens_.push_back({k.element, raw, caseOf(raw)});
                    i += word.size();
                    matched = true;
                    break;
                }
            }
            if (!matched) {
                fail(kBadDateModel);
            }
        }
    }

    QString format(double days, Language language) const {
        const DayParts p = split(days);
        const QDate d = p.date;
        const Names& names = namesOf(language);
        int isoYear = 0;
        const int isoWeek = d.weekNumber(&isoYear);
        bool fm = false;
        QString out;
        const auto number = [&](qint64 value, int width) {
            const QString digits = QString::number(value);
            out += fm ? digits : digits.rightJustified(width, QLatin1Char('0'));
        };
        const auto name = [&](const QString& text, qsizetype width, LetterCase letterCase) {
            const QString cased = applyCase(text, letterCase);
            out += fm ? cased : cased.leftJustified(width, QLatin1Char(' '));
        };
        const int hour12 = p.hour() % 12 == 0 ? 12 : p.hour() % 12;
        for (const DateToken& t : tokens_) {
            using E = DateElement;
            switch (t.element) {
            case E::Literal:
            case E::Quoted:
                out += t.text;
                break;
            case E::Fm:
                fm = !fm;
                break;
            case E::Fx:
                break;
            case E::Syyyy:
                out += QLatin1String(fm ? "" : " ");
                number(d.year(), 4);
                break;
            case E::Yyyy:
            case E::Rrrr:
                number(d.year(), 4);
                break;
            case E::Yyy:
                number(d.year() % 1000, 3);
                break;
            case E::Yy:
            case E::Rr:
                number(d.year() % 100, 2);
                break;
            case E::Y:
                number(d.year() % 10, 1);
                break;
            case E::Iyyy:
                number(isoYear, 4);
                break;
            case E::Iyy:
                number(isoYear % 1000, 3);
                break;
            case E::Iy:
                number(isoYear % 100, 2);
                break;
            case E::Mm:
                number(d.month(), 2);
                break;
            case E::Mon:
                name(names.monthsShort.at(d.month() - 1), 3, t.letterCase);
                break;
            case E::Month:
                name(names.months.at(d.month() - 1), longest(names.months), t.letterCase);
                break;
            case E::Rm:
                name(romanMonths().at(d.month() - 1), 4, t.letterCase);
                break;
            case E::Dd:
                number(d.day(), 2);
                break;
            case E::Ddd:
                number(d.dayOfYear(), 3);
                break;
            case E::D:
                number(weekDayFromSunday(d) + 1, 1);
                break;
            case E::Dy:
                name(names.daysShort.at(weekDayFromSunday(d)), 3, t.letterCase);
                break;
            case E::Day:
                name(names.days.at(weekDayFromSunday(d)), longest(names.days), t.letterCase);
                break;
            case E::Hh:
                number(hour12, 2);
                break;
            case E::Hh24:
                number(p.hour(), 2);
                break;
            case E::Mi:
                number(p.minute(), 2);
                break;
            case E::Ss:
                number(p.second(), 2);
                break;
            case E::Sssss:
                number(p.msecs / 1000, 5);
                break;
            case E::Am:
                out += applyCase(QLatin1String(p.hour() < 12 ? "AM" : "PM"), t.letterCase);
                break;
            case E::AmDots:
                out += applyCase(QLatin1String(p.hour() < 12 ? "A.M." : "P.M."), t.letterCase);
                break;
            case E::J:
                number(d.toJulianDay(), 7);
                break;
            case E::Q:
                number((d.month() - 1) / 3 + 1, 1);
                break;
            case E::Ww:
                number((d.dayOfYear() - 1) / 7 + 1, 2);
                break;
            case E::Iw:
                number(isoWeek, 2);
                break;
            case E::W:
                number((d.day() - 1) / 7 + 1, 1);
                break;
            case E::Cc:
            case E::Scc:
                number((d.year() + 99) / 100, 2);
                break;
            }
        }
        return out;
    }

    // TO_DATE, with Oracle's leniency: any punctuation matches any punctuation, numbers may
    // have fewer digits than their element, and the text may end before the model does (the
    // missing parts default to the current year and month, day 1, midnight).
    double parse(const QString& text, Language language, const SessionState& session) const {
        Fields f;
        qsizetype pos = 0;
        const qsizetype n = text.size();
        const auto skipBlanks = [&] {
            while (pos < n && text[pos] == QLatin1Char(' ')) {
                ++pos;
            }
        };
        const auto readNumber = [&](int width) {
            int value = 0;
            int count = 0;
            while (pos < n && count < width && isDigit(text[pos])) {
                value = value * 10 + (text[pos++].unicode() - '0');
                ++count;
            }
            if (count == 0) {
                fail(kNotNumeric);
            }
            return std::pair{value, count};
        };
        const auto readName = [&](std::initializer_list<const QStringList*> lists) {
            // The longest name that matches wins, so that MARÇO is not read as MAR.
            int best = -1;
            qsizetype bestLength = 0;
            for (const QStringList* list : lists) {
                for (int k = 0; k < list->size(); ++k) {
                    const QString& candidate = list->at(k);
                    if (candidate.size() > bestLength &&
                        QStringView(text).mid(pos).startsWith(candidate, Qt::CaseInsensitive)) {
                        best = k;
                        bestLength = candidate.size();
                    }
                }
            }
            pos += bestLength;
            return best;
        };
        const Names& own = namesOf(language);
        const Names& other =
            namesOf(language == Language::English ? Language::Portuguese : Language::English);
        for (size_t k = 0; k < tokens_.size(); ++k) {
            const DateToken& t = tokens_[k];
            using E = DateElement;
            if (t.element == E::Fm || t.element == E::Fx) {
                continue;
            }
            if (t.element == E::Literal) {
                while (pos < n && !text[pos].isLetterOrNumber()) {
                    ++pos;
                }
                continue;
            }
            skipBlanks();
            if (pos >= n) {
                break;
            }
            if (t.element == E::Quoted) {
                if (!QStringView(text).mid(pos).startsWith(t.text, Qt::CaseInsensitive)) {
                    fail(kLiteralMismatch);
                }
                pos += t.text.size();
                continue;
            }
            // A two-digit year element takes a four-digit year when a separator follows it.
            const bool wideYear = k + 1 == tokens_.size() || isSeparator(tokens_[k + 1].element);
            switch (t.element) {
            case E::Syyyy:
            case E::Yyyy: {
                if (t.element == E::Syyyy && pos < n && text[pos] == QLatin1Char('-')) {
                    fail(kBadYear);
                }
                if (t.element == E::Syyyy && pos < n && text[pos] == QLatin1Char('+')) {
                    ++pos;
                }
                f.year = readNumber(4).first;
                f.yearDigits = 4;
                break;
            }
            case E::Rrrr:
            case E::Rr:
            case E::Yy: {
                const auto [value, count] = readNumber(t.element == E::Rrrr || wideYear ? 4 : 2);
                f.year = value;
                f.yearDigits = count > 2 ? 4 : 2;
                f.yearRr = t.element != E::Yy;
                break;
            }
            case E::Yyy:
                f.year = readNumber(3).first;
                f.yearDigits = 3;
                break;
            case E::Y:
                f.year = readNumber(1).first;
                f.yearDigits = 1;
                break;
            case E::Mm:
                f.month = readNumber(2).first;
                break;
            case E::Mon:
            case E::Month: {
                int month = readName({&own.months, &own.monthsShort});
                if (month < 0) {
                    month = readName({&other.months, &other.monthsShort});
                }
                if (month < 0) {
                    fail(kBadMonth);
                }
                f.month = month + 1;
                break;
            }
            case E::Rm: {
                const int month = readName({&romanMonths()});
                if (month < 0) {
                    fail(kBadMonth);
                }
                f.month = month + 1;
                break;
            }
            case E::Dd:
                f.day = readNumber(2).first;
                break;
            case E::Ddd:
                f.dayOfYear = readNumber(3).first;
                break;
            case E::D:
                if (const int day = readNumber(1).first; day < 1 || day > 7) {
                    fail(kBadWeekDay);
                }
                break;
            case E::Dy:
            case E::Day:
                if (readName({&own.days, &own.daysShort}) < 0 &&
                    readName({&other.days, &other.daysShort}) < 0) {
                    fail(kBadWeekDay);
                }
                break;
            case E::Hh:
                f.hour = readNumber(2).first;
                f.hour12 = true;
                break;
            case E::Hh24:
                f.hour = readNumber(2).first;
                break;
            case E::Mi:
                f.minute = readNumber(2).first;
                break;
            case E::Ss:
                f.second = readNumber(2).first;
                break;
            case E::Sssss:
                f.secondOfDay = readNumber(5).first;
                break;
            case E::J:
                f.julian = readNumber(7).first;
                break;
            case E::Am:
            case E::AmDots: {
                static const QStringList markers = words("A.M. P.M. AM PM");
                const int marker = readName({&markers});
                if (marker < 0) {
                    fail("ORA-01855: AM/A.M. or PM/P.M. required");
                }
                f.pm = marker % 2 == 1;
                break;
            }
            default:
                fail("ORA-01820: format code cannot appear in date input format");
            }
        }
        skipBlanks();
        if (pos < n) {
            fail(kInputLeft);
        }
        return f.resolve(split(session.sysdate()).date);
    }

private:
    struct Fields {
        std::optional<int> year;
        int yearDigits = 4;
        bool yearRr = false;
        std::optional<int> month;
        std::optional<int> day;
        std::optional<int> dayOfYear;
        std::optional<int> julian;
        std::optional<int> hour;
        bool hour12 = false;
        std::optional<bool> pm;
        std::optional<int> minute;
        std::optional<int> second;
        std::optional<int> secondOfDay;

        int fullYear(int current) const {
            if (!year) {
                return current;
            }
            const int y = *year;
            if (yearDigits == 4) {
                return y;
            }
            if (yearRr) {
                // RR: 00-49 and 50-99 fall in the century that keeps the year near today.
                const int century = current / 100 * 100;
                const int currentTwo = current % 100;
                if (y < 50) {
                    return currentTwo < 50 ? century + y : century + 100 + y;
                }
                return currentTwo < 50 ? century - 100 + y : century + y;
            }
            const int modulus = yearDigits == 3 ? 1000 : (yearDigits == 2 ? 100 : 10);
            return current / modulus * modulus + y;
        }

        double resolve(QDate today) const {
            QDate date;
            if (julian) {
                if (*julian < 1 || *julian > 5373484) {
                    fail("ORA-01854: julian date must be between 1 and 5373484");
                }
                date = QDate::fromJulianDay(*julian);
            } else {
                const int y = fullYear(today.year());
                if (y < 1 || y > 9999) {
                    fail(kBadYear);
                }
                if (dayOfYear) {
                    if (*dayOfYear < 1 || *dayOfYear > QDate(y, 1, 1).daysInYear()) {
                        fail("ORA-01848: day of year must be between 1 and 365 (366 for leap "
                             "year)");
                    }
                    date = QDate(y, 1, 1).addDays(*dayOfYear - 1);
                } else {
                    const int m = month.value_or(today.month());
                    const int dd = day.value_or(1);
                    if (m < 1 || m > 12) {
                        fail(kBadMonth);
                    }
                    if (dd < 1 || dd > 31) {
                        fail("ORA-01847: day of month must be between 1 and last day of month");
                    }
                    if (dd > QDate(y, m, 1).daysInMonth()) {
                        fail("ORA-01839: date not valid for month specified");
                    }
                    date = QDate(y, m, dd);
                }
            }
            qint64 seconds = 0;
            if (secondOfDay) {
                if (*secondOfDay > 86399) {
                    fail("ORA-01853: seconds in day must be between 0 and 86399");
                }
                seconds = *secondOfDay;
            } else {
                int h = hour.value_or(0);
                if (hour12 && hour) {
                    if (h < 1 || h > 12) {
                        fail("ORA-01849: hour must be between 1 and 12");
                    }
                    if (pm) {
                        h = h % 12 + (*pm ? 12 : 0);
                    }
                } else if (h > 23) {
                    fail("ORA-01850: hour must be between 0 and 23");
                }
                if (minute.value_or(0) > 59) {
                    fail("ORA-01851: minutes must be between 0 and 59");
                }
                if (second.value_or(0) > 59) {
                    fail("ORA-01852: seconds must be between 0 and 59");
                }
                seconds = h * 3600 + minute.value_or(0) * 60 + second.value_or(0);
            }
            return join(date, seconds * 1000);
        }
    };

    static bool isSeparator(DateElement e) {
        return e == DateElement::Literal || e == DateElement::Quoted;
    }

    static LetterCase caseOf(const QString& raw) {
        if (raw[0].isLower()) {
            return LetterCase::Lower;
        }
        return raw.size() > 1 && raw[1].isLower() ? LetterCase::Capital : LetterCase::Upper;
    }

    static QString applyCase(const QString& upper, LetterCase letterCase) {
        switch (letterCase) {
        case LetterCase::Lower:
            return upper.toLower();
        case LetterCase::Capital:
            return upper.left(1) + upper.mid(1).toLower();
        case LetterCase::Upper:
            break;
        }
        return upper;
    }

    std::vector<DateToken> tokens_;
};

// The units of TRUNC and ROUND on dates.
enum class DateUnit {
    Century,
    Year,
    IsoYear,
    Quarter,
    Month,
    Week,
    IsoWeek,
    MonthWeek,
    WeekStart,
    Day,
    Hour,
    Minute
};

std::optional<DateUnit> dateUnit(const QString& model) {
    const QString m = model.trimmed().toUpper();
    const auto any = [&](const char* list) { return words(list).contains(m); };
    if (any("CC SCC")) {
        return DateUnit::Century;
    }
    if (any("SYYYY YYYY YEAR SYEAR YYY YY Y")) {
        return DateUnit::Year;
    }
    if (any("IYYY IYY IY I")) {
        return DateUnit::IsoYear;
    }
    if (m == QLatin1String("Q")) {
        return DateUnit::Quarter;
    }
    if (any("MONTH MON MM RM")) {
        return DateUnit::Month;
    }
    if (m == QLatin1String("WW")) {
        return DateUnit::Week;
    }
    if (m == QLatin1String("IW")) {
        return DateUnit::IsoWeek;
    }
    if (m == QLatin1String("W")) {
        return DateUnit::MonthWeek;
    }
    if (any("DAY DY D")) {
        return DateUnit::WeekStart;
    }
    if (any("DDD DD J")) {
        return DateUnit::Day;
    }
    if (any("HH HH12 HH24")) {
        return DateUnit::Hour;
    }
    if (m == QLatin1String("MI")) {
        return DateUnit::Minute;
    }
    return std::nullopt;
}

QDate isoYearStart(int isoYear) {
    const QDate jan4(isoYear, 1, 4);
    return jan4.addDays(1 - jan4.dayOfWeek());
}

double truncateDate(double days, DateUnit unit) {
    const DayParts p = split(days);
    const QDate d = p.date;
    switch (unit) {
    case DateUnit::Century:
        return join(QDate((d.year() - 1) / 100 * 100 + 1, 1, 1), 0);
    case DateUnit::Year:
        return join(QDate(d.year(), 1, 1), 0);
    case DateUnit::IsoYear: {
        int isoYear = 0;
        d.weekNumber(&isoYear);
        return join(isoYearStart(isoYear), 0);
    }
    case DateUnit::Quarter:
        return join(QDate(d.year(), (d.month() - 1) / 3 * 3 + 1, 1), 0);
    case DateUnit::Month:
        return join(QDate(d.year(), d.month(), 1), 0);
    case DateUnit::Week:
        return join(d.addDays(-(QDate(d.year(), 1, 1).daysTo(d) % 7)), 0);
    case DateUnit::IsoWeek:
        return join(d.addDays(1 - d.dayOfWeek()), 0);
    case DateUnit::MonthWeek:
        return join(d.addDays(-((d.day() - 1) % 7)), 0);
    case DateUnit::WeekStart:
        return join(d.addDays(-weekDayFromSunday(d)), 0);
    case DateUnit::Day:
        return join(d, 0);
    case DateUnit::Hour:
        return join(d, p.msecs / 3600000 * 3600000);
    case DateUnit::Minute:
        return join(d, p.msecs / 60000 * 60000);
    }
    return days;
}

double roundDate(double days, DateUnit unit) {
    const DayParts p = split(days);
    const QDate d = p.date;
    const double lower = truncateDate(days, unit);
    switch (unit) {
    case DateUnit::Century:
        return (d.year() - 1) % 100 >= 50 ? join(QDate((d.year() - 1) / 100 * 100 + 101, 1, 1), 0)
                                          : lower;
    case DateUnit::Year:
        return d.month() >= 7 ? join(QDate(d.year() + 1, 1, 1), 0) : lower;
    case DateUnit::IsoYear: {
        int isoYear = 0;
        d.weekNumber(&isoYear);
        const double upper = join(isoYearStart(isoYear + 1), 0);
        return days - lower >= upper - days ? upper : lower;
    }
    case DateUnit::Quarter: {
        const int inQuarter = (d.month() - 1) % 3;
        const bool up = inQuarter == 2 || (inQuarter == 1 && d.day() >= 16);
        return up ? join(QDate(d.year(), d.month() - inQuarter, 1).addMonths(3), 0) : lower;
    }
    case DateUnit::Month:
        return d.day() >= 16 ? join(QDate(d.year(), d.month(), 1).addMonths(1), 0) : lower;
    case DateUnit::Week:
    case DateUnit::IsoWeek:
    case DateUnit::MonthWeek:
    case DateUnit::WeekStart:
        return days - lower >= 3.5 ? lower + 7 : lower;
    case DateUnit::Day:
        return p.msecs >= 43200000 ? lower + 1 : lower;
    case DateUnit::Hour:
        return p.minute() >= 30 ? join(d, (p.hour() + 1) * qint64{3600000}) : lower;
    case DateUnit::Minute:
        return p.second() >= 30 ? join(d, (p.msecs / 60000 + 1) * 60000) : lower;
    }
    return lower;
}

// ---------------------------------------------------------------------------------------------
// Characters

using Chars = std::u32string;

Chars charsOf(const QString& text) {
    const QList<uint> ucs4 = text.toUcs4();
    return Chars(ucs4.begin(), ucs4.end());
}

QString textOf(const Chars& chars) {
    return QString::fromUcs4(chars.data(), static_cast<qsizetype>(chars.size()));
}

// The plant database's character set is Windows-1252; CHR and ASCII speak its codes.
const char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t fromCp1252(int byte) {
    return byte >= 0x80 && byte < 0xA0 ? kCp1252High[byte - 0x80] : static_cast<char32_t>(byte);
}

qint64 toCp1252(char32_t c) {
    for (int i = 0; i < 32; ++i) {
        if (kCp1252High[i] == c) {
            return 0x80 + i;
        }
    }
    return c;
}

// ---------------------------------------------------------------------------------------------
// Calls

SessionState& defaultSession() {
    static SessionState session;
    return session;
}

// The arguments and result of one call, with Oracle's conversions between text and numbers.
class Call {
public:
    Call(sqlite3_context* context, int argc, sqlite3_value** argv)
        : context_(context), argc_(argc), argv_(argv) {}

    int count() const { return argc_; }
    sqlite3_value* value(int i) const { return argv_[i]; }
    SessionState& session() const {
        return *static_cast<SessionState*>(sqlite3_user_data(context_));
    }

    // Oracle's empty string is Null.
    bool isNull(int i) const {
        const int type = sqlite3_value_type(argv_[i]);
        return type == SQLITE_NULL ||
               ((type == SQLITE_TEXT || type == SQLITE_BLOB) && sqlite3_value_bytes(argv_[i]) == 0);
    }
    bool anyNull() const {
        for (int i = 0; i < argc_; ++i) {
            if (isNull(i)) {
                return true;
            }
        }
        return false;
    }
    bool isNumeric(int i) const {
        const int type = sqlite3_value_type(argv_[i]);
        return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
    }

    Decimal number(int i) const {
        switch (sqlite3_value_type(argv_[i])) {
        case SQLITE_INTEGER:
            return Decimal::fromInteger(sqlite3_value_int64(argv_[i]));
        case SQLITE_FLOAT:
            return Decimal::fromDouble(sqlite3_value_double(argv_[i]));
        default:
            break;
        }
        const auto d = Decimal::parse(rawText(i), session().decimalSeparator);
        if (!d) {
            fail(kInvalidNumber);
        }
        return *d;
    }

    double real(int i) const {
        switch (sqlite3_value_type(argv_[i])) {
        case SQLITE_INTEGER:
            return static_cast<double>(sqlite3_value_int64(argv_[i]));
        case SQLITE_FLOAT:
            return sqlite3_value_double(argv_[i]);
        default:
            return number(i).toDouble();
        }
    }

    // Positions, lengths and counts: Oracle drops the fraction.
    qint64 integer(int i) const {
        const double v = std::trunc(real(i));
        if (std::isnan(v)) {
            fail(kInvalidNumber);
        }
        return static_cast<qint64>(std::clamp(v, -1e15, 1e15));
    }

    QString text(int i) const {
        if (isNumeric(i)) {
            return number(i).toText(session().decimalSeparator);
        }
        return rawText(i);
    }

    Chars chars(int i) const { return charsOf(text(i)); }

    // A date: a day number, or text in the session's date format.
    double date(int i) const {
        if (isNumeric(i)) {
            return real(i);
        }
        return DateModel(session().dateFormat).parse(rawText(i), Language::Portuguese, session());
    }

    void setNull() const { sqlite3_result_null(context_); }

    void setText(const QString& text) const {
        if (text.isEmpty()) {
            setNull();
            return;
        }
        const QByteArray utf8 = text.toUtf8();
        sqlite3_result_text(context_, utf8.constData(), static_cast<int>(utf8.size()),
                            SQLITE_TRANSIENT);
    }

    void setChars(const Chars& chars) const { setText(textOf(chars)); }

    void setValue(int i) const {
        if (isNull(i)) {
            setNull();
        } else {
            sqlite3_result_value(context_, argv_[i]);
        }
    }

    // Whole numbers come back as integers, as Oracle shows them without a fraction.
    void setNumber(const Decimal& d) const {
        if (const auto whole = d.toInteger()) {
            sqlite3_result_int64(context_, *whole);
        } else {
            sqlite3_result_double(context_, d.toDouble());
        }
    }

    void setReal(double v) const {
        if (!std::isfinite(v)) {
            fail(kNumericOverflow);
        }
        if (std::trunc(v) == v && std::fabs(v) < 9e18) {
            sqlite3_result_int64(context_, static_cast<sqlite3_int64>(v));
        } else {
            sqlite3_result_double(context_, v);
        }
    }

    void setInteger(sqlite3_int64 v) const { sqlite3_result_int64(context_, v); }

private:
    QString rawText(int i) const {
        sqlite3_value* v = argv_[i];
        const char* bytes = sqlite3_value_type(v) == SQLITE_BLOB
                                ? static_cast<const char*>(sqlite3_value_blob(v))
                                : reinterpret_cast<const char*>(sqlite3_value_text(v));
        return QString::fromUtf8(bytes, sqlite3_value_bytes(v));
    }

    sqlite3_context* context_;
    int argc_;
    sqlite3_value** argv_;
};

Nls nlsOf(const Call& c, int i) {
    Nls nls = sessionNls(c.session());
    if (i < c.count()) {
        applyNlsParameters(nls, c.text(i));
    }
    return nls;
}

// ---------------------------------------------------------------------------------------------
// Null handling and comparison

void nvl(const Call& c) {
    c.setValue(c.isNull(0) ? 1 : 0);
}

void nvl2(const Call& c) {
    c.setValue(c.isNull(0) ? 2 : 1);
}

// DECODE compares as the first search value's type (numbers numerically) and returns as the
// first result's type; Null matches Null.
void decode(const Call& c) {
    if (c.count() < 3) {
        fail("ORA-00938: not enough arguments for function");
    }
    const int searches = (c.count() - 1) / 2;
    const bool numeric = c.isNumeric(c.isNull(1) ? 0 : 1);
    int chosen = c.count() % 2 == 0 ? c.count() - 1 : -1;
    for (int k = 0; k < searches; ++k) {
        const int search = 1 + 2 * k;
        bool match = false;
        if (c.isNull(0) || c.isNull(search)) {
            match = c.isNull(0) && c.isNull(search);
        } else if (numeric) {
            match = compare(c.number(0), c.number(search)) == 0;
        } else {
            match = c.text(0) == c.text(search);
        }
        if (match) {
            chosen = search + 1;
            break;
        }
    }
    if (chosen < 0 || c.isNull(chosen)) {
        c.setNull();
    } else if (c.isNull(2) || c.isNumeric(2) == c.isNumeric(chosen)) {
        c.setValue(chosen);
    } else if (c.isNumeric(2)) {
        c.setNumber(c.number(chosen));
    } else {
        c.setText(c.text(chosen));
    }
}

// GREATEST and LEAST compare as the first argument's type.
void extreme(const Call& c, int direction) {
    if (c.anyNull()) {
        c.setNull();
        return;
    }
    int best = 0;
    if (c.isNumeric(0)) {
        Decimal bestValue = c.number(0);
        for (int i = 1; i < c.count(); ++i) {
            const Decimal v = c.number(i);
            if (compare(v, bestValue) * direction > 0) {
                best = i;
                bestValue = v;
            }
        }
        if (c.isNumeric(best)) {
            c.setValue(best);
        } else {
            c.setNumber(bestValue);
        }
        return;
    }
    QString bestText = c.text(0);
    for (int i = 1; i < c.count(); ++i) {
        const QString v = c.text(i);
        if (QString::compare(v, bestText) * direction > 0) {
            bestText = v;
        }
    }
    c.setText(bestText);
}

void greatest(const Call& c) {
    extreme(c, 1);
}

void least(const Call& c) {
    extreme(c, -1);
}

// ---------------------------------------------------------------------------------------------
// Conversion

void toChar(const Call& c) {
    if (c.isNull(0)) {
        c.setNull();
        return;
    }
    if (c.count() == 1) {
        c.setText(c.text(0));
        return;
    }
    if (c.anyNull()) {
        c.setNull();
        return;
    }
    const Nls nls = nlsOf(c, 2);
    const QString model = c.text(1);
    if (NumberModel::looksNumeric(model)) {
        c.setText(NumberModel(model).format(c.number(0), nls));
    } else {
        c.setText(DateModel(model).format(c.date(0), nls.language));
    }
}

void toNumber(const Call& c) {
    if (c.anyNull()) {
        c.setNull();
        return;
    }
    if (c.isNumeric(0)) {
        c.setValue(0);
        return;
    }
    if (c.count() == 1) {
        c.setNumber(c.number(0));
        return;
    }
    const QString model = c.text(1);
    if (!NumberModel::looksNumeric(model)) {
        fail(kBadNumberModel);
    }
    c.setNumber(NumberModel(model).parse(c.text(0), nlsOf(c, 2)));
}

void toDate(const Call& c) {
    if (c.anyNull()) {
        c.setNull();
        return;
    }
    const SessionState& session = c.session();
    const Nls nls = nlsOf(c, 2);
    const DateModel model(c.count() > 1 ? c.text(1) : session.dateFormat);
    if (!c.isNumeric(0)) {
        c.setReal(model.parse(c.text(0), nls.language, session));
        return;
    }
    // A number is read through its digits (20240131 with YYYYMMDD); failing that it is taken
    // as a date, which Oracle would first show in the session's date format.
    try {
        c.setReal(model.parse(c.text(0), nls.language, session));
    } catch (const OraError& asNumber) {
        const QString shown = DateModel(session.dateFormat).format(c.real(0), nls.language);
        try {
            c.setReal(model.parse(shown, nls.language, session));
        } catch (const OraError&) {
            throw asNumber;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Numbers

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
    const double quotient = Decimal::fromDouble(m / n).truncated(0).toDouble();
    const double rest = m - n * quotient;
    // Keep the 15 significant digits of the operands: 0.3 mod 0.1 is 0, not 5.5e-17.
    const double magnitude = std::max(std::fabs(m), std::fabs(n));
    const long scale = 14 - static_cast<long>(std::floor(std::log10(magnitude)));
    c.setNumber(Decimal::fromDouble(rest).rounded(scale));
}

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

// ---------------------------------------------------------------------------------------------
// Characters

void upper(const Call& c) {
    if (c.isNull(0)) {
        c.setNull();
    } else {
        c.setText(c.text(0).toUpper());
    }
}

void lower(const Call& c) {
    if (c.isNull(0)) {
        c.setNull();
    } else {
        c.setText(c.text(0).toLower());
    }
}

// Words are runs of letters and digits.
void initcap(const Call& c) {
    if (c.isNull(0)) {
        c.setNull();
        return;
    }
    QString text = c.text(0).toLower();
    bool inWord = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool wordChar = text[i].isLetterOrNumber();
        if (wordChar && !inWord) {
            text[i] = text[i].toUpper();
        }
        inWord = wordChar;
    }
    c.setText(text);
}

void length(const Call& c) {
    if (c.isNull(0)) {
        c.setNull();
    } else {
        c.setInteger(static_cast<sqlite3_int64>(c.chars(0).size()));
    }
}

// SUBSTR: position 0 counts as 1, a negative one counts from the end; Null when the position
// or the length falls outside the text.
void substr(const Call& c) {
    if (c.anyNull()) {
        c.setNull();
        return;
    }
    const Chars s = c.chars(0);
    const auto size = static_cast<qint64>(s.size());
    qint64 position = c.integer(1);
    if (position == 0) {
        position = 1;
    } else if (position < 0) {
        position += size + 1;
    }
    const qint64 available = size - position + 1;
    const qint64 wanted = c.count() > 2 ? c.integer(2) : available;
    if (position < 1 || position > size || wanted < 1) {
        c.setNull();
        return;
    }
    c.setChars(s.substr(static_cast<size_t>(position - 1),
                        static_cast<size_t>(std::min(wanted, available))));
}

// INSTR: a negative start searches backwards from that many characters before the end.
void instr(const Call& c) {
    if (c.anyNull()) {
        c.setNull();
        return;
    }
    const Chars s = c.chars(0);
    const Chars sub = c.chars(1);
    const qint64 start = c.count() > 2 ? c.integer(2) : 1;
    const qint64 occurrence = c.count() > 3 ? c.integer(3) : 1;
    if (occurrence < 1) {
        fail("ORA-01428: argument '" + std::to_string(occurrence) + "' is out of range");
    }
    const auto size = static_cast<qint64>(s.size());
    const auto width = static_cast<qint64>(sub.size());
    const auto matchesAt = [&](qint64 i) {
        return s.compare(static_cast<size_t>(i), sub.size(), sub) == 0;
    };
    qint64 found = 0;
    if (start > 0) {
        for (qint64 i = start - 1; i + width <= size; ++i) {
            if (matchesAt(i) && ++found == occurrence) {
                c.setInteger(i + 1);
                return;
            }
        }
    } else if (start < 0) {
        for (qint64 i = std::min(size + start, size - width); i >= 0; --i) {
            if (matchesAt(i) && ++found == occurrence) {
                c.setInteger(i + 1);
                return;
            }
        }
    }
    c.setInteger(0);
}

// RPAD and LPAD: the result has exactly n characters, the text cut when it is longer.
void pad(const Call& c, bool left) {
    if (c.anyNull()) {
        c.setNull();
        return;
    }
    const qint64 n = c.integer(1);
    if (n < 1) {
        c.setNull();
        return;
    }
    // A VARCHAR2 in SQL holds at most 4000 characters; Oracle cuts a longer padding there.
    const auto total = static_cast<size_t>(std::min<qint64>(n, 4000));
    Chars s = c.chars(0);
    if (s.size() >= total) {
        c.setChars(s.substr(0, total));
        return;
    }
    const Chars filler = c.count() > 2 ? c.chars(2) : Chars(1, U' ');
    Chars padding;
    while (padding.size() < total - s.size()) {
        padding += filler;
    }
    padding.resize(total - s.size());
    c.setChars(left ? padding + s : s + padding);
}

void rpad(const Call& c) {
    pad(c, false);
}

void lpad(const Call& c) {
    pad(c, true);
}

// Oracle's TRIM removes blanks only (not tabs or line breaks); LTRIM and RTRIM take a set.
void trimSides(const Call& c, bool leading, bool trailing) {
    if (c.anyNull()) {
        c.setNull();
        return;
    }
    const Chars s = c.chars(0);
    const Chars set = c.count() > 1 ? c.chars(1) : Chars(1, U' ');
    size_t begin = 0;
    size_t end = s.size();
    while (leading && begin < end && set.find(s[begin]) != Chars::npos) {
        ++begin;
    }
    while (trailing && end > begin && set.find(s[end - 1]) != Chars::npos) {
        --end;
    }
    c.setChars(s.substr(begin, end - begin));
}

void trim(const Call& c) {
    trimSides(c, true, true);
}

void ltrim(const Call& c) {
    trimSides(c, true, false);
}

void rtrim(const Call& c) {
    trimSides(c, false, true);
}

// REPLACE: a Null replacement removes the search text; a Null search leaves the text.
void replace(const Call& c) {
    if (c.isNull(0)) {
        c.setNull();
        return;
    }
    QString text = c.text(0);
    if (!c.isNull(1)) {
        text.replace(c.text(1), c.count() > 2 && !c.isNull(2) ? c.text(2) : QString());
    }
    c.setText(text);
}

// CONCAT, like ||, takes Null as the empty string.
void concat(const Call& c) {
    const QString a = c.isNull(0) ? QString() : c.text(0);
    const QString b = c.isNull(1) ? QString() : c.text(1);
    c.setText(a + b);
}

void chr(const Call& c) {
    if (c.isNull(0)) {
        c.setNull();
        return;
    }
    // Single-byte character set: CHR takes its argument modulo 256.
    const int byte = static_cast<int>(((c.integer(0) % 256) + 256) % 256);
    c.setChars(Chars(1, fromCp1252(byte)));
}

void ascii(const Call& c) {
    if (c.isNull(0)) {
        c.setNull();
        return;
    }
    c.setInteger(toCp1252(c.chars(0).front()));
}

// ---------------------------------------------------------------------------------------------
// Dates

void addMonths(const Call& c) {
    if (c.anyNull()) {
        c.setNull();
        return;
    }
    const DayParts p = split(c.date(0));
    const QDate target =
        QDate(p.date.year(), p.date.month(), 1)
            .addMonths(static_cast<int>(std::clamp<qint64>(c.integer(1), -120000, 120000)));
    if (!target.isValid()) {
        fail(kBadYear);
    }
    // The last day of a month goes to the last day of the target month.
    const int day = p.date.day() == p.date.daysInMonth()
                        ? target.daysInMonth()
                        : std::min(p.date.day(), target.daysInMonth());
    c.setReal(join(QDate(target.year(), target.month(), day), p.msecs));
}

void lastDay(const Call& c) {
    if (c.isNull(0)) {
        c.setNull();
        return;
    }
    const DayParts p = split(c.date(0));
    c.setReal(join(QDate(p.date.year(), p.date.month(), p.date.daysInMonth()), p.msecs));
}

// Whole months when the days of month match or both are month ends; otherwise the rest is
// counted in 31-day months, time of day included.
void monthsBetween(const Call& c) {
    if (c.anyNull()) {
        c.setNull();
        return;
    }
    const DayParts a = split(c.date(0));
    const DayParts b = split(c.date(1));
    double months = (a.date.year() - b.date.year()) * 12.0 + (a.date.month() - b.date.month());
    const bool bothLast =
        a.date.day() == a.date.daysInMonth() && b.date.day() == b.date.daysInMonth();
    if (a.date.day() != b.date.day() && !bothLast) {
        const double days = (a.date.day() - b.date.day()) +
                            static_cast<double>(a.msecs - b.msecs) / OleDate::kMillisPerDay;
        months += days / 31.0;
    }
    c.setNumber(Decimal::fromDouble(months));
}

void nextDay(const Call& c) {
    if (c.anyNull()) {
        c.setNull();
        return;
    }
    const double day = c.date(0);
    const QString name = c.text(1).trimmed();
    int target = -1;
    for (const Language language : {Language::Portuguese, Language::English}) {
        const Names& names = namesOf(language);
        for (int k = 0; k < 7 && target < 0; ++k) {
            if (name.compare(names.days.at(k), Qt::CaseInsensitive) == 0 ||
                name.compare(names.daysShort.at(k), Qt::CaseInsensitive) == 0) {
                target = k;
            }
        }
    }
    if (target < 0) {
        fail(kBadWeekDay);
    }
    const int ahead = (target - weekDayFromSunday(split(day).date) + 7) % 7;
    c.setReal(day + (ahead == 0 ? 7 : ahead));
}

// Oracle's DATE has whole seconds.
void sysdate(const Call& c) {
    const DayParts p = split(c.session().sysdate());
    c.setReal(join(p.date, p.msecs / 1000 * 1000));
}

void user(const Call& c) {
    c.setText(c.session().user);
}

// ---------------------------------------------------------------------------------------------
// Registration

template <void (*Body)(const Call&)>
void invoke(sqlite3_context* context, int argc, sqlite3_value** argv) {
    try {
        Body(Call(context, argc, argv));
    } catch (const OraError& e) {
        sqlite3_result_error(context, e.what(), -1);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(context);
    }
}

using Entry = void (*)(sqlite3_context*, int, sqlite3_value**);

struct Function {
    const char* name;
    int minArgs;
    int maxArgs; // -1: any number
    bool deterministic;
    Entry entry;
};

const Function kFunctions[] = {
    {"nvl", 2, 2, true, &invoke<nvl>},
    {"nvl2", 3, 3, true, &invoke<nvl2>},
    {"decode", 0, -1, true, &invoke<decode>},
    {"greatest", 0, -1, true, &invoke<greatest>},
    {"least", 0, -1, true, &invoke<least>},
    {"to_char", 1, 3, true, &invoke<toChar>},
    {"to_number", 1, 3, true, &invoke<toNumber>},
    // TO_DATE fills a missing year or month from the clock.
    {"to_date", 1, 3, false, &invoke<toDate>},
    {"round", 1, 2, true, &invoke<roundFunction>},
    {"trunc", 1, 2, true, &invoke<truncFunction>},
    {"mod", 2, 2, true, &invoke<mod>},
    {"floor", 1, 1, true, &invoke<floorFunction>},
    {"ceil", 1, 1, true, &invoke<ceilFunction>},
    {"abs", 1, 1, true, &invoke<absFunction>},
    {"sign", 1, 1, true, &invoke<signFunction>},
    {"upper", 1, 1, true, &invoke<upper>},
    {"lower", 1, 1, true, &invoke<lower>},
    {"initcap", 1, 1, true, &invoke<initcap>},
    {"length", 1, 1, true, &invoke<length>},
    {"substr", 2, 3, true, &invoke<substr>},
    {"instr", 2, 4, true, &invoke<instr>},
    {"rpad", 2, 3, true, &invoke<rpad>},
    {"lpad", 2, 3, true, &invoke<lpad>},
    {"trim", 1, 2, true, &invoke<trim>},
    {"ltrim", 1, 2, true, &invoke<ltrim>},
    {"rtrim", 1, 2, true, &invoke<rtrim>},
    {"replace", 2, 3, true, &invoke<replace>},
    {"concat", 2, 2, true, &invoke<concat>},
    {"chr", 1, 1, true, &invoke<chr>},
    {"ascii", 1, 1, true, &invoke<ascii>},
    {"add_months", 2, 2, true, &invoke<addMonths>},
    {"last_day", 1, 1, true, &invoke<lastDay>},
    {"months_between", 2, 2, true, &invoke<monthsBetween>},
    {"next_day", 2, 2, true, &invoke<nextDay>},
    {"sysdate", 0, 0, false, &invoke<sysdate>},
    {"user", 0, 0, false, &invoke<user>},
};

} // namespace

void OracleFunctions::registerAll(sqlite3* db, SessionState* session) {
    void* state = session != nullptr ? session : &defaultSession();
    for (const Function& f : kFunctions) {
        const int flags = SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
        // One registration per arity, so that ours win over SQLite's built-ins of that name.
        const int first = f.maxArgs < 0 ? -1 : f.minArgs;
        const int last = f.maxArgs < 0 ? -1 : f.maxArgs;
        for (int n = first; n <= last; ++n) {
            const int rc = sqlite3_create_function_v2(db, f.name, n, flags, state, f.entry, nullptr,
                                                      nullptr, nullptr);
            if (rc != SQLITE_OK) {
                throw std::runtime_error(std::string("registering ") + f.name + ": " +
                                         sqlite3_errstr(rc));
            }
        }
    }
}

} // namespace korvo::hostdb
