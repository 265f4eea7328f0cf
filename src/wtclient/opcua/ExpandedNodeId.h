#pragma once

#include "opcua/NodeId.h"

#include <cstdint>
#include <string>

namespace wtclient::opcua {

// A node identifier that may name its namespace by URI and live on another server; browse
// results carry these.
struct ExpandedNodeId {
    NodeId id;
    std::string namespaceUri;      // empty when the index in id applies
    std::uint32_t serverIndex = 0; // 0 = this server

    bool operator==(const ExpandedNodeId& other) const = default;
};

} // namespace wtclient::opcua
