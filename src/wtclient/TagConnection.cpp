#include "TagConnection.h"

#include "ValueConversion.h"
#include "opcua/StatusCodes.h"
#include "opcua/UaError.h"

#include <deque>
#include <set>

namespace wtclient {

namespace {

using opcua::NodeId;
using opcua::StatusCodes;
using opcua::UaError;
using opcua::Variant;

// Requested lifetime of a channel token; the channel renews it at three quarters of what the
// server grants.
constexpr std::uint32_t kTokenLifetimeMs = 3600000;

constexpr std::uint32_t kObjectsFolder = 85;
constexpr std::uint32_t kServerNamespaceArray = 2255;
constexpr std::uint32_t kHierarchicalReferences = 33;
constexpr std::uint32_t kHasProperty = 46;
constexpr std::uint32_t kHasSubtype = 45;
constexpr std::uint32_t kBaseDataType = 24;
constexpr std::uint32_t kNumber = 26;
constexpr std::uint32_t kInteger = 27;
constexpr std::uint32_t kUInteger = 28;
constexpr std::uint32_t kEnumeration = 29;
constexpr std::int32_t kValueRankOneDimension = 1;
constexpr std::int32_t kNodeClassObject = 1;
constexpr std::int32_t kNodeClassVariable = 2;
constexpr std::uint32_t kNodeClassDataType = 64;

// Bounds of one listing: how deep, how many nodes and references it may visit.
constexpr int kMaxBrowseDepth = 10;
constexpr std::size_t kMaxVisitedNodes = 20000;
constexpr std::size_t kMaxReferences = 100000;
constexpr std::size_t kBrowseBatch = 32;
constexpr std::uint32_t kMaxReferencesPerNode = 1000;
// Supertypes followed to find the built-in type beneath a data type.
constexpr int kMaxTypeDepth = 10;

void throwIfBad(std::uint32_t status, const std::string& what) {
    if (StatusCodes::isBad(status)) {
        throw UaError(status, what + ": " + StatusCodes::name(status));
    }
}

// Built-in types a tag value can be written as (scalars of the simple kinds).
bool writable(std::uint32_t type) {
    return (type >= Variant::Boolean && type <= Variant::DateTime) || type == Variant::ByteString ||
           type == Variant::LocalizedText;
}

// A value rank that lets the variable hold a one-dimensional array (1, or one of the open ranks
// -3 "scalar or one dimension", -2 "any", 0 "one or more"); for the open ones the value must be
// an array now.
bool oneDimensional(const Variant& rank, const Variant& value) {
    if (rank.isArray() || rank.type() != Variant::Int32) {
        return false;
    }
    const std::int64_t r = rank.intValue();
    return r == kValueRankOneDimension || ((r == -3 || r == -2 || r == 0) && value.isArray());
}

} // namespace

TagConnection::TagConnection(std::string endpointUrl, bool buffered)
    : endpointUrl_(std::move(endpointUrl)), buffered_(buffered), session_(channel_),
      subscriptions_(channel_, session_) {
    channel_.setFailureListener([this] { subscriptions_.wake(); });
}

// The channel's reader calls into the subscriptions: it must end before they go.
TagConnection::~TagConnection() {
    channel_.close(std::chrono::milliseconds(0));
}

void TagConnection::open(const std::string& host, std::uint16_t port,
                         std::chrono::milliseconds timeout) {
    channel_.open(host, port, endpointUrl_, kTokenLifetimeMs, timeout);
    session_.create(endpointUrl_, timeout);
    readNamespaces(timeout);
}

bool TagConnection::close(std::chrono::milliseconds timeout) {
    subscriptions_.stop();
    const bool lostBefore = lost();
    // The server was told once it confirmed the session's end, whatever it does with the socket.
    const bool clean = !lostBefore && session_.close(timeout);
    channel_.close(lostBefore ? std::chrono::milliseconds(0) : timeout);
    groups_.clear();
    names_.clear();
    listed_ = false;
    return clean;
}

void TagConnection::cancel() {
    channel_.fail(StatusCodes::BadRequestCancelledByClient, "cancelled by the caller");
}

void TagConnection::readNamespaces(std::chrono::milliseconds timeout) {
    const auto values = session_.read(
        {{NodeId::numeric(0, kServerNamespaceArray), opcua::AttributeId::Value}}, 0, timeout);
    const opcua::DataValue& v = values.front();
    throwIfBad(v.status, "reading the namespace array");
    std::vector<std::string> uris;
    if (v.value.isArray() && v.value.type() == Variant::String) {
        for (const Variant& e : v.value.elements()) {
            uris.push_back(e.textValue());
        }
    }
    namespaces_ = std::move(uris);
}

int TagConnection::namespaceIndex(const std::string& uri) const {
    for (std::size_t i = 0; i < namespaces_.size() && i <= 0xFFFF; ++i) {
        if (namespaces_[i] == uri) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void TagConnection::addGroup(std::int32_t handle, std::int32_t updateRateMs) {
    groups_[handle].updateRateMs = updateRateMs;
}

std::uint8_t TagConnection::builtInType(NodeId dataType, const Variant& current,
                                        std::chrono::milliseconds timeout) {
    const std::uint8_t fromValue =
        !current.isArray() && writable(current.type()) ? current.type() : 0;
    for (int depth = 0; depth < kMaxTypeDepth; ++depth) {
        if (dataType.ns() == 0 && dataType.kind() == NodeId::Kind::Numeric) {
            const std::uint32_t id = dataType.numericId();
            if (writable(id)) {
                return static_cast<std::uint8_t>(id);
            }
            if (id == kEnumeration) {
                return Variant::Int32;
            }
            if (id == kBaseDataType || id == kNumber || id == kInteger || id == kUInteger) {
                return fromValue; // abstract: the value in the variable decides
            }
            if (id <= 31) {
                // The other built-in and abstract types (Structure, NodeId, DataValue…) hold
                // nothing a tag write can give.
                return 0;
            }
        }
        // A derived type (a PLC's own, or a standard one such as Duration): its supertype.
        opcua::BrowseDescription up;
        up.nodeId = dataType;
        up.direction = 1;
        up.referenceTypeId = NodeId::numeric(0, kHasSubtype);
        up.includeSubtypes = false;
        up.nodeClassMask = kNodeClassDataType;
        const auto results = session_.browse({up}, 1, timeout);
        if (StatusCodes::isBad(results.front().status) || results.front().references.empty()) {
            return fromValue;
        }
        const opcua::ExpandedNodeId& parent = results.front().references.front().nodeId;
        if (parent.serverIndex != 0) {
            return fromValue;
        }
        dataType = parent.id;
        if (!parent.namespaceUri.empty()) {
            const int ns = namespaceIndex(parent.namespaceUri);
            if (ns < 0) {
                return fromValue;
            }
            dataType.setNs(static_cast<std::uint16_t>(ns));
        }
    }
    return fromValue;
}

void TagConnection::addItem(std::int32_t group, std::int32_t handle, const TagName& name,
                            std::chrono::milliseconds timeout) {
    if (name.hasNode()) {
        try {
            addNode(group, handle, name.node(), name.namespaceUri(), {}, timeout);
            return;
        } catch (const UaError& e) {
            const bool unknown = (e.status() & 0xFFFF0000u) == StatusCodes::BadNodeIdUnknown;
            if (!unknown || !name.hasElement()) {
                throw;
            }
        }
    }
    addNode(group, handle, name.arrayNode(), name.arrayNamespaceUri(), name.indexRange(), timeout);
}

void TagConnection::addNode(std::int32_t group, std::int32_t handle, NodeId nodeId,
                            const std::string& namespaceUri, const std::string& indexRange,
                            std::chrono::milliseconds timeout) {
    if (!namespaceUri.empty()) {
        int ns = namespaceIndex(namespaceUri);
        if (ns < 0) {
            readNamespaces(timeout); // the server may have added it since we connected
            ns = namespaceIndex(namespaceUri);
        }
        if (ns < 0) {
            throw UaError(StatusCodes::BadNodeIdUnknown,
                          "the server has no namespace " + namespaceUri);
        }
        nodeId.setNs(static_cast<std::uint16_t>(ns));
    }
    const auto values = session_.read({{nodeId, opcua::AttributeId::NodeClass},
                                       {nodeId, opcua::AttributeId::DataType},
                                       {nodeId, opcua::AttributeId::Value},
                                       {nodeId, opcua::AttributeId::ValueRank}},
                                      0, timeout);
    throwIfBad(values[0].status, "node " + nodeId.toText());
    if (values[0].value.type() != Variant::Int32 || values[0].value.isArray() ||
        values[0].value.intValue() != kNodeClassVariable) {
        throw UaError(StatusCodes::BadAttributeIdInvalid,
                      "node " + nodeId.toText() + " is not a variable");
    }
    throwIfBad(values[1].status, "data type of " + nodeId.toText());
    NodeId dataType;
    if (values[1].value.type() != Variant::NodeIdType || values[1].value.isArray() ||
        !NodeId::parse(values[1].value.textValue(), &dataType, nullptr)) {
        throw UaError(StatusCodes::BadUnknownResponse, "data type of " + nodeId.toText());
    }
    Variant current = values[2].value;
    if (!indexRange.empty()) {
        if (!oneDimensional(values[3].value, current)) {
            throw UaError(StatusCodes::BadIndexRangeInvalid,
                          "node " + nodeId.toText() + " is not a one-dimensional array");
        }
        // An element takes the array's element type; a sample element helps an abstract one.
        current = current.isArray() && !current.elements().empty() ? current.elements().front()
                                                                   : Variant();
    }
    Item item;
    item.nodeId = nodeId;
    item.writeType = builtInType(dataType, current, timeout);
    item.indexRange = indexRange;
    groups_.at(group).items[handle] = std::move(item);
}

const TagConnection::Item* TagConnection::item(std::int32_t group, std::int32_t handle) const {
    const auto g = groups_.find(group);
    if (g == groups_.end()) {
        return nullptr;
    }
    const auto i = g->second.items.find(handle);
    return i == g->second.items.end() ? nullptr : &i->second;
}

bool TagConnection::removeItem(std::int32_t group, std::int32_t handle) {
    const auto g = groups_.find(group);
    return g != groups_.end() && g->second.items.erase(handle) != 0;
}

std::vector<opcua::DataValue> TagConnection::read(std::int32_t group,
                                                  const std::vector<const Item*>& items,
                                                  std::chrono::milliseconds timeout) {
    // Buffered reads may come from the server's cache, as fresh as the group's update rate.
    const double maxAge = buffered_ ? static_cast<double>(groups_.at(group).updateRateMs) : 0.0;
    std::vector<opcua::ReadValueId> nodes;
    nodes.reserve(items.size());
    for (const Item* item : items) {
        nodes.push_back({item->nodeId, opcua::AttributeId::Value, item->indexRange});
    }
    std::vector<opcua::DataValue> values = session_.read(nodes, maxAge, timeout);
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!items[i]->indexRange.empty()) {
            ValueConversion::takeElement(&values[i]);
        }
    }
    return values;
}

std::uint32_t TagConnection::write(const Item& item, const Variant& value,
                                   std::chrono::milliseconds timeout) {
    if (item.indexRange.empty()) {
        return session_.write({{item.nodeId, opcua::AttributeId::Value, value}}, timeout).front();
    }
    // An element is written as an array of one over its index range.
    const Variant element = Variant::array(value.type(), {value});
    return session_
        .write({{item.nodeId, opcua::AttributeId::Value, element, item.indexRange}}, timeout)
        .front();
}

void TagConnection::addSubscription(std::int32_t handle, const Item& item,
                                    double samplingIntervalMs, std::chrono::milliseconds timeout) {
    subscriptions_.add(handle, {item.nodeId, opcua::AttributeId::Value, item.indexRange},
                       !item.indexRange.empty(), samplingIntervalMs, timeout);
}

std::size_t TagConnection::listNames(std::chrono::milliseconds timeout) {
    names_.clear();
    listed_ = false;
    std::set<std::string> visited;
    std::deque<std::pair<NodeId, int>> queue{{NodeId::numeric(0, kObjectsFolder), 0}};
    std::size_t references = 0;

    auto take = [&](const opcua::ReferenceDescription& r, int depth) {
        if (!r.isForward || r.nodeId.serverIndex != 0 ||
            r.referenceTypeId == NodeId::numeric(0, kHasProperty)) {
            return;
        }
        NodeId id = r.nodeId.id;
        if (!r.nodeId.namespaceUri.empty()) {
            const int ns = namespaceIndex(r.nodeId.namespaceUri);
            if (ns < 0) {
                return;
            }
            id.setNs(static_cast<std::uint16_t>(ns));
        }
        // Namespace 0 holds the server's own standard nodes, not the PLC's tags.
        if (id.ns() == 0 || visited.size() >= kMaxVisitedNodes) {
            return;
        }
        std::string text = id.toText();
        if (!visited.insert(text).second) {
            return;
        }
        if (r.nodeClass == kNodeClassVariable && names_.size() < kMaxListedNames) {
            names_.push_back(std::move(text));
        }
        if (depth + 1 < kMaxBrowseDepth) {
            queue.emplace_back(std::move(id), depth + 1);
        }
    };

    while (!queue.empty() && names_.size() < kMaxListedNames && references < kMaxReferences) {
        std::vector<opcua::BrowseDescription> batch;
        std::vector<int> depths;
        while (!queue.empty() && batch.size() < kBrowseBatch) {
            opcua::BrowseDescription d;
            d.nodeId = queue.front().first;
            d.referenceTypeId = NodeId::numeric(0, kHierarchicalReferences);
            d.nodeClassMask = kNodeClassObject | kNodeClassVariable;
            batch.push_back(std::move(d));
            depths.push_back(queue.front().second);
            queue.pop_front();
        }
        const auto results = session_.browse(batch, kMaxReferencesPerNode, timeout);
        for (std::size_t i = 0; i < results.size(); ++i) {
            opcua::BrowseResult result = results[i];
            for (;;) {
                if (StatusCodes::isBad(result.status)) {
                    break; // a node that vanished or cannot be browsed: skip it
                }
                references += result.references.size();
                for (const auto& r : result.references) {
                    take(r, depths[i]);
                }
                if (result.continuationPoint.empty()) {
                    break;
                }
                const bool enough =
                    names_.size() >= kMaxListedNames || references >= kMaxReferences;
                auto next = session_.browseNext({result.continuationPoint}, enough, timeout);
                if (enough) {
                    break;
                }
                result = std::move(next.front());
            }
        }
    }
    listed_ = true;
    return names_.size();
}

} // namespace wtclient
