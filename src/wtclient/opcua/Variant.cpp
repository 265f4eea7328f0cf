#include "opcua/Variant.h"

namespace wtclient::opcua {

Variant Variant::fromInt(Type type, std::int64_t value) {
    Variant v;
    v.type_ = type;
    v.int_ = value;
    return v;
}

Variant Variant::fromUInt64(std::uint64_t value) {
    Variant v;
    v.type_ = UInt64;
    v.uint_ = value;
    return v;
}

Variant Variant::fromReal(Type type, double value) {
    Variant v;
    v.type_ = type;
    v.real_ = value;
    return v;
}

Variant Variant::fromText(Type type, std::string value) {
    Variant v;
    v.type_ = type;
    v.text_ = std::move(value);
    return v;
}

Variant Variant::array(Type type, std::vector<Variant> elements) {
    Variant v;
    v.type_ = type;
    v.isArray_ = true;
    v.elements_ = std::move(elements);
    return v;
}

Variant Variant::qualifiedName(std::uint16_t ns, std::string name) {
    Variant v;
    v.type_ = QualifiedName;
    v.int_ = ns;
    v.text_ = std::move(name);
    return v;
}

Variant Variant::nestedDataValue(std::uint32_t status, std::vector<Variant> value) {
    Variant v;
    v.type_ = DataValue;
    v.int_ = status;
    v.elements_ = std::move(value);
    return v;
}

} // namespace wtclient::opcua
