#pragma once

#include <cstdint>

namespace wtclient::opcua {

// Buffer sizes and message limits exchanged in Hello/Acknowledge. 0 in maxMessageSize or
// maxChunkCount means no limit.
struct TransportLimits {
    std::uint32_t receiveBufferSize = 65536;
    std::uint32_t sendBufferSize = 65536;
    std::uint32_t maxMessageSize = 2 * 1024 * 1024;
    std::uint32_t maxChunkCount = 64;
};

} // namespace wtclient::opcua
