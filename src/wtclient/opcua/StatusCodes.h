/*
 * Defines the 32-bit OPC UA status codes the client works with, and static helpers that classify
 * and name them. The severity tests look at the top bits alone, so they also work for codes
 * without a constant here. endsConnection() and name() compare against tables and therefore know
 * listed codes only. The class has no state; it merely groups the constants and functions under
 * one name.
 */
#pragma once

#include <cstdint>
#include <string>

namespace wtclient::opcua {

// The status codes this client produces or reacts to, and readable names for the log.
class StatusCodes {
public:
    // The constants keep their low 16 bits zero, which endsConnection() and name() rely on when
    // they mask a code before comparing. A received code may have bits set there, so comparing it
    // directly with == can miss a match.
    static constexpr std::uint32_t Good = 0x00000000;
    static constexpr std::uint32_t BadUnexpectedError = 0x80010000;
    static constexpr std::uint32_t BadInternalError = 0x80020000;
    static constexpr std::uint32_t BadCommunicationError = 0x80050000;
    static constexpr std::uint32_t BadEncodingError = 0x80060000;
    static constexpr std::uint32_t BadDecodingError = 0x80070000;
    static constexpr std::uint32_t BadEncodingLimitsExceeded = 0x80080000;
    // Also raised by the client itself: Session uses it for a reply of the wrong type, a wrong
    // number of results or a missing authentication token. It counts as ending the connection.
    static constexpr std::uint32_t BadUnknownResponse = 0x80090000;
    static constexpr std::uint32_t BadTimeout = 0x800A0000;
    static constexpr std::uint32_t BadServiceUnsupported = 0x800B0000;
    static constexpr std::uint32_t BadShutdown = 0x800C0000;
    static constexpr std::uint32_t BadServerNotConnected = 0x800D0000;
    static constexpr std::uint32_t BadServerHalted = 0x800E0000;
    static constexpr std::uint32_t BadTooManyOperations = 0x80100000;
    static constexpr std::uint32_t BadUserAccessDenied = 0x801F0000;
    static constexpr std::uint32_t BadIdentityTokenInvalid = 0x80200000;
    // Session raises this locally when no described endpoint accepts an anonymous user. It does
    // not count as ending the connection, because the channel still works.
    static constexpr std::uint32_t BadIdentityTokenRejected = 0x80210000;
    static constexpr std::uint32_t BadSecureChannelIdInvalid = 0x80220000;
    static constexpr std::uint32_t BadSessionIdInvalid = 0x80250000;
    static constexpr std::uint32_t BadSessionClosed = 0x80260000;
    static constexpr std::uint32_t BadSessionNotActivated = 0x80270000;
    // Concerns one subscription and leaves the session usable, so endsConnection() is false for
    // it, unlike for the session codes just above.
    static constexpr std::uint32_t BadSubscriptionIdInvalid = 0x80280000;
    static constexpr std::uint32_t BadRequestCancelledByClient = 0x802C0000;
    static constexpr std::uint32_t BadNodeIdInvalid = 0x80330000;
    static constexpr std::uint32_t BadNodeIdUnknown = 0x80340000;
    static constexpr std::uint32_t BadAttributeIdInvalid = 0x80350000;
    static constexpr std::uint32_t BadIndexRangeInvalid = 0x80360000;
    static constexpr std::uint32_t BadIndexRangeNoData = 0x80370000;
    static constexpr std::uint32_t BadDataEncodingInvalid = 0x80380000;
    static constexpr std::uint32_t BadDataEncodingUnsupported = 0x80390000;
    static constexpr std::uint32_t BadNotReadable = 0x803A0000;
    static constexpr std::uint32_t BadNotWritable = 0x803B0000;
    static constexpr std::uint32_t BadOutOfRange = 0x803C0000;
    static constexpr std::uint32_t BadNotSupported = 0x803D0000;
    static constexpr std::uint32_t BadNotFound = 0x803E0000;
    static constexpr std::uint32_t BadContinuationPointInvalid = 0x804A0000;
    static constexpr std::uint32_t BadNoContinuationPoints = 0x804B0000;
    static constexpr std::uint32_t BadTypeMismatch = 0x80740000;
    static constexpr std::uint32_t BadTooManySubscriptions = 0x80770000;
    static constexpr std::uint32_t BadTooManyPublishRequests = 0x80780000;
    static constexpr std::uint32_t BadNoSubscription = 0x80790000;
    static constexpr std::uint32_t BadTcpMessageTypeInvalid = 0x807E0000;
    static constexpr std::uint32_t BadTcpSecureChannelUnknown = 0x807F0000;
    static constexpr std::uint32_t BadTcpMessageTooLarge = 0x80800000;
    static constexpr std::uint32_t BadTcpNotEnoughResources = 0x80810000;
    static constexpr std::uint32_t BadTcpInternalError = 0x80820000;
    static constexpr std::uint32_t BadTcpEndpointUrlInvalid = 0x80830000;
    static constexpr std::uint32_t BadRequestInterrupted = 0x80840000;
    // A different code from BadTimeout; endsConnection() treats both as the end of the connection.
    static constexpr std::uint32_t BadRequestTimeout = 0x80850000;
    static constexpr std::uint32_t BadSecureChannelClosed = 0x80860000;
    static constexpr std::uint32_t BadSecureChannelTokenUnknown = 0x80870000;
    static constexpr std::uint32_t BadSequenceNumberInvalid = 0x80880000;
    static constexpr std::uint32_t BadInvalidArgument = 0x80AB0000;
    static constexpr std::uint32_t BadConnectionRejected = 0x80AC0000;
    static constexpr std::uint32_t BadDisconnect = 0x80AD0000;
    static constexpr std::uint32_t BadConnectionClosed = 0x80AE0000;
    static constexpr std::uint32_t BadRequestTooLarge = 0x80B80000;
    static constexpr std::uint32_t BadResponseTooLarge = 0x80B90000;
    static constexpr std::uint32_t BadProtocolVersionUnsupported = 0x80BE0000;
    static constexpr std::uint32_t BadTooManyMonitoredItems = 0x80DB0000;

    // The severity lives in the two top bits: 00 good, 01 uncertain, 10 bad.
    static bool isGood(std::uint32_t code) { return (code & 0xC0000000u) == 0; }
    // Both top bits have to be compared: 0x40000000 is uncertain, while 0xC0000000 has the same
    // second bit but counts as bad.
    static bool isUncertain(std::uint32_t code) { return (code & 0xC0000000u) == 0x40000000u; }
    // Tests the top bit alone, so the unassigned pattern 11 counts as bad as well. That way a code
    // meets exactly one of the three tests: 0x80340000 is bad, 0x40000000 uncertain and 0x00000400
    // good.
    static bool isBad(std::uint32_t code) { return (code & 0x80000000u) != 0; }
    // Codes after which the session or the channel cannot serve another request: the server
    // dropped the session or the channel, the stream broke, or a reply did not come in time.
    static bool endsConnection(std::uint32_t code);

    // "BadNodeIdUnknown (0x80340000)"; unknown codes by number only. The low 16 bits (info
    // bits) are ignored when naming.
    static std::string name(std::uint32_t code);
};

} // namespace wtclient::opcua
