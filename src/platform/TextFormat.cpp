#include "platform/TextFormat.h"

#include "platform/OleDate.h"

#include <QLocale>

#include <cmath>

namespace korvo {

QString TextFormat::trim(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

QString TextFormat::visible(const QString& text) {
    QString result = text;
    for (QChar& c : result)
        if (c.unicode() < 32 || c.unicode() == 127)
            c = QLatin1Char('?');
    return result;
}

QString TextFormat::formatGeneral(double value) {
    QLocale locale;
    // A whole number below 15 digits is its digits: ids and counts, several a box, skip the
    // general formatting of a double.
    if (value == std::trunc(value) && std::fabs(value) < 1e15 &&
        !(value == 0 && std::signbit(value)) && locale.zeroDigit() == QLatin1String("0")) {
        const auto whole = static_cast<qint64>(value);
        return whole < 0 ? locale.negativeSign() + QString::number(-whole) : QString::number(whole);
    }
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = locale.toString(value, 'g', 15);
    // The platform writes exponents as "1E20" / "1E-5".
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    if (e >= 0) {
        QString exponent = text.mid(e + 1);
        if (exponent.startsWith(QLatin1Char('+')))
            exponent.remove(0, 1);
        while (exponent.size() > 1 &&
               (exponent.startsWith(QLatin1Char('0')) || exponent.startsWith(QLatin1String("-0"))))
            exponent.remove(exponent.startsWith(QLatin1Char('-')) ? 1 : 0, 1);
        text = text.left(e) + QLatin1Char('E') + exponent;
    }
    return text;
}

QString TextFormat::formatDateTime(double days) {
    const QDateTime dt = OleDate::toDateTime(days);
    QString text = dt.date().toString(QStringLiteral("dd/MM/yyyy"));
    if (dt.time().msecsSinceStartOfDay() != 0)
        text += QLatin1Char(' ') + dt.time().toString(QStringLiteral("hh:mm:ss"));
    return text;
}

namespace {
unsigned codeOf(QChar c) {
    return c.unicode();
}

unsigned codeOf(char c) {
    return static_cast<unsigned char>(c);
}

template <typename Text> std::optional<qint64> wholeNumberOf(const Text& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    const auto code = [&text](qsizetype i) { return codeOf(text[i]); };
    while (begin < end && code(begin) <= 32)
        ++begin;
    while (end > begin && code(end - 1) <= 32)
        --end;
    const bool negative = begin < end && code(begin) == '-';
    const qsizetype first = negative ? begin + 1 : begin;
    if (first == end || end - first > 15)
        return std::nullopt;
    qint64 value = 0;
    for (qsizetype i = first; i < end; ++i) {
        if (code(i) < '0' || code(i) > '9')
            return std::nullopt;
        value = value * 10 + (code(i) - '0');
    }
    return negative ? -value : value;
}
} // namespace

std::optional<qint64> TextFormat::plainInteger(QStringView text) {
    return wholeNumberOf(text);
}

std::optional<qint64> TextFormat::plainInteger(QByteArrayView utf8) {
    return wholeNumberOf(utf8);
}

double TextFormat::parseNumber(const QString& text, bool* ok) {
    // Zero keeps its sign ("-0") only through the locale's reading.
    if (const std::optional<qint64> whole = plainInteger(text); whole && *whole != 0) {
        if (ok)
            *ok = true;
        return static_cast<double>(*whole);
    }
    const QString t = trim(text);
    QLocale locale;
    bool good = false;
    double value = locale.toDouble(t, &good);
    if (!good)
        value = QLocale::c().toDouble(t, &good);
    if (ok)
        *ok = good;
    return good ? value : 0.0;
}

double TextFormat::parseDateTime(const QString& text, bool* ok) {
    const QString t = trim(text);
    static const char* const kFormats[] = {"dd/MM/yyyy", "dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm",
                                           "d/M/yyyy"};
    for (const char* format : kFormats) {
        const QDateTime dt = QDateTime::fromString(t, QLatin1String(format));
        if (dt.isValid()) {
            if (ok)
                *ok = true;
            return OleDate::fromDateTime(dt);
        }
    }
    if (ok)
        *ok = false;
    return 0.0;
}

} // namespace korvo
