// Day numbers and Oracle's date functions: the calendar parts of a day number, TRUNC and ROUND
// of a date to a unit, ADD_MONTHS, LAST_DAY, MONTHS_BETWEEN, NEXT_DAY, and the session's
// SYSDATE and USER.

#include "hostdb/SessionState.h"
#include "hostdb/oracle/Call.h"
#include "hostdb/oracle/Decimal.h"
#include "hostdb/oracle/OracleFunctionSupport.h"
#include "platform/OleDate.h"

#include <QDate>
#include <QString>

#include <algorithm>
#include <cmath>

namespace korvo::hostdb::oracle {

// Rounds to the nearest millisecond first, so that binary fractions in the day number cannot shift
// a time by one unit, and then divides by whole days. The range test is written as a negation so
// that NaN, which fails each comparison, is refused as well.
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
    // Integer division cuts toward zero, so a negative day number leaves a negative remainder.
    // Borrowing a day keeps the time between 0 and 86399999: -0.25 gives day 0 and -21600000 ms,
    // which becomes day -1 and 64800000 ms, that is 29/12/1899 18:00.
    if (ms < 0) {
        ms += perDay;
        --day;
    }
    return {QDate(1899, 12, 30).addDays(day), ms};
}

// Inverse of split. The msecs may amount to a full day: roundDate passes 86400000 for 23:30
// rounded to the hour, and the sum lands on the next midnight. Date arithmetic that leaves years 1
// to 9999 is caught here, so callers need not check for it.
double join(QDate date, qint64 msecs) {
    if (!date.isValid() || date.year() < 1 || date.year() > 9999) {
        fail(kBadYear);
    }
    return OleDate::fromDate(date) + static_cast<double>(msecs) / OleDate::kMillisPerDay;
}

// Qt numbers Monday 1 to Sunday 7; the remainder makes Sunday 0 and keeps Saturday 6, the order in
// which the day name lists are indexed.
int weekDayFromSunday(QDate date) {
    return date.dayOfWeek() % 7;
}

// Compares the whole model, without regard to case or outer blanks, and returns nullopt for a word
// it does not know, leaving the error to the caller.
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

namespace {

// January 4 lies in ISO week 1 whatever the year, so the Monday on or before it opens the ISO
// year. For 2020 it is a Saturday (6), and going back 5 days gives 30/12/2019.
QDate isoYearStart(int isoYear) {
    const QDate jan4(isoYear, 1, 4);
    return jan4.addDays(1 - jan4.dayOfWeek());
}

} // namespace

// Each unit finds its first day from the calendar parts and drops the time; only hour and minute
// keep part of it. A start that falls before year 1 fails in join: 01/01/0001 is a Monday, so its
// Sunday week start does not exist here.
double truncateDate(double days, DateUnit unit) {
    const DayParts p = split(days);
    const QDate d = p.date;
    switch (unit) {
    case DateUnit::Century:
        // Centuries begin in years ending in 01: 2000 gives 1999 / 100 * 100 + 1 = 1901, and 2001
        // gives 2001.
        return join(QDate((d.year() - 1) / 100 * 100 + 1, 1, 1), 0);
    case DateUnit::Year:
        return join(QDate(d.year(), 1, 1), 0);
    case DateUnit::IsoYear: {
        int isoYear = 0;
        // The ISO year can differ from the calendar year near January 1: 01/01/2021 belongs to ISO
        // year 2020 and truncates to 30/12/2019.
        d.weekNumber(&isoYear);
        return join(isoYearStart(isoYear), 0);
    }
    case DateUnit::Quarter:
        return join(QDate(d.year(), (d.month() - 1) / 3 * 3 + 1, 1), 0);
    case DateUnit::Month:
        return join(QDate(d.year(), d.month(), 1), 0);
    case DateUnit::Week:
        // These weeks start on the weekday of January 1: January 10 is 9 days on, 9 % 7 = 2, so it
        // goes back to January 8.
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

// Takes the start of the unit from truncateDate and moves to the next start from the halfway point
// on. Going up from the last unit of year 9999 through join fails with kBadYear.
double roundDate(double days, DateUnit unit) {
    const DayParts p = split(days);
    const QDate d = p.date;
    const double lower = truncateDate(days, unit);
    switch (unit) {
    case DateUnit::Century:
        // The second half starts in year 51: 1951 gives 1950 % 100 = 50 and goes up to 1900 + 101
        // = 2001, while 1950 goes down to 1901.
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
        // The turning point is the 16th of the quarter's middle month: May 16 goes to July 1, May
        // 15 to April 1.
        const bool up = inQuarter == 2 || (inQuarter == 1 && d.day() >= 16);
        return up ? join(QDate(d.year(), d.month() - inQuarter, 1).addMonths(3), 0) : lower;
    }
    case DateUnit::Month:
        return d.day() >= 16 ? join(QDate(d.year(), d.month(), 1).addMonths(1), 0) : lower;
    case DateUnit::Week:
    case DateUnit::IsoWeek:
    case DateUnit::MonthWeek:
    case DateUnit::WeekStart:
        // The time of day counts, so the limit is noon of the fourth day; for an ISO week that is
        // Thursday 12:00.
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

// Moves the first of the month, which every month has, and puts the day back afterwards. The time
// of day is kept.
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
    // The day part may be negative and then takes from the whole months: March 1 against January
    // 15 gives 2 - 14/31, about 1.55. When the days match, the times are ignored.
    if (a.date.day() != b.date.day() && !bothLast) {
        const double days = (a.date.day() - b.date.day()) +
                            static_cast<double>(a.msecs - b.msecs) / OleDate::kMillisPerDay;
        months += days / 31.0;
    }
    c.setNumber(Decimal::fromDouble(months));
}

// Accepts full and short day names in both languages, whatever the session's language; Portuguese
// is tried first. The days are added to the original day number, so the time of day stays.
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
    // Adding 7 keeps the remainder from going negative: from Wednesday (3) to Monday (1) it is (1
    // - 3 + 7) % 7 = 5. Zero means the date already falls on that weekday, and the result must be
    // later, hence a full week.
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

} // namespace korvo::hostdb::oracle
