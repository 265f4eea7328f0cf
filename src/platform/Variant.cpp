#include "platform/Variant.h"

#include "platform/OleDate.h"
#include "platform/TextFormat.h"

#include <cmath>

namespace korvo {

Variant Variant::null() {
    Variant v;
    v.kind_ = Kind::Null;
    return v;
}

Variant Variant::dateTime(double days) {
    Variant v;
    v.kind_ = Kind::DateTime;
    v.data_ = days;
    return v;
}

Variant Variant::dateTime(const QDateTime& value) {
    return dateTime(OleDate::fromDateTime(value));
}

Variant Variant::currency(double amount) {
    Variant v;
    v.kind_ = Kind::Currency;
    v.data_ = static_cast<std::int64_t>(std::llround(amount * 10000.0));
    return v;
}

Variant Variant::bytes(const QByteArray& data) {
    Variant v;
    v.kind_ = Kind::Bytes;
    v.data_ = data;
    return v;
}

QByteArray Variant::toBytes() const {
    if (kind_ == Kind::Bytes)
        return std::get<QByteArray>(data_);
    return toText().toUtf8();
}

bool Variant::isNumeric() const {
    switch (kind_) {
    case Kind::SmallInt:
    case Kind::Integer:
    case Kind::Int64:
    case Kind::Double:
    case Kind::Currency:
        return true;
    default:
        return false;
    }
}

bool Variant::isIntegral() const {
    return kind_ == Kind::SmallInt || kind_ == Kind::Integer || kind_ == Kind::Int64 ||
           kind_ == Kind::Boolean;
}

double Variant::toDouble() const {
    switch (kind_) {
    case Kind::SmallInt:
    case Kind::Integer:
    case Kind::Int64:
    case Kind::Boolean:
        return static_cast<double>(std::get<std::int64_t>(data_));
    case Kind::Currency:
        return static_cast<double>(std::get<std::int64_t>(data_)) / 10000.0;
    case Kind::Double:
    case Kind::DateTime:
        return std::get<double>(data_);
    case Kind::Text:
        return TextFormat::parseNumber(std::get<QString>(data_));
    default:
        return 0.0;
    }
}

std::int64_t Variant::toInt64() const {
    if (isIntegral())
        return std::get<std::int64_t>(data_);
    return static_cast<std::int64_t>(std::llround(toDouble()));
}

bool Variant::toBool() const {
    if (kind_ == Kind::Text) {
        const QString t = std::get<QString>(data_).trimmed();
        return t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
               (!t.isEmpty() && TextFormat::parseNumber(t) != 0.0);
    }
    return toDouble() != 0.0;
}

QString Variant::toText() const {
    switch (kind_) {
    case Kind::Unassigned:
    case Kind::Null:
        return {};
    case Kind::Text:
        return std::get<QString>(data_);
    case Kind::Bytes:
        return QString::fromUtf8(std::get<QByteArray>(data_));
    case Kind::Boolean:
        return std::get<std::int64_t>(data_) ? QStringLiteral("True") : QStringLiteral("False");
    case Kind::SmallInt:
    case Kind::Integer:
    case Kind::Int64:
        return QString::number(std::get<std::int64_t>(data_));
    case Kind::DateTime:
        return TextFormat::formatDateTime(std::get<double>(data_));
    default:
        return TextFormat::formatGeneral(toDouble());
    }
}

double Variant::toDateTimeDays() const {
    if (kind_ == Kind::Text)
        return TextFormat::parseDateTime(std::get<QString>(data_));
    return toDouble();
}

bool Variant::operator==(const Variant& other) const {
    return kind_ == other.kind_ && data_ == other.data_;
}

const char* toString(Variant::Kind kind) {
    switch (kind) {
    case Variant::Kind::Unassigned:
        return "Unassigned";
    case Variant::Kind::Null:
        return "Null";
    case Variant::Kind::SmallInt:
        return "SmallInt";
    case Variant::Kind::Integer:
        return "Integer";
    case Variant::Kind::Int64:
        return "Int64";
    case Variant::Kind::Double:
        return "Double";
    case Variant::Kind::Currency:
        return "Currency";
    case Variant::Kind::DateTime:
        return "DateTime";
    case Variant::Kind::Text:
        return "Text";
    case Variant::Kind::Boolean:
        return "Boolean";
    case Variant::Kind::Bytes:
        return "Bytes";
    }
    return "?";
}

} // namespace korvo
