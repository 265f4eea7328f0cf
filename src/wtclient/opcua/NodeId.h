#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace wtclient::opcua {

// An OPC UA node identifier: a namespace index and a numeric, string, GUID or opaque
// identifier. String identifiers are UTF-8; opaque ones are raw bytes.
class NodeId {
public:
    enum class Kind : std::uint8_t { Numeric, String, Guid, Opaque };

    NodeId() = default;
    static NodeId numeric(std::uint16_t ns, std::uint32_t id);
    static NodeId string(std::uint16_t ns, std::string id);
    static NodeId guid(std::uint16_t ns, const std::array<std::uint8_t, 16>& id);
    static NodeId opaque(std::uint16_t ns, std::string bytes);

    Kind kind() const { return kind_; }
    std::uint16_t ns() const { return ns_; }
    std::uint32_t numericId() const { return numeric_; }
    // The string identifier, or the opaque bytes.
    const std::string& text() const { return text_; }
    // Data1 (4 bytes), Data2 and Data3 (2 each) in big-endian reading order, then Data4.
    const std::array<std::uint8_t, 16>& guidBytes() const { return guid_; }

    bool isNull() const { return kind_ == Kind::Numeric && ns_ == 0 && numeric_ == 0; }
    void setNs(std::uint16_t ns) { ns_ = ns; }

    bool operator==(const NodeId& other) const = default;

    // The standard text form: "i=85", "ns=1;s=Linha1.DSR", "ns=2;g=…", "ns=3;b=<base64>".
    std::string toText() const;

    // Parses the text form. A namespace may be given by index ("ns=1;") or by URI ("nsu=…;");
    // in the second case the URI is returned in namespaceUri for the caller to resolve against
    // the server's namespace array, and the index stays 0. Returns false on any malformed text.
    static bool parse(std::string_view text, NodeId* id, std::string* namespaceUri);

private:
    Kind kind_ = Kind::Numeric;
    std::uint16_t ns_ = 0;
    std::uint32_t numeric_ = 0;
    std::string text_;
    std::array<std::uint8_t, 16> guid_{};
};

} // namespace wtclient::opcua
