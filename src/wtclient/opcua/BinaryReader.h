#pragma once

#include "opcua/DataValue.h"
#include "opcua/ExpandedNodeId.h"
#include "opcua/NodeId.h"
#include "opcua/Variant.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace wtclient::opcua {

// Decodes the OPC UA binary encoding from a byte range that it never reads past. Everything the
// peer declares is checked before it is trusted: a length or count larger than the bytes left,
// arrays beyond a fixed size, too many elements in one message, nesting too deep. Any breach
// throws UaError(BadDecodingError), so a hostile message costs at most its own size in memory.
class BinaryReader {
public:
    static constexpr std::size_t kMaxArrayLength = 100000;
    static constexpr std::size_t kMaxElementsPerMessage = 200000;
    static constexpr int kMaxDepth = 8;

    struct ExtensionObjectValue {
        NodeId typeId;
        std::uint8_t encoding = 0; // 0 no body, 1 binary, 2 XML
        std::string body;
    };

    BinaryReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    explicit BinaryReader(const std::vector<std::uint8_t>& bytes)
        : data_(bytes.data()), size_(bytes.size()) {}

    std::size_t position() const { return pos_; }
    std::size_t remaining() const { return size_ - pos_; }
    bool atEnd() const { return pos_ == size_; }
    void skip(std::size_t count);
    const std::uint8_t* current() const { return data_ + pos_; }

    std::uint8_t byte();
    bool boolean();
    std::int8_t int8();
    std::int16_t int16();
    std::uint16_t uint16();
    std::int32_t int32();
    std::uint32_t uint32();
    std::int64_t int64();
    std::uint64_t uint64();
    float float32();
    double float64();
    std::int64_t dateTime() { return int64(); }
    std::uint32_t statusCode() { return uint32(); }
    // String, ByteString and XmlElement share this: a null value (length -1) reads as empty.
    std::string string();
    std::array<std::uint8_t, 16> guid();
    NodeId nodeId();
    ExpandedNodeId expandedNodeId();
    std::uint16_t qualifiedName(std::string* name);
    std::string localizedText();
    ExtensionObjectValue extensionObject();
    void skipDiagnosticInfo();
    DataValue dataValue();
    Variant variant();

    // The element count of an array that follows, after the checks above; a null array is 0.
    std::size_t arrayLength();
    std::vector<std::string> stringArray();
    std::vector<std::uint32_t> statusCodeArray();
    void skipDiagnosticInfoArray();

private:
    class Nesting;

    void need(std::size_t count) const;
    template <typename T> T little();
    Variant scalar(std::uint8_t type);
    NodeId nodeIdWithEncoding(std::uint8_t encoding);

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    std::size_t elements_ = 0;
    int depth_ = 0;
};

} // namespace wtclient::opcua
