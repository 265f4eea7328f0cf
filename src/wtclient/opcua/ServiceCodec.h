/*
 * Translates between the client's service structures and OPC UA binary message bodies through
 * static functions that share no state. In an exchange, the caller fills a RequestHeader, encodes
 * the request into a writer and sends the bytes, then reads the reply's id with messageType and
 * hands the same reader to the matching response function. Those functions check neither the id
 * nor the service result; both are left to the caller.
 */
#pragma once

#include "opcua/BinaryReader.h"
#include "opcua/BinaryWriter.h"
#include "opcua/ServiceTypes.h"

#include <string>
#include <vector>

namespace wtclient::opcua {

// Encodes the service requests (each starting with its encoding id) and decodes the responses
// from a reader placed after the encoding id.
class ServiceCodec {
public:
    // Goes into the application description of createSessionRequest; the application type is fixed
    // there as client.
    struct ClientDescription {
        std::string applicationUri;
        std::string productUri;
        std::string applicationName;
    };

    // Pass renew as false for a channel's first token and as true to replace the token of an open
    // channel.
    static void openSecureChannelRequest(BinaryWriter& w, const RequestHeader& h, bool renew,
                                         std::uint32_t requestedLifetimeMs);
    static void closeSecureChannelRequest(BinaryWriter& w, const RequestHeader& h);
    // The nonce holds raw bytes, not text. The last argument tells the server the largest response
    // body the client accepts.
    static void createSessionRequest(BinaryWriter& w, const RequestHeader& h,
                                     const ClientDescription& client,
                                     const std::string& endpointUrl, const std::string& sessionName,
                                     const std::string& nonce, double requestedTimeoutMs,
                                     std::uint32_t maxResponseMessageSize);
    // Supports anonymous login only; the policy id comes from the user token policies in the
    // CreateSession response.
    static void activateSessionRequest(BinaryWriter& w, const RequestHeader& h,
                                       const std::string& anonymousPolicyId);
    static void closeSessionRequest(BinaryWriter& w, const RequestHeader& h);
    static void readRequest(BinaryWriter& w, const RequestHeader& h, double maxAgeMs,
                            const std::vector<ReadValueId>& nodes);
    static void writeRequest(BinaryWriter& w, const RequestHeader& h,
                             const std::vector<WriteValue>& nodes);
    static void browseRequest(BinaryWriter& w, const RequestHeader& h,
                              std::uint32_t maxReferencesPerNode,
                              const std::vector<BrowseDescription>& nodes);
    static void browseNextRequest(BinaryWriter& w, const RequestHeader& h, bool release,
                                  const std::vector<std::string>& continuationPoints);
    static void createSubscriptionRequest(BinaryWriter& w, const RequestHeader& h,
                                          const SubscriptionParameters& requested);
    static void createMonitoredItemsRequest(BinaryWriter& w, const RequestHeader& h,
                                            std::uint32_t subscriptionId,
                                            const std::vector<MonitoredItemRequest>& items);
    static void deleteSubscriptionsRequest(BinaryWriter& w, const RequestHeader& h,
                                           const std::vector<std::uint32_t>& subscriptionIds);
    // Acknowledge only messages that carried notifications, as told by
    // PublishResponse::hasNotifications.
    static void publishRequest(BinaryWriter& w, const RequestHeader& h,
                               const std::vector<SubscriptionAcknowledgement>& acknowledgements);

    // The encoding id that opens a service message body; 0 when it is not a numeric id of
    // namespace 0 (no message this client knows).
    static std::uint32_t messageType(BinaryReader& r);

    // Usable alone for a ServiceFault, which has no fields beyond this header.
    static ResponseHeader responseHeader(BinaryReader& r);
    static OpenSecureChannelResponse openSecureChannelResponse(BinaryReader& r);
    static CreateSessionResponse createSessionResponse(BinaryReader& r);
    static ActivateSessionResponse activateSessionResponse(BinaryReader& r);
    static ReadResponse readResponse(BinaryReader& r);
    static WriteResponse writeResponse(BinaryReader& r);
    // Browse and BrowseNext responses share their layout.
    static BrowseResponse browseResponse(BinaryReader& r);
    static CreateSubscriptionResponse createSubscriptionResponse(BinaryReader& r);
    static CreateMonitoredItemsResponse createMonitoredItemsResponse(BinaryReader& r);
    static DeleteSubscriptionsResponse deleteSubscriptionsResponse(BinaryReader& r);
    // Notifications other than data and status changes are dropped, though they still set
    // hasNotifications.
    static PublishResponse publishResponse(BinaryReader& r);

private:
    // The helpers below handle fragments without an encoding id of their own, so each relies on
    // its caller having the writer or reader at the right field.
    static void requestHeader(BinaryWriter& w, const RequestHeader& h);
    static void typeId(BinaryWriter& w, MessageType type);
    static EndpointDescription endpointDescription(BinaryReader& r);
    static void skipApplicationDescription(BinaryReader& r);
    static BrowseResult browseResult(BinaryReader& r);
    static void readValueId(BinaryWriter& w, const ReadValueId& n);
    // Here out must not be null; results are added to what it already holds.
    static void notification(const BinaryReader::ExtensionObjectValue& e, PublishResponse* out);
};

} // namespace wtclient::opcua
