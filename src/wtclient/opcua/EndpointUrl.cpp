#include "opcua/EndpointUrl.h"

#include <charconv>

namespace wtclient::opcua {

namespace {

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != prefix[i]) {
            return false;
        }
    }
    return true;
}

} // namespace

bool EndpointUrl::parse(std::string_view url, EndpointUrl* out) {
    constexpr std::string_view scheme = "opc.tcp://";
    if (!startsWithNoCase(url, scheme)) {
        return false;
    }
    std::string_view rest = url.substr(scheme.size());
    rest = rest.substr(0, rest.find('/'));
    EndpointUrl result;
    std::string_view portText;
    if (!rest.empty() && rest.front() == '[') {
        const std::size_t close = rest.find(']');
        if (close == std::string_view::npos) {
            return false;
        }
        result.host = std::string(rest.substr(1, close - 1));
        rest.remove_prefix(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') {
                return false;
            }
            portText = rest.substr(1);
        }
    } else {
        const std::size_t colon = rest.find(':');
        result.host = std::string(rest.substr(0, colon));
        if (colon != std::string_view::npos) {
            portText = rest.substr(colon + 1);
        }
    }
    if (result.host.empty()) {
        return false;
    }
    for (char c : result.host) {
        if (static_cast<unsigned char>(c) <= ' ') {
            return false;
        }
    }
    if (!portText.empty() || rest.find(':') != std::string_view::npos) {
        unsigned port = 0;
        const auto [end, ec] =
            std::from_chars(portText.data(), portText.data() + portText.size(), port);
        if (portText.empty() || ec != std::errc() || end != portText.data() + portText.size() ||
            port == 0 || port > 65535) {
            return false;
        }
        result.port = static_cast<std::uint16_t>(port);
    }
    *out = std::move(result);
    return true;
}

} // namespace wtclient::opcua
