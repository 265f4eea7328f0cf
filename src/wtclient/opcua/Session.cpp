#include "opcua/Session.h"

#include "opcua/BinaryReader.h"
#include "opcua/BinaryWriter.h"
#include "opcua/ServiceCodec.h"
#include "opcua/StatusCodes.h"
#include "opcua/UaError.h"

#include <random>

namespace wtclient::opcua {

namespace {

// A session left behind by a connection that was lost without a word (a frozen PLC, a cut
// cable) holds one of the server's few sessions until it times out; a live one never idles
// that long (subscriptions keep their Publish requests queued, pollers read).
constexpr double kRequestedSessionTimeoutMs = 60000.0;

void checkResult(const ResponseHeader& h, const char* service) {
    if (StatusCodes::isBad(h.serviceResult)) {
        throw UaError(h.serviceResult,
                      std::string(service) + " refused: " + StatusCodes::name(h.serviceResult));
    }
}

template <typename T> void checkCount(const std::vector<T>& results, std::size_t expected) {
    if (results.size() != expected) {
        throw UaError(StatusCodes::BadUnknownResponse, "reply has the wrong number of results");
    }
}

std::string randomNonce() {
    std::random_device device;
    std::string nonce(32, '\0');
    for (char& c : nonce) {
        c = static_cast<char>(device() & 0xFF);
    }
    return nonce;
}

} // namespace

RequestHeader Session::header(std::chrono::milliseconds timeout) {
    RequestHeader h;
    h.authenticationToken = authenticationToken_;
    h.timestamp = SecureChannel::now();
    h.requestHandle = ++requestHandle_;
    h.timeoutHintMs = static_cast<std::uint32_t>(timeout.count());
    return h;
}

std::vector<std::uint8_t> Session::call(const std::vector<std::uint8_t>& request, MessageType reply,
                                        std::chrono::milliseconds timeout,
                                        std::size_t* bodyOffset) {
    std::vector<std::uint8_t> bytes = channel_.call(request, timeout);
    BinaryReader r(bytes);
    const std::uint32_t type = ServiceCodec::messageType(r);
    if (type == static_cast<std::uint32_t>(MessageType::ServiceFault)) {
        const ResponseHeader fault = ServiceCodec::responseHeader(r);
        const std::uint32_t status = StatusCodes::isBad(fault.serviceResult)
                                         ? fault.serviceResult
                                         : StatusCodes::BadUnknownResponse;
        throw UaError(status, "service fault: " + StatusCodes::name(status));
    }
    if (type != static_cast<std::uint32_t>(reply)) {
        throw UaError(StatusCodes::BadUnknownResponse,
                      "unexpected reply type " + std::to_string(type));
    }
    *bodyOffset = r.position();
    return bytes;
}

std::string Session::anonymousPolicy(const std::vector<EndpointDescription>& endpoints) {
    if (endpoints.empty()) {
        return "Anonymous"; // the server described nothing: the customary id
    }
    // Prefer the endpoint we are on (no security), then any that accepts anonymous users.
    for (int pass = 0; pass < 2; ++pass) {
        for (const EndpointDescription& e : endpoints) {
            const bool none =
                e.securityMode == 1 && e.securityPolicyUri == ChunkCodec::kSecurityPolicyNone;
            if (pass == 0 && !none) {
                continue;
            }
            for (const UserTokenPolicy& p : e.userIdentityTokens) {
                if (p.tokenType == 0) {
                    return p.policyId;
                }
            }
        }
    }
    throw UaError(StatusCodes::BadIdentityTokenRejected, "server accepts no anonymous user");
}

void Session::create(const std::string& endpointUrl, std::chrono::milliseconds timeout) {
    active_ = false;
    authenticationToken_ = NodeId();
    CreateSessionResponse created;
    {
        BinaryWriter w;
        const ServiceCodec::ClientDescription client{"urn:korvo:wtclient", "urn:korvo:wtclient",
                                                     "WTClient"};
        ServiceCodec::createSessionRequest(w, header(timeout), client, endpointUrl, "WTClient",
                                           randomNonce(), kRequestedSessionTimeoutMs,
                                           channel_.clientLimits().maxMessageSize);
        std::size_t offset = 0;
        const std::vector<std::uint8_t> bytes =
            call(w.bytes(), MessageType::CreateSessionResponse, timeout, &offset);
        BinaryReader r(bytes.data() + offset, bytes.size() - offset);
        created = ServiceCodec::createSessionResponse(r);
        checkResult(created.header, "CreateSession");
    }
    if (created.authenticationToken.isNull()) {
        throw UaError(StatusCodes::BadUnknownResponse, "server gave no authentication token");
    }
    authenticationToken_ = created.authenticationToken;
    revisedTimeoutMs_ = created.revisedSessionTimeoutMs;

    BinaryWriter w;
    ServiceCodec::activateSessionRequest(w, header(timeout), anonymousPolicy(created.endpoints));
    std::size_t offset = 0;
    const std::vector<std::uint8_t> bytes =
        call(w.bytes(), MessageType::ActivateSessionResponse, timeout, &offset);
    BinaryReader r(bytes.data() + offset, bytes.size() - offset);
    const ActivateSessionResponse activated = ServiceCodec::activateSessionResponse(r);
    checkResult(activated.header, "ActivateSession");
    active_ = true;
}

bool Session::close(std::chrono::milliseconds timeout) {
    if (!active_) {
        return false;
    }
    active_ = false;
    try {
        BinaryWriter w;
        ServiceCodec::closeSessionRequest(w, header(timeout));
        std::size_t offset = 0;
        const std::vector<std::uint8_t> bytes =
            call(w.bytes(), MessageType::CloseSessionResponse, timeout, &offset);
        BinaryReader r(bytes.data() + offset, bytes.size() - offset);
        return !StatusCodes::isBad(ServiceCodec::responseHeader(r).serviceResult);
    } catch (const UaError&) {
        return false;
    }
}

std::vector<DataValue> Session::read(const std::vector<ReadValueId>& nodes, double maxAgeMs,
                                     std::chrono::milliseconds timeout) {
    BinaryWriter w;
    ServiceCodec::readRequest(w, header(timeout), maxAgeMs, nodes);
    std::size_t offset = 0;
    const std::vector<std::uint8_t> bytes =
        call(w.bytes(), MessageType::ReadResponse, timeout, &offset);
    BinaryReader r(bytes.data() + offset, bytes.size() - offset);
    ReadResponse response = ServiceCodec::readResponse(r);
    checkResult(response.header, "Read");
    checkCount(response.results, nodes.size());
    return std::move(response.results);
}

std::vector<std::uint32_t> Session::write(const std::vector<WriteValue>& nodes,
                                          std::chrono::milliseconds timeout) {
    BinaryWriter w;
    ServiceCodec::writeRequest(w, header(timeout), nodes);
    std::size_t offset = 0;
    const std::vector<std::uint8_t> bytes =
        call(w.bytes(), MessageType::WriteResponse, timeout, &offset);
    BinaryReader r(bytes.data() + offset, bytes.size() - offset);
    WriteResponse response = ServiceCodec::writeResponse(r);
    checkResult(response.header, "Write");
    checkCount(response.results, nodes.size());
    return std::move(response.results);
}

std::vector<BrowseResult> Session::browse(const std::vector<BrowseDescription>& nodes,
                                          std::uint32_t maxReferencesPerNode,
                                          std::chrono::milliseconds timeout) {
    BinaryWriter w;
    ServiceCodec::browseRequest(w, header(timeout), maxReferencesPerNode, nodes);
    std::size_t offset = 0;
    const std::vector<std::uint8_t> bytes =
        call(w.bytes(), MessageType::BrowseResponse, timeout, &offset);
    BinaryReader r(bytes.data() + offset, bytes.size() - offset);
    BrowseResponse response = ServiceCodec::browseResponse(r);
    checkResult(response.header, "Browse");
    checkCount(response.results, nodes.size());
    return std::move(response.results);
}

std::vector<BrowseResult> Session::browseNext(const std::vector<std::string>& continuationPoints,
                                              bool release, std::chrono::milliseconds timeout) {
    BinaryWriter w;
    ServiceCodec::browseNextRequest(w, header(timeout), release, continuationPoints);
    std::size_t offset = 0;
    const std::vector<std::uint8_t> bytes =
        call(w.bytes(), MessageType::BrowseNextResponse, timeout, &offset);
    BinaryReader r(bytes.data() + offset, bytes.size() - offset);
    BrowseResponse response = ServiceCodec::browseResponse(r);
    checkResult(response.header, "BrowseNext");
    checkCount(response.results, continuationPoints.size());
    return std::move(response.results);
}

CreateSubscriptionResponse Session::createSubscription(const SubscriptionParameters& requested,
                                                       std::chrono::milliseconds timeout) {
    BinaryWriter w;
    ServiceCodec::createSubscriptionRequest(w, header(timeout), requested);
    std::size_t offset = 0;
    const std::vector<std::uint8_t> bytes =
        call(w.bytes(), MessageType::CreateSubscriptionResponse, timeout, &offset);
    BinaryReader r(bytes.data() + offset, bytes.size() - offset);
    CreateSubscriptionResponse response = ServiceCodec::createSubscriptionResponse(r);
    checkResult(response.header, "CreateSubscription");
    return response;
}

std::vector<MonitoredItemCreateResult>
Session::createMonitoredItems(std::uint32_t subscriptionId,
                              const std::vector<MonitoredItemRequest>& items,
                              std::chrono::milliseconds timeout) {
    BinaryWriter w;
    ServiceCodec::createMonitoredItemsRequest(w, header(timeout), subscriptionId, items);
    std::size_t offset = 0;
    const std::vector<std::uint8_t> bytes =
        call(w.bytes(), MessageType::CreateMonitoredItemsResponse, timeout, &offset);
    BinaryReader r(bytes.data() + offset, bytes.size() - offset);
    CreateMonitoredItemsResponse response = ServiceCodec::createMonitoredItemsResponse(r);
    checkResult(response.header, "CreateMonitoredItems");
    checkCount(response.results, items.size());
    return std::move(response.results);
}

std::vector<std::uint32_t> Session::deleteSubscriptions(const std::vector<std::uint32_t>& ids,
                                                        std::chrono::milliseconds timeout) {
    BinaryWriter w;
    ServiceCodec::deleteSubscriptionsRequest(w, header(timeout), ids);
    std::size_t offset = 0;
    const std::vector<std::uint8_t> bytes =
        call(w.bytes(), MessageType::DeleteSubscriptionsResponse, timeout, &offset);
    BinaryReader r(bytes.data() + offset, bytes.size() - offset);
    DeleteSubscriptionsResponse response = ServiceCodec::deleteSubscriptionsResponse(r);
    checkResult(response.header, "DeleteSubscriptions");
    checkCount(response.results, ids.size());
    return std::move(response.results);
}

void Session::publish(const std::vector<SubscriptionAcknowledgement>& acknowledgements,
                      std::chrono::milliseconds sendTimeout, PublishHandler handler) {
    BinaryWriter w;
    RequestHeader h = header(sendTimeout);
    h.timeoutHintMs = 0; // held by the server as long as it has nothing to say
    ServiceCodec::publishRequest(w, h, acknowledgements);
    channel_.post(
        w.bytes(), sendTimeout,
        [handler = std::move(handler)](std::uint32_t status, std::vector<std::uint8_t> bytes) {
            PublishResponse response;
            if (StatusCodes::isBad(status)) {
                handler(status, response);
                return;
            }
            try {
                BinaryReader r(bytes);
                const std::uint32_t type = ServiceCodec::messageType(r);
                if (type == static_cast<std::uint32_t>(MessageType::ServiceFault)) {
                    const ResponseHeader fault = ServiceCodec::responseHeader(r);
                    handler(StatusCodes::isBad(fault.serviceResult)
                                ? fault.serviceResult
                                : StatusCodes::BadUnknownResponse,
                            response);
                    return;
                }
                if (type != static_cast<std::uint32_t>(MessageType::PublishResponse)) {
                    handler(StatusCodes::BadUnknownResponse, response);
                    return;
                }
                response = ServiceCodec::publishResponse(r);
            } catch (const UaError& e) {
                handler(e.status(), PublishResponse());
                return;
            }
            handler(response.header.serviceResult, response);
        });
}

} // namespace wtclient::opcua
