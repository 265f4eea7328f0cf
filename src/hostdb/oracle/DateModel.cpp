/*
 * Compiles a date format model into a list of tokens, then walks that list either to write a day
 * number as text or to read a text back into one. The list is filled only during construction;
 * formatting and parsing keep their progress in local variables, so one model can serve many
 * calls. Reading first collects the parts in a Fields record and combines them only after the
 * whole text is consumed, because a day may come before the month and year that decide whether it
 * is valid. Errors leave through fail, mostly with Oracle's own codes.
 */
#include "hostdb/oracle/DateModel.h"

#include "hostdb/SessionState.h"

#include <QDate>
#include <QStringList>

#include <initializer_list>
#include <optional>
#include <utility>

namespace korvo::hostdb::oracle {

namespace {

// The position in the list is the month minus one, both for writing and for reading.
const QStringList& romanMonths() {
    static const QStringList list = words("I II III IV V VI VII VIII IX X XI XII");
    return list;
}

} // namespace

// An empty optional means the text gave no such part, which differs from a zero that was read. If
// a model repeats an element, the later value replaces the earlier one.
struct DateModel::Fields {
    std::optional<int> year;
    // How many digits the year counts as having. 4 means it is complete and is taken as it stands;
    // fewer means fullYear must supply the leading digits.
    int yearDigits = 4;
    // Selects the RR century rule; it has no effect when yearDigits is 4.
    bool yearRr = false;
    std::optional<int> month;
    std::optional<int> day;
    std::optional<int> dayOfYear;
    std::optional<int> julian;
    std::optional<int> hour;
    bool hour12 = false;
    // Empty when no marker was read. It is used only together with hour12, so a marker beside HH24
    // alone does not change the hour.
    std::optional<bool> pm;
    std::optional<int> minute;
    std::optional<int> second;
    std::optional<int> secondOfDay;

    // Completes a shortened year from the current one, and returns the current year when none was
    // read.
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
                // With 2024 as the current year, 30 becomes 2030 and 75 becomes 1975; with 2060,
                // 30 becomes 2130 and 75 becomes 2075.
                return currentTwo < 50 ? century + y : century + 100 + y;
            }
            return currentTwo < 50 ? century - 100 + y : century + y;
        }
        // Without RR the leading digits of the current year are kept, however far away the result
        // is: in 2024, YY with 99 gives 2099, YYY with 987 gives 2987 and Y with 5 gives 2025.
        const int modulus = yearDigits == 3 ? 1000 : (yearDigits == 2 ? 100 : 10);
        return current / modulus * modulus + y;
    }

    // Where parts overlap, the more complete one wins without a comparison: a Julian day over
    // everything else about the date, a day of the year over month and day, and seconds of the day
    // over hour, minute and second.
    double resolve(QDate today) const {
        QDate date;
        if (julian) {
            // The upper limit is 31/12/9999. Low numbers pass this test but lie before year 1, and
            // join refuses them at the end.
            if (*julian < 1 || *julian > 5373484) {
                fail("ORA-01854: julian date must be between 1 and 5373484");
            }
            date = QDate::fromJulianDay(*julian);
        } else {
            const int y = fullYear(today.year());
            // Has to precede the QDate calls below, which rely on a year that exists.
            if (y < 1 || y > 9999) {
                fail(kBadYear);
            }
            if (dayOfYear) {
                if (*dayOfYear < 1 || *dayOfYear > QDate(y, 1, 1).daysInYear()) {
                    fail("ORA-01848: day of year must be between 1 and 365 (366 for leap "
                         "year)");
                }
                // Day 60 is February 29 in 2024 and March 1 in 2023.
                date = QDate(y, 1, 1).addDays(*dayOfYear - 1);
            } else {
                // Only the month falls back to today's; a missing day is the 1st, so a text with
                // just a year gives the first of the current month in that year.
                const int m = month.value_or(today.month());
                const int dd = day.value_or(1);
                if (m < 1 || m > 12) {
                    fail(kBadMonth);
                }
                if (dd < 1 || dd > 31) {
                    fail("ORA-01847: day of month must be between 1 and last day of month");
                }
                // Comes after the month check, since the month's length is known only for a real
                // month. Day 32 fails the test above, while February 30 passes it and fails here
                // with the other message.
                if (dd > QDate(y, m, 1).daysInMonth()) {
                    fail("ORA-01839: date not valid for month specified");
                }
                date = QDate(y, m, dd);
            }
        }
        qint64 seconds = 0;
        if (secondOfDay) {
            // No lower limit is needed, as readNumber takes digits only and cannot return a
            // negative value.
            if (*secondOfDay > 86399) {
                fail("ORA-01853: seconds in day must be between 0 and 86399");
            }
            seconds = *secondOfDay;
        } else {
            int h = hour.value_or(0);
            // The range 1 to 12 is enforced only if an hour was actually read; a text that ended
            // earlier leaves midnight.
            if (hour12 && hour) {
                if (h < 1 || h > 12) {
                    fail("ORA-01849: hour must be between 1 and 12");
                }
                if (pm) {
                    // The remainder turns 12 into 0 before the afternoon is added: 12 AM gives 0,
                    // 12 PM gives 12 and 1 PM gives 13.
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

// Takes the first keyword that fits at each position, so elements need no separator: HH24MISS
// becomes HH24, MI and SS.
DateModel::DateModel(const QString& model) {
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
    // Keywords are compared with this capitalised copy, while the token text is cut from the
    // original, whose letter case decides how names are written.
    const QString up = model.toUpper();
    qsizetype i = 0;
    while (i < model.size()) {
        const QChar c = model[i];
        if (c == QLatin1Char('"')) {
            // Quoted text is kept as written, without its quotes, and a quote that is never closed
            // makes the whole model invalid.
            const qsizetype close = model.indexOf(QLatin1Char('"'), i + 1);
            if (close < 0) {
                fail(kBadDateModel);
            }
            tokens_.push_back({E::Quoted, model.mid(i + 1, close - i - 1), LetterCase::Upper});
            i = close + 1;
            continue;
        }
        // Each punctuation mark or blank becomes a token of its own. The dots of A.M. and P.M. do
        // not get here, as the keyword that starts at the letter takes them in.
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
        // Letters and digits must belong to a keyword: in YYYY-MM-DDTHH24 the T stops the reading,
        // and it has to be quoted to pass.
        if (!matched) {
            fail(kBadDateModel);
        }
    }
}

// Splits the day number once and appends each token's text in turn, with number and name doing the
// padding.
QString DateModel::format(double days, Language language) const {
    const DayParts p = split(days);
    const QDate d = p.date;
    const Names& names = namesOf(language);
    int isoYear = 0;
    // The ISO year goes with the ISO week and not with the calendar year: 01/01/2021 has IW 53 and
    // IYYY 2020.
    const int isoWeek = d.weekNumber(&isoYear);
    bool fm = false;
    QString out;
    // Pads with zeros up to the width, but never cuts: month 5 is written 05, or 5 under FM.
    const auto number = [&](qint64 value, int width) {
        const QString digits = QString::number(value);
        out += fm ? digits : digits.rightJustified(width, QLatin1Char('0'));
    };
    // Pads with trailing blanks. Callers pass the length of the longest name for full names, so
    // that columns of dates line up unless FM is on.
    const auto name = [&](const QString& text, qsizetype width, LetterCase letterCase) {
        const QString cased = applyCase(text, letterCase);
        out += fm ? cased : cased.leftJustified(width, QLatin1Char(' '));
    };
    // Hours 0 and 12 are both written as 12; 13 becomes 1.
    const int hour12 = p.hour() % 12 == 0 ? 12 : p.hour() % 12;
    for (const DateToken& t : tokens_) {
        using E = DateElement;
        switch (t.element) {
        case E::Literal:
        case E::Quoted:
            out += t.text;
            break;
        case E::Fm:
            // FM is a switch, so a second FM in the model brings the padding back for what
            // follows.
            fm = !fm;
            break;
        case E::Fx:
            break;
        case E::Syyyy:
            // The blank holds the place of the sign. A minus is never due, because split refuses
            // dates before year 1.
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
            // The hour decides the marker, not the model: a model with PM writes AM at 09:00. The
            // model only settles the letter case and, through the separate element, the dots.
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
            // Weeks of seven days counted from January 1, so day 7 is still week 1 and day 8 opens
            // week 2. W below does the same from the first of the month.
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
            // Rounds up, so that 2000 gives 2099 / 100 = 20 and 2001 gives 21.
            number((d.year() + 99) / 100, 2);
            break;
        }
    }
    return out;
}

// The tokens drive the reading and pos marks how far the text is consumed; the two local readers
// move it forward. Values are mostly stored unchecked, and resolve tests their ranges.
double DateModel::parse(const QString& text, Language language, const SessionState& session) const {
    Fields f;
    qsizetype pos = 0;
    const qsizetype n = text.size();
    const auto skipBlanks = [&] {
        while (pos < n && text[pos] == QLatin1Char(' ')) {
            ++pos;
        }
    };
    // Takes at most width digits and stops at the first other character. The count is returned
    // too, because a year of 24 and one of 0024 have the same value but mean different years.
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
    // Returns the position within whichever list matched, so full and short names of the same item
    // must share an index. With no match it returns -1 and leaves pos alone, which lets the caller
    // try other lists.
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
        // Skips any run of punctuation, even an empty one, so YYYY-MM-DD reads 2024/01/05 as well
        // as 20240105.
        if (t.element == E::Literal) {
            while (pos < n && !text[pos].isLetterOrNumber()) {
                ++pos;
            }
            continue;
        }
        skipBlanks();
        // The rest of the model is dropped once the text ends, quoted text included, and resolve
        // fills in what was not read.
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
            // Three or four digits make a complete year, so 2024 under RR is taken as it stands,
            // while 24 still gets its century from fullYear.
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
            // The session's language goes first and decides when a text would fit a name in both.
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
            // A weekday, as a digit here or as a name below, is checked and passed over; it sets
            // no field and has no influence on the date.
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
            // The order matters: the afternoon markers sit at the odd positions, which the test
            // below uses. Either form is accepted, with or without dots, whichever the model has.
            static const QStringList markers = words("A.M. P.M. AM PM");
            const int marker = readName({&markers});
            if (marker < 0) {
                fail("ORA-01855: AM/A.M. or PM/P.M. required");
            }
            f.pm = marker % 2 == 1;
            break;
        }
        // Elements such as Q, WW or IYYY can be written but do not determine a date. They fail
        // only when the text reaches them, since the loop stops earlier if it has ended.
        default:
            fail("ORA-01820: format code cannot appear in date input format");
        }
    }
    skipBlanks();
    // The text may be shorter than the model but not longer; only trailing blanks are forgiven.
    if (pos < n) {
        fail(kInputLeft);
    }
    return f.resolve(split(session.sysdate()).date);
}

bool DateModel::isSeparator(DateElement e) {
    return e == DateElement::Literal || e == DateElement::Quoted;
}

// Looks at the first two letters only: MONTH gives capitals, Month a leading capital and month
// small letters. The text comes from a matched keyword, so it has at least one character.
DateModel::LetterCase DateModel::caseOf(const QString& raw) {
    if (raw[0].isLower()) {
        return LetterCase::Lower;
    }
    return raw.size() > 1 && raw[1].isLower() ? LetterCase::Capital : LetterCase::Upper;
}

// Expects text in capitals, because the Upper case returns it unchanged.
QString DateModel::applyCase(const QString& upper, LetterCase letterCase) {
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

} // namespace korvo::hostdb::oracle
