/*
 * Turns request structures into OPC UA binary message bodies and reads response bodies back into
 * structures. The encoding carries no field names or tags, so the order of writer and reader calls
 * is the wire format: a field the client has no use for must still be written, or read past, in
 * its place. Requests open with typeId and requestHeader. For a reply, messageType takes the
 * encoding id and the matching response function carries on from there, starting with
 * responseHeader. Nothing is kept between calls; the position lives in the writer or reader passed
 * in.
 */
#include "opcua/ServiceCodec.h"

namespace wtclient::opcua {

namespace {

// OPC UA enumerations travel as Int32, hence the signed types here; the queue size below is a
// plain UInt32 counter.
constexpr std::int32_t kApplicationTypeClient = 1;
constexpr std::int32_t kSecurityModeNone = 1;
constexpr std::int32_t kTimestampsBoth = 2;
constexpr std::int32_t kMonitoringModeReporting = 2;
// With one slot per item, a newer sample replaces the one still waiting, so values between two
// publishes may go unreported.
constexpr std::uint32_t kMonitoredQueueSize = 1;

// An absent IndexRange is the null string, not the empty one.
void indexRange(BinaryWriter& w, const std::string& range) {
    // The structures have no separate "absent" state, so an empty range selects the whole value,
    // while a range such as "2:5" is sent as it stands.
    if (range.empty()) {
        w.nullString();
    } else {
        w.string(range);
    }
}

} // namespace

// The enumerator's value doubles as the numeric node id in namespace 0, so a MessageType must hold
// the id of the binary encoding. messageType is the reverse step.
void ServiceCodec::typeId(BinaryWriter& w, MessageType type) {
    w.nodeId(NodeId::numeric(0, static_cast<std::uint32_t>(type)));
}

// Shared by the requests in this codec. The authentication token is the one createSessionResponse
// returned; before a session exists it is a null node id.
void ServiceCodec::requestHeader(BinaryWriter& w, const RequestHeader& h) {
    w.nodeId(h.authenticationToken);
    w.dateTime(h.timestamp);
    w.uint32(h.requestHandle);
    w.uint32(0);    // return diagnostics: none
    w.nullString(); // audit entry id
    w.uint32(h.timeoutHintMs);
    // An extension object without a body still takes up its type id and encoding byte, so it
    // cannot be left out.
    w.emptyExtensionObject(NodeId()); // additional header
}

void ServiceCodec::openSecureChannelRequest(BinaryWriter& w, const RequestHeader& h, bool renew,
                                            std::uint32_t requestedLifetimeMs) {
    typeId(w, MessageType::OpenSecureChannelRequest);
    requestHeader(w, h);
    w.uint32(0); // client protocol version
    // Token request type: 0 issues the first token of a new channel, 1 renews the token of a
    // channel that is already open.
    w.int32(renew ? 1 : 0);
    w.int32(kSecurityModeNone);
    w.string(""); // client nonce: empty without security
    // Only a wish: the lifetime that counts is revisedLifetimeMs in the response.
    w.uint32(requestedLifetimeMs);
}

// The body is the header alone, because the channel to close is identified by the chunk header
// around it.
void ServiceCodec::closeSecureChannelRequest(BinaryWriter& w, const RequestHeader& h) {
    typeId(w, MessageType::CloseSecureChannelRequest);
    requestHeader(w, h);
}

void ServiceCodec::createSessionRequest(BinaryWriter& w, const RequestHeader& h,
                                        const ClientDescription& client,
                                        const std::string& endpointUrl,
                                        const std::string& sessionName, const std::string& nonce,
                                        double requestedTimeoutMs,
                                        std::uint32_t maxResponseMessageSize) {
    typeId(w, MessageType::CreateSessionRequest);
    requestHeader(w, h);
    // The next seven fields form one ApplicationDescription, the same layout that
    // skipApplicationDescription reads past in a response.
    w.string(client.applicationUri);
    w.string(client.productUri);
    w.localizedText(client.applicationName);
    w.int32(kApplicationTypeClient);
    w.nullString(); // gateway server uri
    w.nullString(); // discovery profile uri
    // A null array is the length -1 with no elements after it, so this one Int32 is the whole
    // field.
    w.int32(-1);    // discovery urls
    w.nullString(); // server uri
    w.string(endpointUrl);
    w.string(sessionName);
    // ByteString and String share a layout, a length followed by that many bytes, so string()
    // serves for binary data here and string() on the reader for certificates and nonces.
    w.string(nonce);
    w.nullString(); // client certificate
    w.float64(requestedTimeoutMs);
    w.uint32(maxResponseMessageSize);
}

void ServiceCodec::activateSessionRequest(BinaryWriter& w, const RequestHeader& h,
                                          const std::string& anonymousPolicyId) {
    typeId(w, MessageType::ActivateSessionRequest);
    requestHeader(w, h);
    // With security mode None there is nothing to sign, but both halves of the signature structure
    // still have to be present.
    w.nullString(); // client signature: algorithm
    w.nullString(); // client signature: signature
    w.int32(-1);    // client software certificates
    // The token is built in a writer of its own because its byte length goes before its content.
    // For the policy id "anonymous" the token is a 4-byte length plus 9 characters, so 13 is
    // written ahead of those 13 bytes.
    w.int32(-1);    // locale ids
    // User identity: an AnonymousIdentityToken carried as a binary ExtensionObject.
    BinaryWriter token;
    token.string(anonymousPolicyId);
    w.nodeId(NodeId::numeric(0, static_cast<std::uint32_t>(MessageType::AnonymousIdentityToken)));
    // Encoding byte 1 announces a body held as a byte string; notification() expects the same
    // value on incoming objects.
    w.byte(0x01);
    w.int32(static_cast<std::int32_t>(token.size()));
    w.raw(token.bytes().data(), token.size());
    w.nullString(); // user token signature: algorithm
    w.nullString(); // user token signature: signature
}

void ServiceCodec::closeSessionRequest(BinaryWriter& w, const RequestHeader& h) {
    typeId(w, MessageType::CloseSessionRequest);
    requestHeader(w, h);
    w.boolean(true); // delete the session's subscriptions with it
}

// The response holds no node ids, so result i belongs to nodes[i] and the caller must keep the
// order it sent. A maximum age of 0 asks the server for a fresh value rather than a cached one.
void ServiceCodec::readRequest(BinaryWriter& w, const RequestHeader& h, double maxAgeMs,
                               const std::vector<ReadValueId>& nodes) {
    typeId(w, MessageType::ReadRequest);
    requestHeader(w, h);
    w.float64(maxAgeMs);
    w.int32(kTimestampsBoth);
    w.int32(static_cast<std::int32_t>(nodes.size()));
    for (const ReadValueId& n : nodes) {
        readValueId(w, n);
    }
}

// Used for reads and for monitored items, so a change of layout here affects both requests.
void ServiceCodec::readValueId(BinaryWriter& w, const ReadValueId& n) {
    w.nodeId(n.nodeId);
    w.uint32(static_cast<std::uint32_t>(n.attribute));
    indexRange(w, n.indexRange);
    // A QualifiedName is a UInt16 namespace index followed by a string; this line and the next
    // make up one field.
    w.uint16(0); // data encoding: none (a null QualifiedName)
    w.nullString();
}

// A WriteValue has no data encoding field between range and value, which is why readValueId cannot
// be reused here. Result i of the response belongs to nodes[i].
void ServiceCodec::writeRequest(BinaryWriter& w, const RequestHeader& h,
                                const std::vector<WriteValue>& nodes) {
    typeId(w, MessageType::WriteRequest);
    requestHeader(w, h);
    w.int32(static_cast<std::int32_t>(nodes.size()));
    for (const WriteValue& n : nodes) {
        w.nodeId(n.nodeId);
        w.uint32(static_cast<std::uint32_t>(n.attribute));
        indexRange(w, n.indexRange);
        w.dataValueWithValue(n.value);
    }
}

void ServiceCodec::browseRequest(BinaryWriter& w, const RequestHeader& h,
                                 std::uint32_t maxReferencesPerNode,
                                 const std::vector<BrowseDescription>& nodes) {
    typeId(w, MessageType::BrowseRequest);
    requestHeader(w, h);
    // Node id, timestamp and version together form the view description; all three must be there
    // even when no view is chosen.
    w.nodeId(NodeId()); // view: the whole address space
    w.dateTime(0);
    w.uint32(0);
    // If a node has more references than this, its result carries a continuation point to pass to
    // browseNextRequest; 0 sets no client limit.
    w.uint32(maxReferencesPerNode);
    w.int32(static_cast<std::int32_t>(nodes.size()));
    for (const BrowseDescription& n : nodes) {
        w.nodeId(n.nodeId);
        w.int32(n.direction);
        w.nodeId(n.referenceTypeId);
        w.boolean(n.includeSubtypes);
        // A class mask of 0 lets through nodes of every class.
        w.uint32(n.nodeClassMask);
        // A field left out of the result mask comes back as a null value but keeps its place, so
        // browseResult reads the same fields whatever the mask is.
        w.uint32(n.resultMask);
    }
}

// With release false the server continues each browse; with release true it frees the points and
// returns no references. A point not followed to its end should be released, since the server
// holds resources for it.
void ServiceCodec::browseNextRequest(BinaryWriter& w, const RequestHeader& h, bool release,
                                     const std::vector<std::string>& continuationPoints) {
    typeId(w, MessageType::BrowseNextRequest);
    requestHeader(w, h);
    w.boolean(release);
    w.int32(static_cast<std::int32_t>(continuationPoints.size()));
    for (const std::string& cp : continuationPoints) {
        // The point is opaque bytes taken from browseResult and must go back unchanged.
        w.string(cp);
    }
}

// Both counts are in publishing intervals. At 500 ms, a keep-alive count of 10 means an empty
// publish response after 5 s of quiet, and a lifetime count of 30 lets the subscription expire
// after 15 s without a Publish request. The server may revise all three values.
void ServiceCodec::createSubscriptionRequest(BinaryWriter& w, const RequestHeader& h,
                                             const SubscriptionParameters& requested) {
    typeId(w, MessageType::CreateSubscriptionRequest);
    requestHeader(w, h);
    w.float64(requested.publishingIntervalMs);
    w.uint32(requested.lifetimeCount);
    w.uint32(requested.maxKeepAliveCount);
    w.uint32(0);     // notifications per publish: no limit
    w.boolean(true); // publishing enabled
    w.byte(0);       // priority
}

void ServiceCodec::createMonitoredItemsRequest(BinaryWriter& w, const RequestHeader& h,
                                               std::uint32_t subscriptionId,
                                               const std::vector<MonitoredItemRequest>& items) {
    typeId(w, MessageType::CreateMonitoredItemsRequest);
    requestHeader(w, h);
    w.uint32(subscriptionId);
    w.int32(kTimestampsBoth);
    w.int32(static_cast<std::int32_t>(items.size()));
    for (const MonitoredItemRequest& m : items) {
        readValueId(w, m.item);
        w.int32(kMonitoringModeReporting);
        // The handle is chosen by the client and is what a data change notification carries to
        // name its item, so it must be unique within the subscription.
        w.uint32(m.clientHandle);
        // 0 asks for the fastest rate the server offers, and -1 for the subscription's publishing
        // interval.
        w.float64(m.samplingIntervalMs);
        w.emptyExtensionObject(NodeId()); // no filter: every change of status or value
        w.uint32(kMonitoredQueueSize);
        w.boolean(true); // discard the oldest: only the newest value matters
    }
}

void ServiceCodec::deleteSubscriptionsRequest(BinaryWriter& w, const RequestHeader& h,
                                              const std::vector<std::uint32_t>& subscriptionIds) {
    typeId(w, MessageType::DeleteSubscriptionsRequest);
    requestHeader(w, h);
    w.int32(static_cast<std::int32_t>(subscriptionIds.size()));
    for (const std::uint32_t id : subscriptionIds) {
        w.uint32(id);
    }
}

// The request names no subscription to publish: the server answers for whichever one of the
// session has something to report. Each acknowledgement lets the server drop a message it keeps
// for retransmission; an empty list is valid.
void ServiceCodec::publishRequest(
    BinaryWriter& w, const RequestHeader& h,
    const std::vector<SubscriptionAcknowledgement>& acknowledgements) {
    typeId(w, MessageType::PublishRequest);
    requestHeader(w, h);
    w.int32(static_cast<std::int32_t>(acknowledgements.size()));
    for (const SubscriptionAcknowledgement& a : acknowledgements) {
        w.uint32(a.subscriptionId);
        w.uint32(a.sequenceNumber);
    }
}

std::uint32_t ServiceCodec::messageType(BinaryReader& r) {
    // Taking the id moves the reader to the first byte of the response header, where the response
    // functions must start.
    const NodeId id = r.nodeId();
    return id.kind() == NodeId::Kind::Numeric && id.ns() == 0 ? id.numericId() : 0;
}

// The service result is stored, not checked, so callers must look at it before using the rest. A
// ServiceFault consists of this header alone and can be decoded with this function.
ResponseHeader ServiceCodec::responseHeader(BinaryReader& r) {
    ResponseHeader h;
    h.timestamp = r.dateTime();
    h.requestHandle = r.uint32();
    h.serviceResult = r.statusCode();
    // Diagnostics, string table and additional header are of no use here, but they vary in length,
    // and only reading them finds where the response proper begins.
    r.skipDiagnosticInfo();
    r.stringArray();
    r.extensionObject();
    return h;
}

OpenSecureChannelResponse ServiceCodec::openSecureChannelResponse(BinaryReader& r) {
    OpenSecureChannelResponse o;
    o.header = responseHeader(r);
    r.uint32(); // server protocol version
    o.token.channelId = r.uint32();
    o.token.tokenId = r.uint32();
    o.token.createdAt = r.dateTime();
    o.token.revisedLifetimeMs = r.uint32();
    r.string(); // server nonce
    return o;
}

// The structure has no overall length in front of it, so passing over it means reading each field
// in turn.
void ServiceCodec::skipApplicationDescription(BinaryReader& r) {
    r.string(); // application uri
    r.string(); // product uri
    r.localizedText();
    r.int32();  // application type
    r.string(); // gateway server uri
    r.string(); // discovery profile uri
    r.stringArray();
}

EndpointDescription ServiceCodec::endpointDescription(BinaryReader& r) {
    EndpointDescription e;
    e.endpointUrl = r.string();
    skipApplicationDescription(r);
    r.string(); // server certificate
    e.securityMode = r.int32();
    e.securityPolicyUri = r.string();
    const std::size_t tokens = r.arrayLength();
    for (std::size_t i = 0; i < tokens; ++i) {
        UserTokenPolicy p;
        // The policy id of an anonymous policy (token type 0) is the text activateSessionRequest
        // has to send back.
        p.policyId = r.string();
        p.tokenType = r.int32();
        r.string(); // issued token type
        r.string(); // issuer endpoint url
        // An empty uri here means that the policy of the endpoint itself applies.
        p.securityPolicyUri = r.string();
        e.userIdentityTokens.push_back(std::move(p));
    }
    r.string(); // transport profile uri
    r.byte();   // security level
    return e;
}

CreateSessionResponse ServiceCodec::createSessionResponse(BinaryReader& r) {
    CreateSessionResponse c;
    c.header = responseHeader(r);
    c.sessionId = r.nodeId();
    // Distinct from the session id: this token goes into the header of later requests and is what
    // ties them to the session.
    c.authenticationToken = r.nodeId();
    c.revisedSessionTimeoutMs = r.float64();
    r.string(); // server nonce
    r.string(); // server certificate
    const std::size_t endpoints = r.arrayLength();
    for (std::size_t i = 0; i < endpoints; ++i) {
        c.endpoints.push_back(endpointDescription(r));
    }
    // Software certificates, each a pair of byte strings, are read only to reach the fields after
    // them.
    const std::size_t certificates = r.arrayLength();
    for (std::size_t i = 0; i < certificates; ++i) {
        r.string(); // certificate data
        r.string(); // signature
    }
    r.string(); // server signature: algorithm
    r.string(); // server signature: signature
    // 0 means that the server states no limit.
    c.maxRequestMessageSize = r.uint32();
    return c;
}

ActivateSessionResponse ServiceCodec::activateSessionResponse(BinaryReader& r) {
    ActivateSessionResponse a;
    a.header = responseHeader(r);
    r.string(); // server nonce
    // These results concern client software certificates, of which activateSessionRequest sends
    // none; whether activation worked is told by the header.
    a.results = r.statusCodeArray();
    r.skipDiagnosticInfoArray();
    return a;
}

ReadResponse ServiceCodec::readResponse(BinaryReader& r) {
    ReadResponse out;
    out.header = responseHeader(r);
    const std::size_t count = r.arrayLength();
    out.results.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        out.results.push_back(r.dataValue());
    }
    // The array's length is on the wire even when no diagnostics were requested.
    r.skipDiagnosticInfoArray();
    return out;
}

// The header can be Good while single writes failed, so each entry of results needs its own check.
WriteResponse ServiceCodec::writeResponse(BinaryReader& r) {
    WriteResponse out;
    out.header = responseHeader(r);
    out.results = r.statusCodeArray();
    r.skipDiagnosticInfoArray();
    return out;
}

BrowseResult ServiceCodec::browseResult(BinaryReader& r) {
    BrowseResult b;
    b.status = r.statusCode();
    // Empty when the references below are complete; otherwise browseNextRequest fetches the rest.
    b.continuationPoint = r.string();
    const std::size_t count = r.arrayLength();
    b.references.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        ReferenceDescription d;
        d.referenceTypeId = r.nodeId();
        d.isForward = r.boolean();
        d.nodeId = r.expandedNodeId();
        // One QualifiedName ends up in two fields: the namespace index is returned and the name is
        // stored through the pointer.
        d.browseNameNs = r.qualifiedName(&d.browseName);
        d.displayName = r.localizedText();
        d.nodeClass = r.int32();
        r.expandedNodeId(); // type definition
        b.references.push_back(std::move(d));
    }
    return b;
}

BrowseResponse ServiceCodec::browseResponse(BinaryReader& r) {
    BrowseResponse out;
    out.header = responseHeader(r);
    const std::size_t count = r.arrayLength();
    out.results.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        out.results.push_back(browseResult(r));
    }
    r.skipDiagnosticInfoArray();
    return out;
}

CreateSubscriptionResponse ServiceCodec::createSubscriptionResponse(BinaryReader& r) {
    CreateSubscriptionResponse out;
    out.header = responseHeader(r);
    out.subscriptionId = r.uint32();
    // These are the server's figures, which can differ from the requested ones; timeouts should be
    // reckoned from them.
    out.revised.publishingIntervalMs = r.float64();
    out.revised.lifetimeCount = r.uint32();
    out.revised.maxKeepAliveCount = r.uint32();
    return out;
}

CreateMonitoredItemsResponse ServiceCodec::createMonitoredItemsResponse(BinaryReader& r) {
    CreateMonitoredItemsResponse out;
    out.header = responseHeader(r);
    const std::size_t count = r.arrayLength();
    out.results.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        MonitoredItemCreateResult m;
        // Results follow the order of the requested items. An item with a bad status was not
        // created and will send no notifications.
        m.status = r.statusCode();
        m.monitoredItemId = r.uint32();
        m.revisedSamplingIntervalMs = r.float64();
        r.uint32();          // revised queue size
        r.extensionObject(); // filter result
        out.results.push_back(m);
    }
    r.skipDiagnosticInfoArray();
    return out;
}

DeleteSubscriptionsResponse ServiceCodec::deleteSubscriptionsResponse(BinaryReader& r) {
    DeleteSubscriptionsResponse out;
    out.header = responseHeader(r);
    out.results = r.statusCodeArray();
    r.skipDiagnosticInfoArray();
    return out;
}

// Appends to out instead of replacing it, so the data changes of several notifications in one
// response add up in order of arrival.
void ServiceCodec::notification(const BinaryReader::ExtensionObjectValue& e, PublishResponse* out) {
    const bool known =
        e.encoding == 1 && e.typeId.kind() == NodeId::Kind::Numeric && e.typeId.ns() == 0;
    if (!known) {
        return; // events and other kinds: nothing the tag client asked for
    }
    // The body gets its own reader over the bytes held by e, so whatever is left unread in it
    // cannot shift the outer reader. The body reader must not outlive e.
    BinaryReader body(reinterpret_cast<const std::uint8_t*>(e.body.data()), e.body.size());
    if (e.typeId.numericId() == static_cast<std::uint32_t>(MessageType::DataChangeNotification)) {
        const std::size_t count = body.arrayLength();
        for (std::size_t i = 0; i < count; ++i) {
            MonitoredItemNotification n;
            n.clientHandle = body.uint32();
            n.value = body.dataValue();
            out->dataChanges.push_back(std::move(n));
        }
        body.skipDiagnosticInfoArray();
    } else if (e.typeId.numericId() ==
               static_cast<std::uint32_t>(MessageType::StatusChangeNotification)) {
        // The status concerns the subscription as a whole, not an item. If a response held
        // several, the last would remain.
        out->statusChange = body.statusCode();
        body.skipDiagnosticInfo();
    }
}

PublishResponse ServiceCodec::publishResponse(BinaryReader& r) {
    PublishResponse out;
    out.header = responseHeader(r);
    out.subscriptionId = r.uint32();
    // Sequence numbers still available for retransmission are read past, not kept.
    const std::size_t available = r.arrayLength();
    for (std::size_t i = 0; i < available; ++i) {
        r.uint32();
    }
    r.boolean(); // more notifications: the next Publish fetches them
    out.sequenceNumber = r.uint32();
    r.dateTime(); // publish time
    const std::size_t count = r.arrayLength();
    // False marks a keep-alive, whose sequence number is that of the next real message and must
    // not be acknowledged: a keep-alive with 8 precedes the message numbered 8. The raw count is
    // used, so a message holding only kinds that notification() ignores still counts as one to
    // acknowledge.
    out.hasNotifications = count > 0;
    for (std::size_t i = 0; i < count; ++i) {
        notification(r.extensionObject(), &out);
    }
    r.statusCodeArray(); // results of the acknowledgements
    r.skipDiagnosticInfoArray();
    return out;
}

} // namespace wtclient::opcua
