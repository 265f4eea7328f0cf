#pragma once

#include <QDateTime>

namespace korvo {

// The system's date-time: days since 30 December 1899 with the time of day as the fraction.
// Values are wall-clock (no time zone), as the plant's database and screens show them.
class OleDate {
public:
    static constexpr double kMillisPerDay = 86400000.0;

    static double fromDateTime(const QDateTime& value);
    static double fromDate(QDate value);
    // Rounded to the millisecond, so that a value written and read back compares equal. The
    // result carries no time zone (Qt::UTC); read its date() and time().
    static QDateTime toDateTime(double days);
    static QDate toDate(double days);
    static double now();
};

} // namespace korvo
