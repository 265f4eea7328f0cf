#pragma once

#include "TagName.h"
#include "TagSubscriptions.h"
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
// server's namespace array, and the groups, items and subscriptions registered on it. Protocol
// failures throw opcua::UaError; handle checks are the caller's.
//
// The bookkeeping (groups, items, listing) is for one thread at a time (the library's call
// lock). lost(), cancel() and waitSubscription() may come from any thread at any time.
class TagConnection {
public:
    struct Item {
        opcua::NodeId nodeId;
        std::uint8_t writeType = 0; // built-in type writes are converted to; 0 = not writable
        std::string indexRange;     // one element of an array node: its index; else empty
    };

    static constexpr std::size_t kMaxListedNames = 4096;

    TagConnection(std::string endpointUrl, bool buffered);
    ~TagConnection();
    TagConnection(const TagConnection&) = delete;
    TagConnection& operator=(const TagConnection&) = delete;

    void open(const std::string& host, std::uint16_t port, std::chrono::milliseconds timeout);
    // Closes session and channel; false when the server could not be told. A lost connection is
    // only released.
    bool close(std::chrono::milliseconds timeout);

    // A lost connection serves no more calls: its channel failed, or the caller gave it up.
    bool lost() const { return !channel_.isOpen(); }
    std::uint32_t lostStatus() const { return channel_.failure(); }
    std::string lostText() const { return channel_.failureText(); }
    void markLost(std::uint32_t status, const std::string& why) { channel_.fail(status, why); }
    // Marks the connection lost and wakes every call and wait in flight on it, at once.
    void cancel();

    void addGroup(std::int32_t handle, std::int32_t updateRateMs);
    bool hasGroup(std::int32_t group) const { return groups_.count(group) != 0; }
    void removeGroup(std::int32_t group) { groups_.erase(group); }

    // Registers the node the name gives when it exists, else the element the name ends with:
    // resolves the namespace URI (when given), checks that the node is a variable (for an
    // element, a one-dimensional array), learns the type its writes take and keeps it under
    // handle.
    void addItem(std::int32_t group, std::int32_t handle, const TagName& name,
                 std::chrono::milliseconds timeout);
    const Item* item(std::int32_t group, std::int32_t handle) const;
    bool removeItem(std::int32_t group, std::int32_t handle);

    // The values of the items, in order, from one Read request.
    std::vector<opcua::DataValue> read(std::int32_t group, const std::vector<const Item*>& items,
                                       std::chrono::milliseconds timeout);
    // The server's status for the write.
    std::uint32_t write(const Item& item, const opcua::Variant& value,
                        std::chrono::milliseconds timeout);

    void addSubscription(std::int32_t handle, const Item& item, double samplingIntervalMs,
                         std::chrono::milliseconds timeout);
    bool removeSubscription(std::int32_t handle, std::chrono::milliseconds timeout) {
        return subscriptions_.remove(handle, timeout);
    }
    TagSubscriptions::Wait waitSubscription(std::int32_t handle, std::chrono::milliseconds timeout,
                                            std::chrono::milliseconds replyTimeout,
                                            opcua::DataValue* value) {
        return subscriptions_.wait(handle, timeout, replyTimeout, value);
    }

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
    void addNode(std::int32_t group, std::int32_t handle, opcua::NodeId nodeId,
                 const std::string& namespaceUri, const std::string& indexRange,
                 std::chrono::milliseconds timeout);
    int namespaceIndex(const std::string& uri) const;
    std::uint8_t builtInType(opcua::NodeId dataType, const opcua::Variant& current,
                             std::chrono::milliseconds timeout);

    std::string endpointUrl_;
    bool buffered_;
    opcua::SecureChannel channel_;
    opcua::Session session_;
    TagSubscriptions subscriptions_;
    std::vector<std::string> namespaces_;
    std::map<std::int32_t, Group> groups_;
    std::vector<std::string> names_;
    bool listed_ = false;
};

} // namespace wtclient
