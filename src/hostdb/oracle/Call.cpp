/*
 * Reads the arguments of an SQL function call and sets its result, converting as Oracle does.
 * Numbers keep their SQLite type where they can, while text is read with the session's decimal
 * separator or date format. Values that cannot be converted leave through fail. Functions test for
 * Null before asking for a number, text or date.
 */
#include "hostdb/oracle/Call.h"

#include "hostdb/SessionState.h"
#include "hostdb/oracle/DateModel.h"

#include <QByteArray>

#include <algorithm>
#include <cmath>

namespace korvo::hostdb::oracle {

bool Call::isNull(int i) const {
    // The type is tested first because asking a number for its bytes would make SQLite convert it
    // to text.
    const int type = sqlite3_value_type(argv_[i]);
    return type == SQLITE_NULL ||
           ((type == SQLITE_TEXT || type == SQLITE_BLOB) && sqlite3_value_bytes(argv_[i]) == 0);
}

bool Call::anyNull() const {
    for (int i = 0; i < argc_; ++i) {
        if (isNull(i)) {
            return true;
        }
    }
    return false;
}

bool Call::isNumeric(int i) const {
    const int type = sqlite3_value_type(argv_[i]);
    return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
}

Decimal Call::number(int i) const {
    switch (sqlite3_value_type(argv_[i])) {
    case SQLITE_INTEGER:
        return Decimal::fromInteger(sqlite3_value_int64(argv_[i]));
    case SQLITE_FLOAT:
        return Decimal::fromDouble(sqlite3_value_double(argv_[i]));
    default:
        break;
    }
    // Only text and blobs need parsing, so the session's separator has no bearing on stored
    // numbers.
    const auto d = Decimal::parse(rawText(i), session().decimalSeparator);
    if (!d) {
        fail(kInvalidNumber);
    }
    return *d;
}

double Call::real(int i) const {
    switch (sqlite3_value_type(argv_[i])) {
    case SQLITE_INTEGER:
        return static_cast<double>(sqlite3_value_int64(argv_[i]));
    case SQLITE_FLOAT:
        return sqlite3_value_double(argv_[i]);
    default:
        return number(i).toDouble();
    }
}

qint64 Call::integer(int i) const {
    // The fraction is cut towards zero: 2.9 gives 2 and -2.9 gives -2. NaN is refused because
    // clamp would let it through, and the limits keep the cast defined for huge or infinite
    // values.
    const double v = std::trunc(real(i));
    if (std::isnan(v)) {
        fail(kInvalidNumber);
    }
    return static_cast<qint64>(std::clamp(v, -1e15, 1e15));
}

QString Call::text(int i) const {
    // A whole number's text is its digits, as Decimal would write them.
    if (sqlite3_value_type(argv_[i]) == SQLITE_INTEGER) {
        return QString::number(sqlite3_value_int64(argv_[i]));
    }
    // Going through Decimal applies the session's separator, where SQLite would always write a
    // point.
    if (isNumeric(i)) {
        return number(i).toText(session().decimalSeparator);
    }
    return rawText(i);
}

double Call::date(int i) const {
    // A number already is a day number and is used unchanged, time fraction included.
    if (isNumeric(i)) {
        return real(i);
    }
    return DateModel(session().dateFormat).parse(rawText(i), Language::Portuguese, session());
}

void Call::setText(const QString& text) const {
    // Mirrors isNull: empty text leaves as NULL, so both directions agree.
    if (text.isEmpty()) {
        setNull();
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    sqlite3_result_text(context_, utf8.constData(), static_cast<int>(utf8.size()),
                        SQLITE_TRANSIENT);
}

// Passes the argument on with its own type, except that an empty one becomes NULL.
void Call::setValue(int i) const {
    if (isNull(i)) {
        setNull();
    } else {
        sqlite3_result_value(context_, argv_[i]);
    }
}

void Call::setNumber(const Decimal& d) const {
    if (const auto whole = d.toInteger()) {
        sqlite3_result_int64(context_, *whole);
    } else {
        sqlite3_result_double(context_, d.toDouble());
    }
}

void Call::setReal(double v) const {
    if (!std::isfinite(v)) {
        fail(kNumericOverflow);
    }
    // 9e18 lies below the 64-bit limit of about 9.22e18, so the cast cannot overflow. 3.0 comes
    // back as the integer 3, while 2.5 and 1e19 stay floating point.
    if (std::trunc(v) == v && std::fabs(v) < 9e18) {
        sqlite3_result_int64(context_, static_cast<sqlite3_int64>(v));
    } else {
        sqlite3_result_double(context_, v);
    }
}

QString Call::rawText(int i) const {
    sqlite3_value* v = argv_[i];
    // The bytes are fetched before their count, since fetching text may convert the value and
    // change its length.
    const char* bytes = sqlite3_value_type(v) == SQLITE_BLOB
                            ? static_cast<const char*>(sqlite3_value_blob(v))
                            : reinterpret_cast<const char*>(sqlite3_value_text(v));
    return QString::fromUtf8(bytes, sqlite3_value_bytes(v));
}

} // namespace korvo::hostdb::oracle
