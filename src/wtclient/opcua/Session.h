#pragma once

#include "opcua/SecureChannel.h"
#include "opcua/ServiceTypes.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace wtclient::opcua {

class BinaryReader;
class BinaryWriter;

// An anonymous session on an open secure channel, and the services the tag client uses on it.
// Failures throw UaError: a bad service result, a ServiceFault, a reply of the wrong type or
// shape, or the channel's own failures. Once created, any thread may call the services.
class Session {
public:
    explicit Session(SecureChannel& channel) : channel_(channel) {}

    // CreateSession and ActivateSession with the anonymous identity the server offers.
    void create(const std::string& endpointUrl, std::chrono::milliseconds timeout);
    // CloseSession; never throws. false when the server did not confirm it.
    bool close(std::chrono::milliseconds timeout);
    bool isActive() const { return active_; }
    double revisedTimeoutMs() const { return revisedTimeoutMs_; }

    // One result per node, in order.
    std::vector<DataValue> read(const std::vector<ReadValueId>& nodes, double maxAgeMs,
                                std::chrono::milliseconds timeout);
    std::vector<std::uint32_t> write(const std::vector<WriteValue>& nodes,
                                     std::chrono::milliseconds timeout);
    std::vector<BrowseResult> browse(const std::vector<BrowseDescription>& nodes,
                                     std::uint32_t maxReferencesPerNode,
                                     std::chrono::milliseconds timeout);
    std::vector<BrowseResult> browseNext(const std::vector<std::string>& continuationPoints,
                                         bool release, std::chrono::milliseconds timeout);

    CreateSubscriptionResponse createSubscription(const SubscriptionParameters& requested,
                                                  std::chrono::milliseconds timeout);
    // One result per item, in order.
    std::vector<MonitoredItemCreateResult>
    createMonitoredItems(std::uint32_t subscriptionId,
                         const std::vector<MonitoredItemRequest>& items,
                         std::chrono::milliseconds timeout);
    std::vector<std::uint32_t> deleteSubscriptions(const std::vector<std::uint32_t>& ids,
                                                   std::chrono::milliseconds timeout);

    // Gets the reply to a Publish, or the status of one that failed (the response then holds
    // nothing else). Runs on the channel's reader thread.
    using PublishHandler = std::function<void(std::uint32_t status, const PublishResponse&)>;
    // Sends a Publish that the server holds until it has notifications or a keep-alive to
    // send, so it carries no time-out hint; sendTimeout bounds only the sending.
    void publish(const std::vector<SubscriptionAcknowledgement>& acknowledgements,
                 std::chrono::milliseconds sendTimeout, PublishHandler handler);

private:
    RequestHeader header(std::chrono::milliseconds timeout);
    std::vector<std::uint8_t> call(const std::vector<std::uint8_t>& request, MessageType reply,
                                   std::chrono::milliseconds timeout, std::size_t* bodyOffset);
    // One service round trip: the request written after its header, the reply of the expected
    // type read and its service result checked.
    template <typename Response>
    Response exchange(MessageType reply, const char* service, std::chrono::milliseconds timeout,
                      const std::function<void(BinaryWriter&, const RequestHeader&)>& request,
                      Response (*readReply)(BinaryReader&));
    static std::string anonymousPolicy(const std::vector<EndpointDescription>& endpoints);

    SecureChannel& channel_;
    NodeId authenticationToken_;
    std::atomic<std::uint32_t> requestHandle_{0};
    bool active_ = false;
    double revisedTimeoutMs_ = 0;
};

} // namespace wtclient::opcua
