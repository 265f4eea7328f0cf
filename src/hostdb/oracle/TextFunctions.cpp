// Oracle's character functions with Oracle's rules: the empty string is Null, positions and
// lengths count Unicode characters, CHR and ASCII speak the plant's Windows-1252 codes.

#include "hostdb/oracle/Call.h"
#include "hostdb/oracle/OracleFunctionSupport.h"

#include <QList>
#include <QString>

#include <sqlite3.h>

#include <algorithm>
#include <string>

namespace korvo::hostdb::oracle {

namespace {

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

// Text without surrogate pairs has one character per QChar: it is padded as it stands.
bool oneUnitPerCharacter(const QString& text) {
    return std::none_of(text.cbegin(), text.cend(), [](QChar ch) { return ch.isSurrogate(); });
}

} // namespace

Chars charsOf(const QString& text) {
    const QList<uint> ucs4 = text.toUcs4();
    return Chars(ucs4.begin(), ucs4.end());
}

QString textOf(const Chars& chars) {
    return QString::fromUcs4(chars.data(), static_cast<qsizetype>(chars.size()));
}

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
    const QString text = c.text(0);
    const QString fill = c.count() > 2 ? c.text(2) : QStringLiteral(" ");
    if (oneUnitPerCharacter(text) && oneUnitPerCharacter(fill)) {
        const auto size = static_cast<qsizetype>(total);
        if (text.size() >= size) {
            c.setText(text.left(size));
            return;
        }
        const qsizetype missing = size - text.size();
        const QString padding = fill.repeated(missing / fill.size() + 1).left(missing);
        c.setText(left ? padding + text : text + padding);
        return;
    }
    Chars s = charsOf(text);
    if (s.size() >= total) {
        c.setChars(s.substr(0, total));
        return;
    }
    const Chars filler = charsOf(fill);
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

} // namespace korvo::hostdb::oracle
