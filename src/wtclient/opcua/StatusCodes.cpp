/*
 * Looks up status codes in two constant tables, one giving readable names and one listing the
 * codes that make a connection unusable. Both lookups first clear the low 16 bits, because the
 * table entries have zeros there while a received code may carry extra information in them. They
 * scan linearly and change no shared state, so they can run on several threads at once. A code
 * missing from a table is no error: it is named by its number, or taken as not ending the
 * connection.
 */
#include "opcua/StatusCodes.h"

#include <cstdio>

namespace wtclient::opcua {

namespace {

// Pairs a code, its low 16 bits zero, with a string literal, so the table needs no construction at
// run time.
struct Named {
    std::uint32_t code;
    const char* name;
};

// Holds an entry for each constant of StatusCodes. A constant added there without a row here still
// works, but name() shows it as a bare number. The order does not affect the result, since the
// codes are distinct.
constexpr Named kNames[] = {
    {StatusCodes::Good, "Good"},
    {StatusCodes::BadUnexpectedError, "BadUnexpectedError"},
    {StatusCodes::BadInternalError, "BadInternalError"},
    {StatusCodes::BadCommunicationError, "BadCommunicationError"},
    {StatusCodes::BadEncodingError, "BadEncodingError"},
    {StatusCodes::BadDecodingError, "BadDecodingError"},
    {StatusCodes::BadEncodingLimitsExceeded, "BadEncodingLimitsExceeded"},
    {StatusCodes::BadUnknownResponse, "BadUnknownResponse"},
    {StatusCodes::BadTimeout, "BadTimeout"},
    {StatusCodes::BadServiceUnsupported, "BadServiceUnsupported"},
    {StatusCodes::BadShutdown, "BadShutdown"},
    {StatusCodes::BadServerNotConnected, "BadServerNotConnected"},
    {StatusCodes::BadTooManyOperations, "BadTooManyOperations"},
    {StatusCodes::BadUserAccessDenied, "BadUserAccessDenied"},
    {StatusCodes::BadIdentityTokenInvalid, "BadIdentityTokenInvalid"},
    {StatusCodes::BadIdentityTokenRejected, "BadIdentityTokenRejected"},
    {StatusCodes::BadSecureChannelIdInvalid, "BadSecureChannelIdInvalid"},
    {StatusCodes::BadSessionIdInvalid, "BadSessionIdInvalid"},
    {StatusCodes::BadSessionClosed, "BadSessionClosed"},
    {StatusCodes::BadNodeIdInvalid, "BadNodeIdInvalid"},
    {StatusCodes::BadNodeIdUnknown, "BadNodeIdUnknown"},
    {StatusCodes::BadAttributeIdInvalid, "BadAttributeIdInvalid"},
    {StatusCodes::BadIndexRangeInvalid, "BadIndexRangeInvalid"},
    {StatusCodes::BadIndexRangeNoData, "BadIndexRangeNoData"},
    {StatusCodes::BadDataEncodingInvalid, "BadDataEncodingInvalid"},
    {StatusCodes::BadDataEncodingUnsupported, "BadDataEncodingUnsupported"},
    {StatusCodes::BadNotReadable, "BadNotReadable"},
    {StatusCodes::BadNotWritable, "BadNotWritable"},
    {StatusCodes::BadOutOfRange, "BadOutOfRange"},
    {StatusCodes::BadNotSupported, "BadNotSupported"},
    {StatusCodes::BadNotFound, "BadNotFound"},
    {StatusCodes::BadContinuationPointInvalid, "BadContinuationPointInvalid"},
    {StatusCodes::BadNoContinuationPoints, "BadNoContinuationPoints"},
    {StatusCodes::BadTypeMismatch, "BadTypeMismatch"},
    {StatusCodes::BadTcpMessageTypeInvalid, "BadTcpMessageTypeInvalid"},
    {StatusCodes::BadTcpSecureChannelUnknown, "BadTcpSecureChannelUnknown"},
    {StatusCodes::BadTcpMessageTooLarge, "BadTcpMessageTooLarge"},
    {StatusCodes::BadTcpNotEnoughResources, "BadTcpNotEnoughResources"},
    {StatusCodes::BadTcpInternalError, "BadTcpInternalError"},
    {StatusCodes::BadTcpEndpointUrlInvalid, "BadTcpEndpointUrlInvalid"},
    {StatusCodes::BadRequestInterrupted, "BadRequestInterrupted"},
    {StatusCodes::BadRequestTimeout, "BadRequestTimeout"},
    {StatusCodes::BadSecureChannelClosed, "BadSecureChannelClosed"},
    {StatusCodes::BadSecureChannelTokenUnknown, "BadSecureChannelTokenUnknown"},
    {StatusCodes::BadSequenceNumberInvalid, "BadSequenceNumberInvalid"},
    {StatusCodes::BadInvalidArgument, "BadInvalidArgument"},
    {StatusCodes::BadConnectionRejected, "BadConnectionRejected"},
    {StatusCodes::BadDisconnect, "BadDisconnect"},
    {StatusCodes::BadConnectionClosed, "BadConnectionClosed"},
    {StatusCodes::BadRequestTooLarge, "BadRequestTooLarge"},
    {StatusCodes::BadResponseTooLarge, "BadResponseTooLarge"},
    {StatusCodes::BadProtocolVersionUnsupported, "BadProtocolVersionUnsupported"},
    {StatusCodes::BadServerHalted, "BadServerHalted"},
    {StatusCodes::BadSessionNotActivated, "BadSessionNotActivated"},
    {StatusCodes::BadSubscriptionIdInvalid, "BadSubscriptionIdInvalid"},
    {StatusCodes::BadRequestCancelledByClient, "BadRequestCancelledByClient"},
    {StatusCodes::BadTooManySubscriptions, "BadTooManySubscriptions"},
    {StatusCodes::BadTooManyPublishRequests, "BadTooManyPublishRequests"},
    {StatusCodes::BadNoSubscription, "BadNoSubscription"},
    {StatusCodes::BadTooManyMonitoredItems, "BadTooManyMonitoredItems"},
};

// Membership decides whether endsConnection() gives up on the connection, so a code belongs here
// only if later requests would fail too. Errors about one request or node are left out:
// BadNodeIdUnknown or BadTooManyOperations says nothing about the next call. BadResponseTooLarge
// is listed, BadRequestTooLarge is not.
constexpr std::uint32_t kEndingConnection[] = {
    StatusCodes::BadCommunicationError,
    StatusCodes::BadDecodingError,
    StatusCodes::BadEncodingLimitsExceeded,
    StatusCodes::BadUnknownResponse,
    StatusCodes::BadTimeout,
    StatusCodes::BadShutdown,
    StatusCodes::BadServerNotConnected,
    StatusCodes::BadServerHalted,
    StatusCodes::BadSecureChannelIdInvalid,
    StatusCodes::BadSessionIdInvalid,
    StatusCodes::BadSessionClosed,
    StatusCodes::BadSessionNotActivated,
    StatusCodes::BadRequestCancelledByClient,
    StatusCodes::BadTcpMessageTypeInvalid,
    StatusCodes::BadTcpSecureChannelUnknown,
    StatusCodes::BadTcpMessageTooLarge,
    StatusCodes::BadTcpNotEnoughResources,
    StatusCodes::BadTcpInternalError,
    StatusCodes::BadRequestInterrupted,
    StatusCodes::BadRequestTimeout,
    StatusCodes::BadSecureChannelClosed,
    StatusCodes::BadSecureChannelTokenUnknown,
    StatusCodes::BadSequenceNumberInvalid,
    StatusCodes::BadConnectionRejected,
    StatusCodes::BadDisconnect,
    StatusCodes::BadConnectionClosed,
    StatusCodes::BadResponseTooLarge,
};

} // namespace

bool StatusCodes::endsConnection(std::uint32_t code) {
    // Without the mask a code with info bits would match nothing: 0x80260001 becomes 0x80260000,
    // which is BadSessionClosed and in the list.
    const std::uint32_t major = code & 0xFFFF0000u;
    for (const std::uint32_t c : kEndingConnection) {
        if (c == major) {
            return true;
        }
    }
    // Good, uncertain and unlisted bad codes end up here, so an unfamiliar error does not count as
    // the end of the connection.
    return false;
}

// The number in the text is the full code, while the name comes from the masked one: 0x80340001
// gives "BadNodeIdUnknown (0x80340001)", which keeps the info bits visible in the log.
std::string StatusCodes::name(std::uint32_t code) {
    // "0x", eight hex digits and the terminator take 11 characters, so 16 are enough for any
    // 32-bit code.
    char number[16];
    std::snprintf(number, sizeof number, "0x%08X", static_cast<unsigned>(code));
    // A good code with info bits is masked to 0 and so still finds the "Good" row.
    const std::uint32_t major = code & 0xFFFF0000u;
    for (const Named& n : kNames) {
        if (n.code == major) {
            return std::string(n.name) + " (" + number + ")";
        }
    }
    // No row matched, as for 0x40000000, which comes back as "0x40000000".
    return number;
}

} // namespace wtclient::opcua
