#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wtclient::opcua {

// An OPC UA Variant as far as this client needs it: the built-in type, a scalar payload in one
// of four slots, or the elements of an array. Numbers are widened (signed types and the
// unsigned ones up to 32 bits to int64, UInt64 kept apart, Float to double); texts, byte
// strings and the text forms of identifiers share one slot.
class Variant {
public:
    enum Type : std::uint8_t {
        Null = 0,
        Boolean = 1,
        SByte = 2,
        Byte = 3,
        Int16 = 4,
        UInt16 = 5,
        Int32 = 6,
        UInt32 = 7,
        Int64 = 8,
        UInt64 = 9,
        Float = 10,
        Double = 11,
        String = 12,
        DateTime = 13,
        Guid = 14,
        ByteString = 15,
        XmlElement = 16,
        NodeIdType = 17,
        ExpandedNodeIdType = 18,
        StatusCode = 19,
        QualifiedName = 20,
        LocalizedText = 21,
        ExtensionObject = 22,
        DataValue = 23,
        VariantType = 24,
        DiagnosticInfo = 25,
    };

    Variant() = default;

    static Variant fromInt(Type type, std::int64_t value);
    static Variant fromUInt64(std::uint64_t value);
    static Variant fromReal(Type type, double value);
    static Variant fromText(Type type, std::string value);
    static Variant array(Type type, std::vector<Variant> elements);
    // A QualifiedName keeps its namespace index in the integer slot.
    static Variant qualifiedName(std::uint16_t ns, std::string name);
    // A DataValue inside a Variant keeps its status in the integer slot and its value (if any)
    // as the only element.
    static Variant nestedDataValue(std::uint32_t status, std::vector<Variant> value);

    Type type() const { return type_; }
    bool isArray() const { return isArray_; }
    bool isNull() const { return type_ == Null && !isArray_; }

    std::int64_t intValue() const { return int_; }
    std::uint64_t uint64Value() const { return uint_; }
    double realValue() const { return real_; }
    const std::string& textValue() const { return text_; }
    const std::vector<Variant>& elements() const { return elements_; }

    bool operator==(const Variant& other) const = default;

private:
    Type type_ = Null;
    bool isArray_ = false;
    std::int64_t int_ = 0;
    std::uint64_t uint_ = 0;
    double real_ = 0.0;
    std::string text_;
    std::vector<Variant> elements_;
};

} // namespace wtclient::opcua
