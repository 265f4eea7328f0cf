#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace wtclient::opcua {

// "opc.tcp://host[:port][/path]": the host (a name, an IPv4 address or a bracketed IPv6
// address) and the port, 4840 when none is given.
struct EndpointUrl {
    std::string host;
    std::uint16_t port = 4840;

    static bool parse(std::string_view url, EndpointUrl* out);
};

} // namespace wtclient::opcua
