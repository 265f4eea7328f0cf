#include "opcua/SecureChannel.h"

#include "opcua/BinaryReader.h"
#include "opcua/BinaryWriter.h"
#include "opcua/MessageAssembler.h"
#include "opcua/ServiceCodec.h"
#include "opcua/StatusCodes.h"
#include "opcua/UaError.h"

#include <algorithm>

namespace wtclient::opcua {

namespace {

// Sequence numbers may wrap only past this value, and then restart below 1024.
constexpr std::uint32_t kSequenceWrapLimit = 4294966271u;

} // namespace

SecureChannel::~SecureChannel() {
    transport_.close();
}

std::int64_t SecureChannel::now() {
    using namespace std::chrono;
    const auto since1970 =
        duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    return since1970 * 10 + 116444736000000000LL;
}

void SecureChannel::fault(std::uint32_t status, const std::string& what) {
    transport_.close();
    rx_.clear();
    throw UaError(status, what);
}

std::uint32_t SecureChannel::nextSequenceNumber() {
    sequenceNumber_ = sequenceNumber_ >= kSequenceWrapLimit ? 1 : sequenceNumber_ + 1;
    return sequenceNumber_;
}

void SecureChannel::checkSequence(std::uint32_t sequenceNumber) {
    if (lastServerSequence_) {
        const std::uint32_t last = *lastServerSequence_;
        const bool next = sequenceNumber == last + 1;
        const bool wrapped = last >= kSequenceWrapLimit && sequenceNumber < 1024;
        if (!next && !wrapped) {
            fault(StatusCodes::BadSequenceNumberInvalid, "server sequence number out of order");
        }
    }
    lastServerSequence_ = sequenceNumber;
}

void SecureChannel::sendChunk(const std::vector<std::uint8_t>& chunk, const Deadline& deadline) {
    const TcpTransport::Result r = transport_.sendAll(chunk.data(), chunk.size(), deadline);
    if (r != TcpTransport::Result::Ok) {
        // Part of a chunk may have left: the stream can no longer be trusted.
        fault(r == TcpTransport::Result::TimedOut ? StatusCodes::BadTimeout
                                                  : StatusCodes::BadConnectionClosed,
              "sending to the server failed");
    }
}

void SecureChannel::sendMessage(ChunkCodec::Kind kind, std::uint32_t requestId,
                                const std::vector<std::uint8_t>& body, const Deadline& deadline) {
    if (server_.maxMessageSize != 0 && body.size() > server_.maxMessageSize) {
        throw UaError(StatusCodes::BadRequestTooLarge, "request larger than the server accepts");
    }
    const std::size_t perChunk = server_.receiveBufferSize - ChunkCodec::kSymmetricHeaderSize;
    const std::size_t chunks = std::max<std::size_t>(1, (body.size() + perChunk - 1) / perChunk);
    if (server_.maxChunkCount != 0 && chunks > server_.maxChunkCount) {
        throw UaError(StatusCodes::BadRequestTooLarge, "request needs too many chunks");
    }
    for (std::size_t i = 0; i < chunks; ++i) {
        const std::size_t offset = i * perChunk;
        const std::size_t size = std::min(perChunk, body.size() - offset);
        const char type = i + 1 == chunks ? 'F' : 'C';
        sendChunk(ChunkCodec::symmetricChunk(kind, type, token_.channelId, token_.tokenId,
                                             nextSequenceNumber(), requestId, body.data() + offset,
                                             size),
                  deadline);
    }
}

std::vector<std::uint8_t> SecureChannel::nextChunk(const Deadline& deadline) {
    for (;;) {
        if (rx_.size() >= ChunkCodec::kHeaderSize) {
            std::uint32_t size = 0;
            try {
                size = ChunkCodec::chunkSize(rx_.data(), ours_.receiveBufferSize);
            } catch (const UaError& e) {
                fault(e.status(), e.what());
            }
            if (rx_.size() >= size) {
                std::vector<std::uint8_t> chunk(rx_.begin(), rx_.begin() + size);
                rx_.erase(rx_.begin(), rx_.begin() + size);
                return chunk;
            }
        }
        std::size_t got = 0;
        switch (transport_.receiveSome(readBuffer_.data(), readBuffer_.size(), &got, deadline)) {
        case TcpTransport::Result::Ok:
            rx_.insert(rx_.end(), readBuffer_.begin(),
                       readBuffer_.begin() + static_cast<std::ptrdiff_t>(got));
            break;
        case TcpTransport::Result::TimedOut:
            throw UaError(StatusCodes::BadTimeout, "no reply from the server in time");
        default:
            fault(StatusCodes::BadConnectionClosed, "the server closed the connection");
        }
    }
}

std::vector<std::uint8_t> SecureChannel::receive(ChunkCodec::Kind kind, std::uint32_t requestId,
                                                 const Deadline& deadline) {
    MessageAssembler assembler(ours_.maxMessageSize, ours_.maxChunkCount);
    for (;;) {
        const std::vector<std::uint8_t> bytes = nextChunk(deadline);
        ChunkCodec::Chunk chunk;
        try {
            chunk = ChunkCodec::parse(bytes.data(), bytes.size());
        } catch (const UaError& e) {
            fault(e.status(), e.what());
        }
        if (chunk.kind == ChunkCodec::Kind::Error) {
            ChunkCodec::ErrorMessage e;
            try {
                e = ChunkCodec::error(chunk.body, chunk.bodySize);
            } catch (const UaError&) {
                e.status = StatusCodes::BadTcpInternalError;
            }
            fault(StatusCodes::isBad(e.status) ? e.status : StatusCodes::BadTcpInternalError,
                  "server error: " + StatusCodes::name(e.status) + " " + e.reason);
        }
        if (chunk.kind != ChunkCodec::Kind::Open && chunk.kind != ChunkCodec::Kind::Message) {
            fault(StatusCodes::BadTcpMessageTypeInvalid, "unexpected message from the server");
        }
        if (token_.channelId != 0 && chunk.channelId != token_.channelId) {
            fault(StatusCodes::BadSecureChannelIdInvalid, "reply for another secure channel");
        }
        if (chunk.kind == ChunkCodec::Kind::Open &&
            chunk.securityPolicyUri != ChunkCodec::kSecurityPolicyNone) {
            fault(StatusCodes::BadSecureChannelClosed, "server answered with another policy");
        }
        if (chunk.kind == ChunkCodec::Kind::Message && chunk.tokenId != token_.tokenId &&
            chunk.tokenId != previousTokenId_) {
            fault(StatusCodes::BadSecureChannelTokenUnknown, "reply under an unknown token");
        }
        checkSequence(chunk.sequenceNumber);
        if (chunk.requestId != requestId) {
            continue; // the late reply to a request that timed out
        }
        if (chunk.kind != kind) {
            fault(StatusCodes::BadTcpMessageTypeInvalid, "reply of the wrong message type");
        }
        // Past our limits add() throws; the rest of this reply is then dropped by request id.
        const MessageAssembler::Step step =
            assembler.add(chunk.chunkType, chunk.body, chunk.bodySize);
        if (step == MessageAssembler::Step::Complete) {
            return assembler.take();
        }
        if (step == MessageAssembler::Step::Aborted) {
            throw UaError(StatusCodes::isBad(assembler.abortStatus())
                              ? assembler.abortStatus()
                              : StatusCodes::BadRequestInterrupted,
                          "server abandoned the reply: " + assembler.abortReason());
        }
    }
}

void SecureChannel::openToken(bool renew, const Deadline& deadline) {
    RequestHeader header;
    header.timestamp = now();
    header.requestHandle = ++requestHandle_;
    header.timeoutHintMs = static_cast<std::uint32_t>(deadline.remainingMs());
    BinaryWriter body;
    ServiceCodec::openSecureChannelRequest(body, header, renew, requestedLifetimeMs_);
    const std::uint32_t requestId = ++requestId_;
    sendChunk(
        ChunkCodec::openChunk(token_.channelId, nextSequenceNumber(), requestId, body.bytes()),
        deadline);
    const std::vector<std::uint8_t> reply = receive(ChunkCodec::Kind::Open, requestId, deadline);
    OpenSecureChannelResponse response;
    try {
        BinaryReader r(reply);
        const std::uint32_t type = ServiceCodec::messageType(r);
        if (type == static_cast<std::uint32_t>(MessageType::ServiceFault)) {
            const ResponseHeader fault = ServiceCodec::responseHeader(r);
            throw UaError(StatusCodes::isBad(fault.serviceResult) ? fault.serviceResult
                                                                  : StatusCodes::BadUnknownResponse,
                          "server refused the secure channel");
        }
        if (type != static_cast<std::uint32_t>(MessageType::OpenSecureChannelResponse)) {
            throw UaError(StatusCodes::BadUnknownResponse, "unexpected reply to open");
        }
        response = ServiceCodec::openSecureChannelResponse(r);
    } catch (const UaError& e) {
        fault(e.status(), e.what());
    }
    if (StatusCodes::isBad(response.header.serviceResult)) {
        fault(response.header.serviceResult, "server refused the secure channel");
    }
    if (response.token.channelId == 0 || (renew && response.token.channelId != token_.channelId)) {
        fault(StatusCodes::BadSecureChannelIdInvalid, "server gave an invalid channel id");
    }
    if (response.token.revisedLifetimeMs == 0) {
        fault(StatusCodes::BadSecureChannelClosed, "server gave a token without lifetime");
    }
    previousTokenId_ = renew ? token_.tokenId : 0;
    token_ = response.token;
    tokenIssued_ = std::chrono::steady_clock::now();
}

void SecureChannel::open(const std::string& host, std::uint16_t port,
                         const std::string& endpointUrl, std::uint32_t requestedLifetimeMs,
                         std::chrono::milliseconds timeout) {
    try {
        openSteps(host, port, endpointUrl, requestedLifetimeMs, timeout);
    } catch (...) {
        transport_.close();
        rx_.clear();
        token_ = {};
        throw;
    }
}

void SecureChannel::openSteps(const std::string& host, std::uint16_t port,
                              const std::string& endpointUrl, std::uint32_t requestedLifetimeMs,
                              std::chrono::milliseconds timeout) {
    transport_.close();
    rx_.clear();
    token_ = {};
    previousTokenId_ = 0;
    lastServerSequence_.reset();
    requestedLifetimeMs_ = requestedLifetimeMs;

    // Each step gets its own time-out, as a separate request would.
    {
        const Deadline deadline(timeout);
        std::string error;
        const TcpTransport::Result r = transport_.connect(host, port, deadline, &error);
        if (r != TcpTransport::Result::Ok) {
            throw UaError(r == TcpTransport::Result::TimedOut ? StatusCodes::BadTimeout
                                                              : StatusCodes::BadConnectionRejected,
                          "cannot connect to " + host + ":" + std::to_string(port) + ": " + error);
        }
    }
    {
        const Deadline deadline(timeout);
        sendChunk(ChunkCodec::hello(ours_, endpointUrl), deadline);
        const std::vector<std::uint8_t> bytes = nextChunk(deadline);
        try {
            const ChunkCodec::Chunk chunk = ChunkCodec::parse(bytes.data(), bytes.size());
            if (chunk.kind == ChunkCodec::Kind::Error) {
                const ChunkCodec::ErrorMessage e = ChunkCodec::error(chunk.body, chunk.bodySize);
                throw UaError(StatusCodes::isBad(e.status) ? e.status
                                                           : StatusCodes::BadTcpInternalError,
                              "server refused the connection: " + StatusCodes::name(e.status) +
                                  " " + e.reason);
            }
            server_ = ChunkCodec::acknowledge(chunk, ours_);
        } catch (const UaError& e) {
            fault(e.status(), e.what());
        }
    }
    openToken(false, Deadline(timeout));
}

void SecureChannel::renewIfDue(const Deadline& deadline) {
    const auto age = std::chrono::steady_clock::now() - tokenIssued_;
    const auto renewAt = std::chrono::milliseconds(token_.revisedLifetimeMs) * 3 / 4;
    if (age >= renewAt) {
        openToken(true, deadline);
    }
}

std::vector<std::uint8_t> SecureChannel::call(const std::vector<std::uint8_t>& request,
                                              std::chrono::milliseconds timeout) {
    if (!transport_.isOpen()) {
        throw UaError(StatusCodes::BadSecureChannelClosed, "the connection is closed");
    }
    const Deadline deadline(timeout);
    renewIfDue(deadline);
    const std::uint32_t requestId = ++requestId_;
    sendMessage(ChunkCodec::Kind::Message, requestId, request, deadline);
    return receive(ChunkCodec::Kind::Message, requestId, deadline);
}

void SecureChannel::close(std::chrono::milliseconds timeout) {
    if (transport_.isOpen() && token_.channelId != 0) {
        try {
            RequestHeader header;
            header.timestamp = now();
            header.requestHandle = ++requestHandle_;
            BinaryWriter body;
            ServiceCodec::closeSecureChannelRequest(body, header);
            // No reply comes: the server closes the socket.
            sendMessage(ChunkCodec::Kind::Close, ++requestId_, body.bytes(), Deadline(timeout));
        } catch (const UaError&) {
        }
    }
    transport_.close();
    rx_.clear();
    token_ = {};
}

} // namespace wtclient::opcua
