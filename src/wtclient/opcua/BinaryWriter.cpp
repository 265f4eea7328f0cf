#include "opcua/BinaryWriter.h"

#include "opcua/StatusCodes.h"
#include "opcua/UaError.h"

#include <cstring>
#include <limits>

namespace wtclient::opcua {

void BinaryWriter::little(std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
}

void BinaryWriter::float32(float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    uint32(bits);
}

void BinaryWriter::float64(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    uint64(bits);
}

void BinaryWriter::raw(const void* data, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + size);
}

void BinaryWriter::string(std::string_view v) {
    if (v.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        throw UaError(StatusCodes::BadEncodingLimitsExceeded, "string too long to encode");
    }
    int32(static_cast<std::int32_t>(v.size()));
    raw(v.data(), v.size());
}

void BinaryWriter::nodeId(const NodeId& id) {
    switch (id.kind()) {
    case NodeId::Kind::Numeric:
        // The shortest of the three numeric forms that holds the value.
        if (id.ns() == 0 && id.numericId() <= 0xFF) {
            byte(0x00);
            byte(static_cast<std::uint8_t>(id.numericId()));
        } else if (id.ns() <= 0xFF && id.numericId() <= 0xFFFF) {
            byte(0x01);
            byte(static_cast<std::uint8_t>(id.ns()));
            uint16(static_cast<std::uint16_t>(id.numericId()));
        } else {
            byte(0x02);
            uint16(id.ns());
            uint32(id.numericId());
        }
        break;
    case NodeId::Kind::String:
        byte(0x03);
        uint16(id.ns());
        string(id.text());
        break;
    case NodeId::Kind::Guid: {
        byte(0x04);
        uint16(id.ns());
        const auto& g = id.guidBytes();
        const int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
        for (int i : order) {
            byte(g[static_cast<std::size_t>(i)]);
        }
        break;
    }
    case NodeId::Kind::Opaque:
        byte(0x05);
        uint16(id.ns());
        string(id.text());
        break;
    }
}

void BinaryWriter::qualifiedName(std::uint16_t ns, std::string_view name) {
    uint16(ns);
    string(name);
}

void BinaryWriter::localizedText(std::string_view text) {
    byte(0x02);
    string(text);
}

void BinaryWriter::emptyExtensionObject(const NodeId& typeId) {
    nodeId(typeId);
    byte(0x00);
}

void BinaryWriter::scalar(const Variant& v) {
    switch (v.type()) {
    case Variant::Boolean:
        boolean(v.intValue() != 0);
        break;
    case Variant::SByte:
    case Variant::Byte:
        byte(static_cast<std::uint8_t>(v.intValue()));
        break;
    case Variant::Int16:
    case Variant::UInt16:
        uint16(static_cast<std::uint16_t>(v.intValue()));
        break;
    case Variant::Int32:
    case Variant::UInt32:
    case Variant::StatusCode:
        uint32(static_cast<std::uint32_t>(v.intValue()));
        break;
    case Variant::Int64:
    case Variant::DateTime:
        int64(v.intValue());
        break;
    case Variant::UInt64:
        uint64(v.uint64Value());
        break;
    case Variant::Float:
        float32(static_cast<float>(v.realValue()));
        break;
    case Variant::Double:
        float64(v.realValue());
        break;
    case Variant::String:
    case Variant::ByteString:
    case Variant::XmlElement:
        string(v.textValue());
        break;
    case Variant::LocalizedText:
        localizedText(v.textValue());
        break;
    default:
        throw UaError(StatusCodes::BadEncodingError, "value type cannot be written");
    }
}

void BinaryWriter::variant(const Variant& v) {
    if (v.isNull()) {
        byte(0);
        return;
    }
    if (!v.isArray()) {
        byte(v.type());
        scalar(v);
        return;
    }
    byte(static_cast<std::uint8_t>(v.type() | 0x80));
    int32(static_cast<std::int32_t>(v.elements().size()));
    for (const Variant& e : v.elements()) {
        scalar(e);
    }
}

void BinaryWriter::dataValueWithValue(const Variant& v) {
    byte(0x01);
    variant(v);
}

void BinaryWriter::patchUint32(std::size_t offset, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        bytes_[offset + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}

} // namespace wtclient::opcua
