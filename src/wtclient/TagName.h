#pragma once

#include "opcua/NodeId.h"

#include <cstdint>
#include <string>

namespace wtclient {

// A tag name as the station gives it (UTF-8): a node id in its text form, and, when it ends in
// "[i]", also element i of the array node named by the rest. Which of the two applies is the
// server's to say: the exact node when it exists, else the element.
class TagName {
public:
    // false when the name is neither a node id nor an element of one.
    static bool parse(const std::string& name, TagName* out);

    bool hasNode() const { return hasNode_; }
    const opcua::NodeId& node() const { return node_; }
    const std::string& namespaceUri() const { return namespaceUri_; }

    bool hasElement() const { return hasElement_; }
    const opcua::NodeId& arrayNode() const { return arrayNode_; }
    const std::string& arrayNamespaceUri() const { return arrayNamespaceUri_; }
    // The element as an OPC UA IndexRange: its index in decimal ("5").
    const std::string& indexRange() const { return indexRange_; }

private:
    bool hasNode_ = false;
    opcua::NodeId node_;
    std::string namespaceUri_;
    bool hasElement_ = false;
    opcua::NodeId arrayNode_;
    std::string arrayNamespaceUri_;
    std::string indexRange_;
};

} // namespace wtclient
