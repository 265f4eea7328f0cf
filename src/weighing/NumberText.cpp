#include "weighing/NumberText.h"

#include <QLocale>

#include <charconv>
#include <string>

namespace korvo::weighing {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The plain ASCII form "[-]digits[.digits][e[-]digits]" of the text, or empty when the text is
// not a number written that way.
std::string normalised(const QString& text, QChar decimalSeparator) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char(' '))
        --end;
    std::string out;
    out.reserve(static_cast<std::size_t>(end - begin));
    for (qsizetype i = begin; i < end; ++i) {
        const QChar c = text.at(i);
        if (c == decimalSeparator)
            out += '.';
        else if (c.unicode() < 0x80 && c != QLatin1Char('.'))
            out += static_cast<char>(c.unicode());
        else
            return {};
    }
    std::size_t i = 0;
    if (i < out.size() && (out[i] == '+' || out[i] == '-'))
        ++i;
    std::size_t digits = 0;
    while (i < out.size() && isDigit(out[i]))
        ++i, ++digits;
    if (i < out.size() && out[i] == '.') {
        ++i;
        while (i < out.size() && isDigit(out[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return {};
    if (i < out.size() && (out[i] == 'e' || out[i] == 'E')) {
        ++i;
        if (i < out.size() && (out[i] == '+' || out[i] == '-'))
            ++i;
        std::size_t exponentDigits = 0;
        while (i < out.size() && isDigit(out[i]))
            ++i, ++exponentDigits;
        if (exponentDigits == 0)
            return {};
    }
    if (i != out.size())
        return {};
    if (out.front() == '+')
        out.erase(0, 1);
    return out;
}

} // namespace

std::optional<long double> NumberText::parse(const QString& text, QChar decimalSeparator) {
    const std::string plain = normalised(text, decimalSeparator);
    if (plain.empty())
        return std::nullopt;
    long double value = 0;
    const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (error != std::errc() || end != plain.data() + plain.size())
        return std::nullopt;
    return value;
}

QChar NumberText::localeDecimalSeparator() {
    const QString separator = QLocale().decimalPoint();
    return separator.isEmpty() ? QLatin1Char('.') : separator.front();
}

QChar NumberText::localeGroupSeparator() {
    const QString separator = QLocale().groupSeparator();
    return separator.isEmpty() ? QChar() : separator.front();
}

} // namespace korvo::weighing
