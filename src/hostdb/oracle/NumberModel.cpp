/*
 * Reads a number format model once in the constructor, then uses it in both directions: format()
 * writes a Decimal as text and parse() reads text back. The constructor sorts the model into a
 * mode, a sign style, flags and the digit positions on each side of the decimal character; after
 * that the object does not change. Fixed models lay digits into those positions, hexadecimal ones
 * have their own pair of methods, and TM models rely on Decimal. decorate() adds sign, currency
 * and padding last, using the same width() that sizes the overflow marks.
 */
#include "hostdb/oracle/NumberModel.h"

#include <algorithm>
#include <cstdint>

namespace korvo::hostdb::oracle {

// A quick test of characters only, without regard to order: "9.9.9" passes here and fails in the
// constructor. The digit requirement turns away date models such as "MI" or "DD", whose letters
// are all number elements.
bool NumberModel::looksNumeric(const QString& model) {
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

NumberModel::NumberModel(const QString& model) {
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
    // Hexadecimal models go on in their original case, because a lower-case x chooses the digits'
    // case.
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
        // After EEEE only a sign element may follow.
        if (mode_ == Mode::Scientific && c != QLatin1Char('S') &&
            !ahead.startsWith(QLatin1String("MI")) && !ahead.startsWith(QLatin1String("PR"))) {
            fail(kBadNumberModel);
        }
        if (c == QLatin1Char('9') || c == QLatin1Char('0')) {
            const char slot = static_cast<char>(c.unicode());
            // Digits after V join the integer part, since the output has no decimal character
            // there; vDigits_ remembers how far to shift the value.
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
            // V and a decimal character exclude each other, whichever comes first.
            afterV = true;
        } else if (c == QLatin1Char('S') && sign_ == Sign::Auto && (i == first || i == n - 1)) {
            // S counts only as the first element after FM or as the very last one. MI and PR below
            // must be all that is left of the model, and a second sign element is rejected.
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
    // Sign, currency or a decimal character alone do not make a model.
    if (digitSlots() + fraction_.size() == 0) {
        fail(kBadNumberModel);
    }
}

QString NumberModel::format(const Decimal& value, const Nls& nls) const {
    switch (mode_) {
    case Mode::Text:
        return value.toText(nls.decimal);
    case Mode::TextScientific:
        return value.scientific(nls.decimal, value.isZero() ? 0 : value.digits.size() - 1);
    case Mode::Hex:
        return formatHex(value);
    case Mode::Scientific:
        // scientific() writes the magnitude only, so the sign is passed on separately.
        return decorate(value.scientific(decimalChar(nls), fraction_.size()), value.negative);
    case Mode::Fixed:
        break;
    }
    Decimal scaled = value;
    // V multiplies by ten for each digit after it: 12.5 in 99V9 becomes 125. Zero is skipped
    // because its exponent must stay 0.
    if (!scaled.isZero()) {
        scaled.exponent += vDigits_;
    }
    const Decimal r = scaled.rounded(static_cast<long>(fraction_.size()));
    // Tested after rounding, so 0.4 under B9 is blank too.
    if (blankZero_ && r.isZero()) {
        return fm_ ? QString() : QString(width(), QLatin1Char(' '));
    }
    std::string whole = r.integerDigits();
    const size_t positions = digitSlots();
    // Whole digits are never cut: 1234 in 999 gives "####", three positions plus the sign's.
    if (whole.size() > positions) {
        return QString(width(), QLatin1Char('#'));
    }
    if (whole.empty() && r.isZero() && positions > 0) {
        // A zero value still shows its units digit. (Appended rather than assigned: GCC 12
        // takes an assignment of a literal here for an overlapping copy, bug 105329.)
        whole.push_back('0');
    }
    // The leftmost 0 of the integer part zero-fills every digit position to its right.
    const size_t zeroFrom = std::min(integer_.find('0'), integer_.size());
    QString body;
    size_t slot = 0;
    bool shown = false;
    for (size_t i = 0; i < integer_.size(); ++i) {
        const char kind = integer_[i];
        if (kind == '9' || kind == '0') {
            // Positions are matched to digits from the right. For 42 in 0G999 the first two digit
            // positions lie beyond the number and get zeros, so the text is 0, the group
            // character, then 042.
            const size_t fromRight = positions - 1 - slot++;
            if (fromRight < whole.size()) {
                body += QLatin1Char(whole[whole.size() - 1 - fromRight]);
                shown = true;
            } else {
                shown = i >= zeroFrom;
                body += QLatin1Char(shown ? '0' : ' ');
            }
        } else {
            // A group character appears only once a digit or filled zero stands to its left;
            // before that it leaves a blank.
            const QChar group = kind == 'G' ? nls.group : QLatin1Char(',');
            body += shown ? group : QLatin1Char(' ');
        }
    }
    if (decimal_ != 0) {
        body += decimalChar(nls);
        std::string fraction = r.fractionDigits();
        // Rounding left at most this many decimals, so resizing only restores trailing zeros that
        // normalize() removed.
        fraction.resize(fraction_.size(), '0');
        if (fm_) {
            // Fill mode drops trailing zeros that only a 9 asked for.
            size_t keep = fraction.size();
            // 1.5 in FM9.99 ends as "1.5" but in FM9.90 as "1.50". The decimal character stays
            // even when all decimals go, as in "2.".
            while (keep > 0 && fraction_[keep - 1] == '9' && fraction[keep - 1] == '0') {
                --keep;
            }
            fraction.resize(keep);
        }
        body += QString::fromLatin1(fraction);
    }
    // Unused positions are removed so that sign and currency stand next to the first digit;
    // decorate() pads again on the left. The sign comes from the rounded value, so -0.001 in 9.99
    // shows no minus.
    qsizetype lead = 0;
    while (lead < body.size() && body[lead] == QLatin1Char(' ')) {
        ++lead;
    }
    return decorate(body.mid(lead), r.negative);
}

Decimal NumberModel::parse(const QString& input, const Nls& nls) const {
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
    // The sign is taken off before the currency, so "-$12" is read and "$-12" is not. Where it is
    // looked for depends on the sign style, and a missing sign means positive.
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
    // Only group characters that the model contains are accepted. They are skipped anywhere left
    // of the decimal character without checking their place, so "1,2,3" reads as 123 under 9,999.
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
        } else if (mode_ == Mode::Scientific && (c == QLatin1Char('E') || c == QLatin1Char('e'))) {
            // The rest of the text must be a whole power of ten. "1.5E+03" leaves digits "15" and
            // exponent 1 + 3 = 4, or 1500.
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
    // This has to come before leading zeros are erased, or "0" would look like missing digits.
    if (whole.empty() && fraction.empty()) {
        fail(kInvalidNumber);
    }
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
    // Leading zeros do not use up positions, but trailing decimals do: "007" fits 9, while "1.50"
    // does not fit 9.9.
    if (mode_ == Mode::Fixed &&
        (whole.size() > digitSlots() || fraction.size() > fraction_.size())) {
        fail(kInvalidNumber);
    }
    Decimal d;
    d.negative = negative;
    d.digits = whole + fraction;
    // Undoes the shift of V: "125" under 99V9 gets exponent 3 - 1 = 2, which is 12.5.
    d.exponent = static_cast<int>(static_cast<long>(whole.size()) + power) - vDigits_;
    d.normalize();
    return d;
}

void NumberModel::parseHex(const QString& model) {
    mode_ = Mode::Hex;
    for (const QChar c : model) {
        // The two counters are equal only until the first X, so a 0 after an X is rejected. Zeros
        // count as positions too: 0XX has three.
        if (c == QLatin1Char('0') && hexSlots_ == hexZeros_) {
            ++hexZeros_;
        } else if (c.toUpper() != QLatin1Char('X')) {
            fail(kBadNumberModel);
        }
        ++hexSlots_;
    }
    hexLower_ = model.contains(QLatin1Char('x'));
}

QString NumberModel::formatHex(const Decimal& value) const {
    const Decimal r = value.rounded(0);
    const auto number = r.toInteger();
    const QString overflow(hexSlots_ + 1, QLatin1Char('#'));
    // Negative numbers, and those toInteger() refuses for having more than 18 digits, are shown as
    // overflow.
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
    // Without FM one extra column is kept on the left, as in other models: 255 in XXXX is three
    // blanks and FF.
    return fm_ ? hex : hex.rightJustified(hexSlots_ + 1, QLatin1Char(' '));
}

Decimal NumberModel::parseHexText(const QString& s) const {
    std::uint64_t value = 0;
    if (s.isEmpty() || s.size() > hexSlots_) {
        fail(kInvalidNumber);
    }
    for (const QChar c : s) {
        bool ok = false;
        const int digit = QString(c).toInt(&ok, 16);
        // Checked before multiplying by 16, so the shift cannot push bits out of the 64. A sign is
        // no hexadecimal digit and fails here.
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

// Group characters are stored in integer_ but hold no digit, so they are left out; digits after V
// are counted.
size_t NumberModel::digitSlots() const {
    return static_cast<size_t>(std::count(integer_.begin(), integer_.end(), '9') +
                               std::count(integer_.begin(), integer_.end(), '0'));
}

QChar NumberModel::decimalChar(const Nls& nls) const {
    return decimal_ == 'D' ? nls.decimal : QLatin1Char('.');
}

// For $9,999.99 this is 5 + 2 positions, then one each for the point, the currency and the sign:
// 10, just enough for "-$1,234.50". The 4 added for scientific models is the room for "E+00".
qsizetype NumberModel::width() const {
    qsizetype w = static_cast<qsizetype>(integer_.size() + fraction_.size());
    w += (decimal_ != 0 ? 1 : 0) + (dollar_ ? 1 : 0) + (sign_ == Sign::Brackets ? 2 : 1);
    if (mode_ == Mode::Scientific) {
        w += 4;
    }
    return w;
}

// A leading sign goes outside the currency. Without FM, MI and PR put blanks where a positive
// number has no mark, so digits line up: in 999PR, -12 gives " <12>" and 12 gives "  12 ". Padding
// never shortens text that is wider than the width.
QString NumberModel::decorate(const QString& core, bool negative) const {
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

} // namespace korvo::hostdb::oracle
