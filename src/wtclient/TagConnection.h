#pragma once

#include "opcua/DataValue.h"
#include "opcua/NodeId.h"
#include "opcua/SecureChannel.h"
#include "opcua/Session.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace wtclient {

// One connection of the function set: the secure channel and session to one server, the
// server's namespace array, and the groups and items registered on it. Protocol failures throw
// opcua::UaError; handle checks are the caller's.
class TagConnection {
public:
    struct Item {
        opcua::NodeId nodeId;
        std::uint8_t writeType = 0; // built-in type writes are converted to; 0 = not writable
    };

    static constexpr std::size_t kMaxListedNames = 4096;

    TagConnection(std::string endpointUrl, bool buffered);
    ~TagConnection();
    TagConnection(const TagConnection&) = delete;
    TagConnection& operator=(const TagConnection&) = delete;

    void open(const std::string& host, std::uint16_t port, std::chrono::milliseconds timeout);
    // Closes session and channel; false when the server could not be told.
    bool close(std::chrono::milliseconds timeout);
    bool isOpen() const { return channel_.isOpen(); }
    opcua::SecureChannel& channel() { return channel_; }

    void addGroup(std::int32_t handle, std::int32_t updateRateMs);
    bool hasGroup(std::int32_t group) const { return groups_.count(group) != 0; }
    void removeGroup(std::int32_t group) { groups_.erase(group); }

    // Resolves the namespace URI (when given), checks that the node is a variable, learns the
    // type its writes take and registers it under handle.
    void addItem(std::int32_t group, std::int32_t handle, opcua::NodeId nodeId,
                 const std::string& namespaceUri, std::chrono::milliseconds timeout);
    const Item* item(std::int32_t group, std::int32_t handle) const;
    bool removeItem(std::int32_t group, std::int32_t handle);

    opcua::DataValue read(std::int32_t group, const Item& item, std::chrono::milliseconds timeout);
    // The server's status for the write.
    std::uint32_t write(const Item& item, const opcua::Variant& value,
                        std::chrono::milliseconds timeout);

    // Browses the server's variables again; returns how many names it found.
    std::size_t listNames(std::chrono::milliseconds timeout);
    bool hasListing() const { return listed_; }
    const std::vector<std::string>& names() const { return names_; }

private:
    struct Group {
        std::int32_t updateRateMs = 0;
        std::map<std::int32_t, Item> items;
    };

    void readNamespaces(std::chrono::milliseconds timeout);
    int namespaceIndex(const std::string& uri) const;
    std::uint8_t builtInType(opcua::NodeId dataType, const opcua::Variant& current,
                             std::chrono::milliseconds timeout);

    std::string endpointUrl_;
    bool buffered_;
    opcua::SecureChannel channel_;
    opcua::Session session_;
    std::vector<std::string> namespaces_;
    std::map<std::int32_t, Group> groups_;
    std::vector<std::string> names_;
    bool listed_ = false;
};

} // namespace wtclient
