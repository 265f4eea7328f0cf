#pragma once

#include "platform/Variant.h"

namespace korvo::db {

// One column of the current row. The null rules of the system live here: a null number
// reads 0, a null text reads empty, and a field of a missing row is null.
class Field {
public:
    Field() : value_(Variant::null()) {}
    explicit Field(Variant value) : value_(std::move(value)) {}

    const Variant& value() const { return value_; }
    bool isNull() const { return value_.isNullOrUnassigned(); }
    double asFloat() const { return value_.toDouble(); }
    int asInteger() const { return static_cast<int>(value_.toInt64()); }
    qint64 asLargeInt() const { return value_.toInt64(); }
    QString asString() const { return value_.toText(); }
    double asDateTime() const { return value_.toDateTimeDays(); }

private:
    Variant value_;
};

} // namespace korvo::db
