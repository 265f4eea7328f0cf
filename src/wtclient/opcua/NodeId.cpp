#include "opcua/NodeId.h"

#include <QByteArray>

#include <charconv>
#include <cstdio>

namespace wtclient::opcua {

namespace {

template <typename T> bool parseNumber(std::string_view text, T* out) {
    if (text.empty() || text.front() == '+' || text.front() == '-') {
        return false;
    }
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *out);
    return ec == std::errc() && end == text.data() + text.size();
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// "09087e75-8e5e-499b-954f-f2a9603db28a": 8-4-4-4-12 hexadecimal digits.
bool parseGuid(std::string_view text, std::array<std::uint8_t, 16>* out) {
    if (text.size() != 36) {
        return false;
    }
    std::size_t byte = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != '-') {
                return false;
            }
            ++i;
            continue;
        }
        const int hi = hexValue(text[i]);
        const int lo = hexValue(text[i + 1]);
        if (hi < 0 || lo < 0) {
            return false;
        }
        (*out)[byte++] = static_cast<std::uint8_t>(hi * 16 + lo);
        i += 2;
    }
    return byte == 16;
}

} // namespace

NodeId NodeId::numeric(std::uint16_t ns, std::uint32_t id) {
    NodeId n;
    n.ns_ = ns;
    n.numeric_ = id;
    return n;
}

NodeId NodeId::string(std::uint16_t ns, std::string id) {
    NodeId n;
    n.kind_ = Kind::String;
    n.ns_ = ns;
    n.text_ = std::move(id);
    return n;
}

NodeId NodeId::guid(std::uint16_t ns, const std::array<std::uint8_t, 16>& id) {
    NodeId n;
    n.kind_ = Kind::Guid;
    n.ns_ = ns;
    n.guid_ = id;
    return n;
}

NodeId NodeId::opaque(std::uint16_t ns, std::string bytes) {
    NodeId n;
    n.kind_ = Kind::Opaque;
    n.ns_ = ns;
    n.text_ = std::move(bytes);
    return n;
}

std::string NodeId::toText() const {
    std::string out;
    if (ns_ != 0) {
        out = "ns=" + std::to_string(ns_) + ";";
    }
    switch (kind_) {
    case Kind::Numeric:
        out += "i=" + std::to_string(numeric_);
        break;
    case Kind::String:
        out += "s=" + text_;
        break;
    case Kind::Guid: {
        char buffer[40];
        const auto& g = guid_;
        std::snprintf(buffer, sizeof buffer,
                      "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", g[0],
                      g[1], g[2], g[3], g[4], g[5], g[6], g[7], g[8], g[9], g[10], g[11], g[12],
                      g[13], g[14], g[15]);
        out += "g=";
        out += buffer;
        break;
    }
    case Kind::Opaque:
        out +=
            "b=" +
            QByteArray(text_.data(), static_cast<qsizetype>(text_.size())).toBase64().toStdString();
        break;
    }
    return out;
}

bool NodeId::parse(std::string_view text, NodeId* id, std::string* namespaceUri) {
    std::uint16_t ns = 0;
    std::string uri;
    if (text.starts_with("ns=") || text.starts_with("nsu=")) {
        const std::size_t semi = text.find(';');
        if (semi == std::string_view::npos) {
            return false;
        }
        if (text.starts_with("nsu=")) {
            uri = std::string(text.substr(4, semi - 4));
            if (uri.empty()) {
                return false;
            }
        } else if (!parseNumber(text.substr(3, semi - 3), &ns)) {
            return false;
        }
        text.remove_prefix(semi + 1);
    }
    if (text.size() < 2 || text[1] != '=') {
        return false;
    }
    const char kind = text[0];
    const std::string_view value = text.substr(2);
    NodeId result;
    switch (kind) {
    case 'i': {
        std::uint32_t n = 0;
        if (!parseNumber(value, &n)) {
            return false;
        }
        result = numeric(ns, n);
        break;
    }
    case 's':
        // Everything after "s=" is the identifier, semicolons and brackets included.
        if (value.empty()) {
            return false;
        }
        result = string(ns, std::string(value));
        break;
    case 'g': {
        std::array<std::uint8_t, 16> g{};
        if (!parseGuid(value, &g)) {
            return false;
        }
        result = guid(ns, g);
        break;
    }
    case 'b': {
        const QByteArray raw(value.data(), static_cast<qsizetype>(value.size()));
        const auto decoded =
            QByteArray::fromBase64Encoding(raw, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded || decoded.decoded.isEmpty()) {
            return false;
        }
        result = opaque(ns, decoded.decoded.toStdString());
        break;
    }
    default:
        return false;
    }
    *id = std::move(result);
    if (namespaceUri != nullptr) {
        *namespaceUri = std::move(uri);
    } else if (!uri.empty()) {
        return false;
    }
    return true;
}

} // namespace wtclient::opcua
