#pragma once

// src/platform: our stand-ins for the platform the station was first written on. The value type
// (Variant, this header), the text, number and date rules (TextFormat, OleDate, AnsiCodec), the
// errors, the platform's paths, the operator notifier with its headless and recording forms, and
// data access (db/: connection, database, query, field, the statement catalog and the backend
// interface the embedded database and ODBC implement). The bottom of the house: it includes Qt
// and the standard library only, never another folder of src/.

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <variant>

namespace korvo {

// The one value type of the system. The kinds are kept apart because rules depend on them:
// Unassigned is not Null, a 64-bit integer is not a 32-bit one, a date-time is not a double.
class Variant {
public:
    enum class Kind {
        Unassigned,
        Null,
        SmallInt,
        Integer,
        Int64,
        Double,
        Currency,
        DateTime,
        Text,
        Boolean,
        Bytes
    };

    Variant() = default; // Unassigned
    Variant(std::int16_t v) : kind_(Kind::SmallInt), data_(static_cast<std::int64_t>(v)) {}
    Variant(int v) : kind_(Kind::Integer), data_(static_cast<std::int64_t>(v)) {}
    Variant(std::int64_t v) : kind_(Kind::Int64), data_(v) {}
    Variant(long long v) : kind_(Kind::Int64), data_(static_cast<std::int64_t>(v)) {}
    Variant(double v) : kind_(Kind::Double), data_(v) {}
    Variant(const QString& v) : kind_(Kind::Text), data_(v) {}
    Variant(const char* v) : kind_(Kind::Text), data_(QString::fromUtf8(v)) {}
    Variant(bool v) : kind_(Kind::Boolean), data_(static_cast<std::int64_t>(v ? 1 : 0)) {}

    static Variant null();
    // Days since 30/12/1899 with the time of day as the fraction.
    static Variant dateTime(double days);
    static Variant dateTime(const QDateTime& value);
    // A currency amount, kept as a whole number of ten-thousandths like the platform's currency.
    static Variant currency(double amount);
    static Variant bytes(const QByteArray& data);

    Kind kind() const { return kind_; }
    bool isUnassigned() const { return kind_ == Kind::Unassigned; }
    bool isNull() const { return kind_ == Kind::Null; }
    bool isNullOrUnassigned() const { return isNull() || isUnassigned(); }
    bool isNumeric() const;
    bool isIntegral() const;

    // Conversions of a value that is there; Null and Unassigned give 0, empty or false.
    double toDouble() const;
    std::int64_t toInt64() const;
    bool toBool() const;
    // Text as the platform renders it: numbers in general format (up to 15 significant
    // digits) with the process locale's decimal separator, dates in the short date format.
    QString toText() const;
    double toDateTimeDays() const;
    QByteArray toBytes() const;

    bool operator==(const Variant& other) const;

private:
    Kind kind_ = Kind::Unassigned;
    std::variant<std::monostate, std::int64_t, double, QString, QByteArray> data_;
};

const char* toString(Variant::Kind kind);

} // namespace korvo
