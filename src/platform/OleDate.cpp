#include "platform/OleDate.h"

#include <cmath>

namespace korvo {

namespace {
const QDate kEpoch(1899, 12, 30);
}

double OleDate::fromDate(QDate value) {
    return static_cast<double>(kEpoch.daysTo(value));
}

double OleDate::fromDateTime(const QDateTime& value) {
    const QTime t = value.time();
    return fromDate(value.date()) + t.msecsSinceStartOfDay() / kMillisPerDay;
}

QDateTime OleDate::toDateTime(double days) {
    const auto totalMs = static_cast<qint64>(std::llround(days * kMillisPerDay));
    qint64 dayPart = totalMs / static_cast<qint64>(kMillisPerDay);
    qint64 msPart = totalMs % static_cast<qint64>(kMillisPerDay);
    if (msPart < 0) {
        msPart += static_cast<qint64>(kMillisPerDay);
        --dayPart;
    }
    // Wall-clock values: a time zone would shift the hours inside a daylight-saving gap.
    return QDateTime(kEpoch.addDays(dayPart),
                     QTime::fromMSecsSinceStartOfDay(static_cast<int>(msPart)), Qt::UTC);
}

QDate OleDate::toDate(double days) {
    return toDateTime(days).date();
}

double OleDate::now() {
    return fromDateTime(QDateTime::currentDateTime());
}

} // namespace korvo
