#include "opcua/BinaryReader.h"

#include "opcua/StatusCodes.h"
#include "opcua/UaError.h"

#include <cstring>

namespace wtclient::opcua {

namespace {

[[noreturn]] void fail(const char* what) {
    throw UaError(StatusCodes::BadDecodingError, std::string("malformed message: ") + what);
}

} // namespace

// Counts the depth of values inside values (variants in variants, diagnostic infos in
// diagnostic infos) so that a crafted message cannot exhaust the stack.
class BinaryReader::Nesting {
public:
    explicit Nesting(BinaryReader& r) : r_(r) {
        if (++r_.depth_ > kMaxDepth) {
            fail("nesting too deep");
        }
    }
    ~Nesting() { --r_.depth_; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;

private:
    BinaryReader& r_;
};

void BinaryReader::need(std::size_t count) const {
    if (count > size_ - pos_) {
        fail("truncated");
    }
}

void BinaryReader::skip(std::size_t count) {
    need(count);
    pos_ += count;
}

template <typename T> T BinaryReader::little() {
    need(sizeof(T));
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        v |= static_cast<std::uint64_t>(data_[pos_ + i]) << (8 * i);
    }
    pos_ += sizeof(T);
    return static_cast<T>(v);
}

std::uint8_t BinaryReader::byte() {
    return little<std::uint8_t>();
}

bool BinaryReader::boolean() {
    return byte() != 0;
}

std::int8_t BinaryReader::int8() {
    return static_cast<std::int8_t>(byte());
}

std::int16_t BinaryReader::int16() {
    return static_cast<std::int16_t>(little<std::uint16_t>());
}

std::uint16_t BinaryReader::uint16() {
    return little<std::uint16_t>();
}

std::int32_t BinaryReader::int32() {
    return static_cast<std::int32_t>(little<std::uint32_t>());
}

std::uint32_t BinaryReader::uint32() {
    return little<std::uint32_t>();
}

std::int64_t BinaryReader::int64() {
    return static_cast<std::int64_t>(little<std::uint64_t>());
}

std::uint64_t BinaryReader::uint64() {
    return little<std::uint64_t>();
}

float BinaryReader::float32() {
    const std::uint32_t bits = uint32();
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

double BinaryReader::float64() {
    const std::uint64_t bits = uint64();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

std::string BinaryReader::string() {
    const std::int32_t length = int32();
    if (length == -1) {
        return {};
    }
    if (length < -1) {
        fail("negative length");
    }
    need(static_cast<std::size_t>(length));
    std::string s(reinterpret_cast<const char*>(data_ + pos_), static_cast<std::size_t>(length));
    pos_ += static_cast<std::size_t>(length);
    return s;
}

std::array<std::uint8_t, 16> BinaryReader::guid() {
    need(16);
    std::array<std::uint8_t, 16> g{};
    // Data1, Data2 and Data3 travel little-endian; keep them in reading order.
    const std::uint8_t* p = data_ + pos_;
    const int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    for (int i = 0; i < 16; ++i) {
        g[static_cast<std::size_t>(i)] = p[order[i]];
    }
    pos_ += 16;
    return g;
}

NodeId BinaryReader::nodeIdWithEncoding(std::uint8_t encoding) {
    switch (encoding & 0x0F) {
    case 0x00:
        return NodeId::numeric(0, byte());
    case 0x01: {
        const std::uint8_t ns = byte();
        return NodeId::numeric(ns, uint16());
    }
    case 0x02: {
        const std::uint16_t ns = uint16();
        return NodeId::numeric(ns, uint32());
    }
    case 0x03: {
        const std::uint16_t ns = uint16();
        return NodeId::string(ns, string());
    }
    case 0x04: {
        const std::uint16_t ns = uint16();
        return NodeId::guid(ns, guid());
    }
    case 0x05: {
        const std::uint16_t ns = uint16();
        return NodeId::opaque(ns, string());
    }
    default:
        fail("node id encoding");
    }
}

NodeId BinaryReader::nodeId() {
    const std::uint8_t encoding = byte();
    if ((encoding & 0xF0) != 0) {
        fail("node id flags");
    }
    return nodeIdWithEncoding(encoding);
}

ExpandedNodeId BinaryReader::expandedNodeId() {
    const std::uint8_t encoding = byte();
    if ((encoding & 0x30) != 0) {
        fail("expanded node id flags");
    }
    ExpandedNodeId e;
    e.id = nodeIdWithEncoding(encoding);
    if (encoding & 0x80) {
        e.namespaceUri = string();
    }
    if (encoding & 0x40) {
        e.serverIndex = uint32();
    }
    return e;
}

std::uint16_t BinaryReader::qualifiedName(std::string* name) {
    const std::uint16_t ns = uint16();
    *name = string();
    return ns;
}

std::string BinaryReader::localizedText() {
    const std::uint8_t mask = byte();
    if (mask & 0x01) {
        string(); // locale
    }
    return (mask & 0x02) ? string() : std::string();
}

BinaryReader::ExtensionObjectValue BinaryReader::extensionObject() {
    ExtensionObjectValue e;
    e.typeId = nodeId();
    e.encoding = byte();
    if (e.encoding > 2) {
        fail("extension object encoding");
    }
    if (e.encoding != 0) {
        e.body = string();
    }
    return e;
}

void BinaryReader::skipDiagnosticInfo() {
    Nesting nesting(*this);
    const std::uint8_t mask = byte();
    for (std::uint8_t bit : {0x01, 0x02, 0x04, 0x08}) {
        if (mask & bit) {
            int32();
        }
    }
    if (mask & 0x10) {
        string();
    }
    if (mask & 0x20) {
        statusCode();
    }
    if (mask & 0x40) {
        skipDiagnosticInfo();
    }
}

DataValue BinaryReader::dataValue() {
    Nesting nesting(*this);
    DataValue dv;
    const std::uint8_t mask = byte();
    if (mask & 0x01) {
        dv.value = variant();
        dv.hasValue = true;
    }
    if (mask & 0x02) {
        dv.status = statusCode();
    }
    if (mask & 0x04) {
        dv.sourceTimestamp = dateTime();
    }
    if (mask & 0x10) {
        uint16(); // source picoseconds
    }
    if (mask & 0x08) {
        dv.serverTimestamp = dateTime();
    }
    if (mask & 0x20) {
        uint16(); // server picoseconds
    }
    return dv;
}

Variant BinaryReader::scalar(std::uint8_t type) {
    switch (type) {
    case Variant::Boolean:
        return Variant::fromInt(Variant::Boolean, boolean() ? 1 : 0);
    case Variant::SByte:
        return Variant::fromInt(Variant::SByte, int8());
    case Variant::Byte:
        return Variant::fromInt(Variant::Byte, byte());
    case Variant::Int16:
        return Variant::fromInt(Variant::Int16, int16());
    case Variant::UInt16:
        return Variant::fromInt(Variant::UInt16, uint16());
    case Variant::Int32:
        return Variant::fromInt(Variant::Int32, int32());
    case Variant::UInt32:
        return Variant::fromInt(Variant::UInt32, uint32());
    case Variant::Int64:
        return Variant::fromInt(Variant::Int64, int64());
    case Variant::UInt64:
        return Variant::fromUInt64(uint64());
    case Variant::Float:
        return Variant::fromReal(Variant::Float, float32());
    case Variant::Double:
        return Variant::fromReal(Variant::Double, float64());
    case Variant::String:
        return Variant::fromText(Variant::String, string());
    case Variant::DateTime:
        return Variant::fromInt(Variant::DateTime, dateTime());
    case Variant::Guid:
        return Variant::fromText(Variant::Guid, NodeId::guid(0, guid()).toText().substr(2));
    case Variant::ByteString:
        return Variant::fromText(Variant::ByteString, string());
    case Variant::XmlElement:
        return Variant::fromText(Variant::XmlElement, string());
    case Variant::NodeIdType:
        return Variant::fromText(Variant::NodeIdType, nodeId().toText());
    case Variant::ExpandedNodeIdType: {
        const ExpandedNodeId e = expandedNodeId();
        const std::string text =
            e.namespaceUri.empty() ? e.id.toText() : "nsu=" + e.namespaceUri + ";" + e.id.toText();
        return Variant::fromText(Variant::ExpandedNodeIdType, text);
    }
    case Variant::StatusCode:
        return Variant::fromInt(Variant::StatusCode, statusCode());
    case Variant::QualifiedName: {
        std::string name;
        const std::uint16_t ns = qualifiedName(&name);
        return Variant::qualifiedName(ns, std::move(name));
    }
    case Variant::LocalizedText:
        return Variant::fromText(Variant::LocalizedText, localizedText());
    case Variant::ExtensionObject:
        return Variant::fromText(Variant::ExtensionObject, extensionObject().body);
    case Variant::DataValue: {
        const DataValue inner = dataValue();
        std::vector<Variant> value;
        if (inner.hasValue) {
            value.push_back(inner.value);
        }
        return Variant::nestedDataValue(inner.status, std::move(value));
    }
    case Variant::DiagnosticInfo:
        skipDiagnosticInfo();
        return Variant::fromInt(Variant::DiagnosticInfo, 0);
    case Variant::VariantType:
        // Only an array element may itself be a Variant.
        return variant();
    default:
        // Type ids beyond the built-in set are read as opaque byte strings.
        return Variant::fromText(Variant::ByteString, string());
    }
}

Variant BinaryReader::variant() {
    Nesting nesting(*this);
    const std::uint8_t mask = byte();
    const std::uint8_t type = mask & 0x3F;
    const bool isArray = (mask & 0x80) != 0;
    const bool hasDimensions = (mask & 0x40) != 0;
    if (!isArray) {
        if (hasDimensions) {
            fail("dimensions without array");
        }
        if (type == Variant::Null) {
            return {};
        }
        if (type == Variant::VariantType) {
            fail("variant in a scalar variant");
        }
        return scalar(type);
    }
    const std::size_t count = arrayLength();
    std::vector<Variant> elements;
    elements.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (type == Variant::Null) {
            fail("array of null type");
        }
        elements.push_back(scalar(type));
    }
    if (hasDimensions) {
        const std::size_t dims = arrayLength();
        for (std::size_t i = 0; i < dims; ++i) {
            int32();
        }
    }
    const auto arrayType =
        type <= Variant::DiagnosticInfo ? static_cast<Variant::Type>(type) : Variant::ByteString;
    return Variant::array(arrayType, std::move(elements));
}

std::size_t BinaryReader::arrayLength() {
    const std::int32_t length = int32();
    if (length == -1) {
        return 0;
    }
    if (length < -1) {
        fail("negative array length");
    }
    const auto count = static_cast<std::size_t>(length);
    // Every encoded element takes at least one byte, so a count beyond the bytes left is a lie.
    if (count > remaining() || count > kMaxArrayLength) {
        fail("array too long");
    }
    elements_ += count;
    if (elements_ > kMaxElementsPerMessage) {
        fail("too many elements");
    }
    return count;
}

std::vector<std::string> BinaryReader::stringArray() {
    const std::size_t count = arrayLength();
    std::vector<std::string> out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        out.push_back(string());
    }
    return out;
}

std::vector<std::uint32_t> BinaryReader::statusCodeArray() {
    const std::size_t count = arrayLength();
    std::vector<std::uint32_t> out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        out.push_back(statusCode());
    }
    return out;
}

void BinaryReader::skipDiagnosticInfoArray() {
    const std::size_t count = arrayLength();
    for (std::size_t i = 0; i < count; ++i) {
        skipDiagnosticInfo();
    }
}

} // namespace wtclient::opcua
