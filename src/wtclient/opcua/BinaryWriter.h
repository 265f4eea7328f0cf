#pragma once

#include "opcua/DataValue.h"
#include "opcua/NodeId.h"
#include "opcua/Variant.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace wtclient::opcua {

// Appends values in the OPC UA binary encoding (little-endian, length-prefixed strings).
class BinaryWriter {
public:
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    std::vector<std::uint8_t> take() { return std::move(bytes_); }
    std::size_t size() const { return bytes_.size(); }

    void byte(std::uint8_t v) { bytes_.push_back(v); }
    void boolean(bool v) { byte(v ? 1 : 0); }
    void int16(std::int16_t v) { little(static_cast<std::uint16_t>(v), 2); }
    void uint16(std::uint16_t v) { little(v, 2); }
    void int32(std::int32_t v) { little(static_cast<std::uint32_t>(v), 4); }
    void uint32(std::uint32_t v) { little(v, 4); }
    void int64(std::int64_t v) { little(static_cast<std::uint64_t>(v), 8); }
    void uint64(std::uint64_t v) { little(v, 8); }
    void float32(float v);
    void float64(double v);
    void dateTime(std::int64_t ticks) { int64(ticks); }
    void raw(const void* data, std::size_t size);
    // String and ByteString; nullString() writes the null value (length -1).
    void string(std::string_view v);
    void nullString() { int32(-1); }
    void nodeId(const NodeId& id);
    void qualifiedName(std::uint16_t ns, std::string_view name);
    void localizedText(std::string_view text);
    // An ExtensionObject with no body (the null one when typeId is null).
    void emptyExtensionObject(const NodeId& typeId);
    // The scalar built-in types a tag can hold; throws UaError(BadEncodingError) for others.
    void variant(const Variant& v);
    void dataValueWithValue(const Variant& v);

    // Overwrites four bytes at offset (message sizes are known only at the end).
    void patchUint32(std::size_t offset, std::uint32_t v);

private:
    void little(std::uint64_t v, int bytes);
    void scalar(const Variant& v);

    std::vector<std::uint8_t> bytes_;
};

} // namespace wtclient::opcua
