#pragma once

// What the families of Oracle functions share: the error a function raises, Oracle's error
// texts, the NLS settings and the month and day names, a day number split into its calendar
// parts, text as Unicode characters, and the entry point of every function the registration
// lists. Internal to the embedded database; OracleFunctions.h is the public entry.

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>
#include <string>

namespace korvo::hostdb {
struct SessionState;
}

namespace korvo::hostdb::oracle {

class Call;

// ---------------------------------------------------------------------------------------------
// Errors

// An Oracle error inside a function; the call wrapper turns it into the statement's error.
class OraError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

[[noreturn]] inline void fail(const std::string& message) {
    throw OraError(message);
}

inline constexpr const char* kInvalidNumber = "ORA-01722: invalid number";
inline constexpr const char* kNumericOverflow = "ORA-01426: numeric overflow";
inline constexpr const char* kBadNumberModel = "ORA-01481: invalid number format model";
inline constexpr const char* kBadDateModel = "ORA-01821: date format not recognized";
inline constexpr const char* kBadNlsParameter =
    "ORA-12702: invalid NLS parameter string used in SQL function";
inline constexpr const char* kNotNumeric =
    "ORA-01858: a non-numeric character was found where a numeric was expected";
inline constexpr const char* kLiteralMismatch = "ORA-01861: literal does not match format string";
inline constexpr const char* kInputLeft =
    "ORA-01830: date format picture ends before converting entire input string";
inline constexpr const char* kBadMonth = "ORA-01843: not a valid month";
inline constexpr const char* kBadWeekDay = "ORA-01846: not a valid day of the week";
inline constexpr const char* kBadYear =
    "ORA-01841: (full) year must be between -4713 and +9999, and not be 0";

inline bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// ---------------------------------------------------------------------------------------------
// NLS settings (ConversionFunctions.cpp)

enum class Language { Portuguese, English };

struct Nls {
    QChar decimal;
    QChar group;
    // The plant's sessions run in Brazilian Portuguese: month and day names, first day of week.
    Language language = Language::Portuguese;
};

Nls sessionNls(const SessionState& session);

// The third argument of TO_CHAR, TO_NUMBER and TO_DATE: NAME = value pairs, the value quoted
// when it holds blanks, as in NLS_NUMERIC_CHARACTERS=',.'.
void applyNlsParameters(Nls& nls, const QString& text);

// The session's settings with the NLS argument i of the call, when it has one, applied.
Nls nlsOf(const Call& c, int i);

struct Names {
    QStringList months;
    QStringList monthsShort;
    QStringList days; // from Sunday
    QStringList daysShort;
};

QStringList words(const char* utf8);
const Names& namesOf(Language language);
qsizetype longest(const QStringList& list);

// ---------------------------------------------------------------------------------------------
// Dates (DateFunctions.cpp)

// A day number split into its calendar day and its time of day, without going through local
// time (a wall-clock time inside a daylight-saving gap must keep its value).
struct DayParts {
    QDate date;
    qint64 msecs = 0;

    int hour() const { return static_cast<int>(msecs / 3600000); }
    int minute() const { return static_cast<int>(msecs / 60000 % 60); }
    int second() const { return static_cast<int>(msecs / 1000 % 60); }
};

DayParts split(double days);
double join(QDate date, qint64 msecs);
// Day of week counted from Sunday (0), as in Brazil.
int weekDayFromSunday(QDate date);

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

std::optional<DateUnit> dateUnit(const QString& model);
double truncateDate(double days, DateUnit unit);
double roundDate(double days, DateUnit unit);

// ---------------------------------------------------------------------------------------------
// Characters (TextFunctions.cpp)

using Chars = std::u32string;

Chars charsOf(const QString& text);
QString textOf(const Chars& chars);

// ---------------------------------------------------------------------------------------------
// The functions, by family; each reads its arguments and sets its result through the call.

// Null handling and comparison (ComparisonFunctions.cpp)
void nvl(const Call& c);
void nvl2(const Call& c);
void decode(const Call& c);
void greatest(const Call& c);
void least(const Call& c);

// Conversion with format models (ConversionFunctions.cpp)
void toChar(const Call& c);
void toNumber(const Call& c);
void toDate(const Call& c);

// Numbers (NumberFunctions.cpp); ROUND and TRUNC also take a date with a unit.
void roundFunction(const Call& c);
void truncFunction(const Call& c);
void mod(const Call& c);
void floorFunction(const Call& c);
void ceilFunction(const Call& c);
void absFunction(const Call& c);
void signFunction(const Call& c);

// Characters (TextFunctions.cpp)
void upper(const Call& c);
void lower(const Call& c);
void initcap(const Call& c);
void length(const Call& c);
void substr(const Call& c);
void instr(const Call& c);
void rpad(const Call& c);
void lpad(const Call& c);
void trim(const Call& c);
void ltrim(const Call& c);
void rtrim(const Call& c);
void replace(const Call& c);
void concat(const Call& c);
void chr(const Call& c);
void ascii(const Call& c);

// Dates and the session (DateFunctions.cpp)
void addMonths(const Call& c);
void lastDay(const Call& c);
void monthsBetween(const Call& c);
void nextDay(const Call& c);
void sysdate(const Call& c);
void user(const Call& c);

} // namespace korvo::hostdb::oracle
