#pragma once

#include "opcua/DataValue.h"
#include "opcua/ExpandedNodeId.h"
#include "opcua/NodeId.h"

#include <cstdint>
#include <string>
#include <vector>

namespace wtclient::opcua {

// The fields of the service messages this client sends and reads; fields it never uses are
// decoded and dropped.

// Binary encoding ids (namespace 0) of the messages.
enum class MessageType : std::uint32_t {
    AnonymousIdentityToken = 321,
    ServiceFault = 397,
    OpenSecureChannelRequest = 446,
    OpenSecureChannelResponse = 449,
    CloseSecureChannelRequest = 452,
    CreateSessionRequest = 461,
    CreateSessionResponse = 464,
    ActivateSessionRequest = 467,
    ActivateSessionResponse = 470,
    CloseSessionRequest = 473,
    CloseSessionResponse = 476,
    BrowseRequest = 527,
    BrowseResponse = 530,
    BrowseNextRequest = 533,
    BrowseNextResponse = 536,
    ReadRequest = 631,
    ReadResponse = 634,
    WriteRequest = 673,
    WriteResponse = 676,
    CreateMonitoredItemsRequest = 751,
    CreateMonitoredItemsResponse = 754,
    CreateSubscriptionRequest = 787,
    CreateSubscriptionResponse = 790,
    DataChangeNotification = 811,
    StatusChangeNotification = 820,
    PublishRequest = 826,
    PublishResponse = 829,
    DeleteSubscriptionsRequest = 847,
    DeleteSubscriptionsResponse = 850,
};

enum class AttributeId : std::uint32_t {
    NodeClass = 2,
    BrowseName = 3,
    Value = 13,
    DataType = 14,
    ValueRank = 15,
};

struct RequestHeader {
    NodeId authenticationToken;
    std::int64_t timestamp = 0;
    std::uint32_t requestHandle = 0;
    std::uint32_t timeoutHintMs = 0;
};

struct ResponseHeader {
    std::int64_t timestamp = 0;
    std::uint32_t requestHandle = 0;
    std::uint32_t serviceResult = 0;
};

struct ChannelSecurityToken {
    std::uint32_t channelId = 0;
    std::uint32_t tokenId = 0;
    std::int64_t createdAt = 0;
    std::uint32_t revisedLifetimeMs = 0;
};

struct OpenSecureChannelResponse {
    ResponseHeader header;
    ChannelSecurityToken token;
};

struct UserTokenPolicy {
    std::string policyId;
    std::int32_t tokenType = 0; // 0 anonymous, 1 user name, 2 certificate, 3 issued token
    std::string securityPolicyUri;
};

struct EndpointDescription {
    std::string endpointUrl;
    std::int32_t securityMode = 0; // 1 None, 2 Sign, 3 SignAndEncrypt
    std::string securityPolicyUri;
    std::vector<UserTokenPolicy> userIdentityTokens;
};

struct CreateSessionResponse {
    ResponseHeader header;
    NodeId sessionId;
    NodeId authenticationToken;
    double revisedSessionTimeoutMs = 0;
    std::vector<EndpointDescription> endpoints;
    std::uint32_t maxRequestMessageSize = 0;
};

struct ActivateSessionResponse {
    ResponseHeader header;
    std::vector<std::uint32_t> results;
};

// indexRange: empty for the whole value, "5" for element 5 of an array.
struct ReadValueId {
    ReadValueId() = default;
    ReadValueId(NodeId id, AttributeId a, std::string range = {})
        : nodeId(std::move(id)), attribute(a), indexRange(std::move(range)) {}

    NodeId nodeId;
    AttributeId attribute = AttributeId::Value;
    std::string indexRange;
};

struct ReadResponse {
    ResponseHeader header;
    std::vector<DataValue> results;
};

struct WriteValue {
    WriteValue() = default;
    WriteValue(NodeId id, AttributeId a, Variant v, std::string range = {})
        : nodeId(std::move(id)), attribute(a), value(std::move(v)), indexRange(std::move(range)) {}

    NodeId nodeId;
    AttributeId attribute = AttributeId::Value;
    Variant value;
    std::string indexRange;
};

struct WriteResponse {
    ResponseHeader header;
    std::vector<std::uint32_t> results;
};

struct BrowseDescription {
    NodeId nodeId;
    std::int32_t direction = 0; // 0 forward, 1 inverse, 2 both
    NodeId referenceTypeId;
    bool includeSubtypes = true;
    std::uint32_t nodeClassMask = 0;
    std::uint32_t resultMask = 0x3F;
};

struct ReferenceDescription {
    NodeId referenceTypeId;
    bool isForward = true;
    ExpandedNodeId nodeId;
    std::uint16_t browseNameNs = 0;
    std::string browseName;
    std::string displayName;
    std::int32_t nodeClass = 0; // 1 object, 2 variable, 4 method, …
};

struct BrowseResult {
    std::uint32_t status = 0;
    std::string continuationPoint;
    std::vector<ReferenceDescription> references;
};

struct BrowseResponse {
    ResponseHeader header;
    std::vector<BrowseResult> results;
};

struct SubscriptionParameters {
    double publishingIntervalMs = 0;
    std::uint32_t lifetimeCount = 0;
    std::uint32_t maxKeepAliveCount = 0;
};

struct CreateSubscriptionResponse {
    ResponseHeader header;
    std::uint32_t subscriptionId = 0;
    SubscriptionParameters revised;
};

// One monitored item reporting data changes of one attribute, queue of one, oldest dropped.
struct MonitoredItemRequest {
    ReadValueId item;
    std::uint32_t clientHandle = 0;
    double samplingIntervalMs = 0;
};

struct MonitoredItemCreateResult {
    std::uint32_t status = 0;
    std::uint32_t monitoredItemId = 0;
    double revisedSamplingIntervalMs = 0;
};

struct CreateMonitoredItemsResponse {
    ResponseHeader header;
    std::vector<MonitoredItemCreateResult> results;
};

struct DeleteSubscriptionsResponse {
    ResponseHeader header;
    std::vector<std::uint32_t> results;
};

struct SubscriptionAcknowledgement {
    std::uint32_t subscriptionId = 0;
    std::uint32_t sequenceNumber = 0;
};

struct MonitoredItemNotification {
    std::uint32_t clientHandle = 0;
    DataValue value;
};

// A Publish reply as far as the client acts on it: the data changes it carries and the bad
// status of a subscription that the server ended. A keep-alive carries neither.
struct PublishResponse {
    ResponseHeader header;
    std::uint32_t subscriptionId = 0;
    std::uint32_t sequenceNumber = 0;
    bool hasNotifications = false; // false for a keep-alive, which needs no acknowledgement
    std::vector<MonitoredItemNotification> dataChanges;
    std::uint32_t statusChange = 0; // Good when no status change came
};

} // namespace wtclient::opcua
