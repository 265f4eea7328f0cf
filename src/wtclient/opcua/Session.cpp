/*
 * Turns typed service calls into binary requests on a SecureChannel and keeps the token that ties
 * them to one session. Except for publish() and close(), the services go through exchange(), which
 * builds the header, lets a lambda write the body, sends it with call(), decodes the reply and
 * throws on a bad service result. create() has to succeed first, because header() puts the token
 * stored there into later requests. publish() only posts its request; the reply reaches a handler
 * instead of the caller. Failures of single nodes or items do not throw but stay in the returned
 * results.
 */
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

// Throws for bad severity only, so an uncertain result passes like a good one. For "Read" and
// 0x80260000 the message is "Read refused: BadSessionClosed (0x80260000)".
void checkResult(const ResponseHeader& h, const char* service) {
    if (StatusCodes::isBad(h.serviceResult)) {
        throw UaError(h.serviceResult,
                      std::string(service) + " refused: " + StatusCodes::name(h.serviceResult));
    }
}

// Results are matched to requests by position, so a reply of another length cannot be assigned: 3
// nodes answered by 2 results throw. StatusCodes::endsConnection() is true for the status used
// here.
template <typename T> void checkCount(const std::vector<T>& results, std::size_t expected) {
    if (results.size() != expected) {
        throw UaError(StatusCodes::BadUnknownResponse, "reply has the wrong number of results");
    }
}

// Draws one random number per byte and keeps its low 8 bits. The string serves as a byte container
// and may hold zero bytes, so its length has to come from size().
std::string randomNonce() {
    std::random_device device;
    std::string nonce(32, '\0');
    for (char& c : nonce) {
        c = static_cast<char>(device() & 0xFF);
    }
    return nonce;
}

} // namespace

// The increment of the atomic counter gives concurrent callers distinct handles, starting at 1.
// The time-out travels as a hint in milliseconds, so 5 s is sent as 5000.
RequestHeader Session::header(std::chrono::milliseconds timeout) {
    RequestHeader h;
    h.authenticationToken = authenticationToken_;
    h.timestamp = SecureChannel::now();
    h.requestHandle = ++requestHandle_;
    h.timeoutHintMs = static_cast<std::uint32_t>(timeout.count());
    return h;
}

// Sends a request and checks the type of the reply, leaving the body undecoded. *bodyOffset is set
// only on success and points just behind the type id, where the caller's own reader starts.
std::vector<std::uint8_t> Session::call(const std::vector<std::uint8_t>& request, MessageType reply,
                                        std::chrono::milliseconds timeout,
                                        std::size_t* bodyOffset) {
    std::vector<std::uint8_t> bytes = channel_.call(request, timeout);
    BinaryReader r(bytes);
    const std::uint32_t type = ServiceCodec::messageType(r);
    // Tested before the expected type, since a fault can answer any request; otherwise its status
    // would be lost behind "unexpected reply type 397".
    if (type == static_cast<std::uint32_t>(MessageType::ServiceFault)) {
        const ResponseHeader fault = ServiceCodec::responseHeader(r);
        // A fault whose own result is not bad, say 0, becomes BadUnknownResponse, so the UaError
        // carries a bad status either way.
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

// Finds the policy id that the anonymous identity token has to name; the server chooses these ids.
// Take a SignAndEncrypt endpoint with anonymous policy "a", then an unsecured one with "b": pass 0
// skips the first and returns "b". With the first endpoint alone, pass 0 finds nothing and pass 1
// returns "a".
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
    // Reached when endpoints were described but none lists token type 0. create() calls this while
    // writing the ActivateSession body, so the exception comes before that request is sent.
    throw UaError(StatusCodes::BadIdentityTokenRejected, "server accepts no anonymous user");
}

// Response is deduced from the readReply pointer, so callers need not name it. The lambda runs
// once, before anything is sent, and an exception from it leaves the channel unused.
template <typename Response>
Response Session::exchange(MessageType reply, const char* service,
                           std::chrono::milliseconds timeout,
                           const std::function<void(BinaryWriter&, const RequestHeader&)>& request,
                           Response (*readReply)(BinaryReader&)) {
    BinaryWriter w;
    request(w, header(timeout));
    std::size_t offset = 0;
    const std::vector<std::uint8_t> bytes = call(w.bytes(), reply, timeout, &offset);
    // Starts behind the type id that call() has already read: with an offset of 4 in a reply of
    // 100 bytes, the reader covers the last 96. It is given a pointer into bytes, which therefore
    // has to outlive the decoding.
    BinaryReader r(bytes.data() + offset, bytes.size() - offset);
    Response response = readReply(r);
    checkResult(response.header, service);
    return response;
}

void Session::create(const std::string& endpointUrl, std::chrono::milliseconds timeout) {
    // Reset first, so that CreateSession goes out with a null token and a failure further down
    // does not leave the session marked active from an earlier call.
    active_ = false;
    authenticationToken_ = NodeId();
    const ServiceCodec::ClientDescription client{"urn:korvo:wtclient", "urn:korvo:wtclient",
                                                 "WTClient"};
    const CreateSessionResponse created = exchange(
        MessageType::CreateSessionResponse, "CreateSession", timeout,
        [&](BinaryWriter& w, const RequestHeader& h) {
            ServiceCodec::createSessionRequest(w, h, client, endpointUrl, "WTClient", randomNonce(),
                                               kRequestedSessionTimeoutMs,
                                               channel_.clientLimits().maxMessageSize);
        },
        &ServiceCodec::createSessionResponse);
    if (created.authenticationToken.isNull()) {
        throw UaError(StatusCodes::BadUnknownResponse, "server gave no authentication token");
    }
    // Has to be stored before the next exchange, because header() copies it into the
    // ActivateSession request and the server recognises the session by it.
    authenticationToken_ = created.authenticationToken;
    revisedTimeoutMs_ = created.revisedSessionTimeoutMs;

    exchange(
        MessageType::ActivateSessionResponse, "ActivateSession", timeout,
        [&](BinaryWriter& w, const RequestHeader& h) {
            ServiceCodec::activateSessionRequest(w, h, anonymousPolicy(created.endpoints));
        },
        &ServiceCodec::activateSessionResponse);
    // Reached only when both exchanges returned. After an exception isActive() stays false and
    // close() returns without sending.
    active_ = true;
}

bool Session::close(std::chrono::milliseconds timeout) {
    if (!active_) {
        return false;
    }
    // Cleared before sending, so a second close() returns false at once, whatever became of the
    // first.
    active_ = false;
    // Uses call() instead of exchange(), since a bad service result should become false here and
    // not an exception; only the reply's header is read.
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
    ReadResponse response = exchange(
        MessageType::ReadResponse, "Read", timeout,
        [&](BinaryWriter& w, const RequestHeader& h) {
            ServiceCodec::readRequest(w, h, maxAgeMs, nodes);
        },
        &ServiceCodec::readResponse);
    checkCount(response.results, nodes.size());
    // results is a member of a local, so a plain return would copy the vector; the move hands over
    // its storage.
    return std::move(response.results);
}

// A normal return means that the server handled the request, not that each value was written. With
// two nodes, {0, 0x803B0000} says that the second is not writable.
std::vector<std::uint32_t> Session::write(const std::vector<WriteValue>& nodes,
                                          std::chrono::milliseconds timeout) {
    WriteResponse response = exchange(
        MessageType::WriteResponse, "Write", timeout,
        [&](BinaryWriter& w, const RequestHeader& h) { ServiceCodec::writeRequest(w, h, nodes); },
        &ServiceCodec::writeResponse);
    checkCount(response.results, nodes.size());
    return std::move(response.results);
}

std::vector<BrowseResult> Session::browse(const std::vector<BrowseDescription>& nodes,
                                          std::uint32_t maxReferencesPerNode,
                                          std::chrono::milliseconds timeout) {
    BrowseResponse response = exchange(
        MessageType::BrowseResponse, "Browse", timeout,
        [&](BinaryWriter& w, const RequestHeader& h) {
            ServiceCodec::browseRequest(w, h, maxReferencesPerNode, nodes);
        },
        &ServiceCodec::browseResponse);
    checkCount(response.results, nodes.size());
    return std::move(response.results);
}

// Shares the response type and decoder with browse(), but expects its own message type. The points
// come from the continuationPoint fields of earlier results, and result i continues point i.
std::vector<BrowseResult> Session::browseNext(const std::vector<std::string>& continuationPoints,
                                              bool release, std::chrono::milliseconds timeout) {
    BrowseResponse response = exchange(
        MessageType::BrowseNextResponse, "BrowseNext", timeout,
        [&](BinaryWriter& w, const RequestHeader& h) {
            ServiceCodec::browseNextRequest(w, h, release, continuationPoints);
        },
        &ServiceCodec::browseResponse);
    checkCount(response.results, continuationPoints.size());
    return std::move(response.results);
}

// Hands back the whole response because the server may revise the requested interval and counts.
// Its subscriptionId is what createMonitoredItems() and deleteSubscriptions() take.
CreateSubscriptionResponse Session::createSubscription(const SubscriptionParameters& requested,
                                                       std::chrono::milliseconds timeout) {
    return exchange(
        MessageType::CreateSubscriptionResponse, "CreateSubscription", timeout,
        [&](BinaryWriter& w, const RequestHeader& h) {
            ServiceCodec::createSubscriptionRequest(w, h, requested);
        },
        &ServiceCodec::createSubscriptionResponse);
}

// A refused item shows up in its own status and does not throw. Notifications carry the
// clientHandle of the request, which lets the receiver match a value to its item.
std::vector<MonitoredItemCreateResult>
Session::createMonitoredItems(std::uint32_t subscriptionId,
                              const std::vector<MonitoredItemRequest>& items,
                              std::chrono::milliseconds timeout) {
    CreateMonitoredItemsResponse response = exchange(
        MessageType::CreateMonitoredItemsResponse, "CreateMonitoredItems", timeout,
        [&](BinaryWriter& w, const RequestHeader& h) {
            ServiceCodec::createMonitoredItemsRequest(w, h, subscriptionId, items);
        },
        &ServiceCodec::createMonitoredItemsResponse);
    checkCount(response.results, items.size());
    return std::move(response.results);
}

std::vector<std::uint32_t> Session::deleteSubscriptions(const std::vector<std::uint32_t>& ids,
                                                        std::chrono::milliseconds timeout) {
    DeleteSubscriptionsResponse response = exchange(
        MessageType::DeleteSubscriptionsResponse, "DeleteSubscriptions", timeout,
        [&](BinaryWriter& w, const RequestHeader& h) {
            ServiceCodec::deleteSubscriptionsRequest(w, h, ids);
        },
        &ServiceCodec::deleteSubscriptionsResponse);
    checkCount(response.results, ids.size());
    return std::move(response.results);
}

// Bypasses exchange(), which would block until the server has something to report. The posted
// callback owns the handler and captures nothing of the Session.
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
            // The channel failed, so there is no reply to decode; the handler gets the status with
            // a default response.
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
                // A UaError from decoding becomes a status too, as no caller is waiting on this
                // thread to catch it.
                handler(e.status(), PublishResponse());
                return;
            }
            // Unlike in exchange(), a bad service result is passed on as the status and not
            // thrown.
            handler(response.header.serviceResult, response);
        });
}

} // namespace wtclient::opcua
