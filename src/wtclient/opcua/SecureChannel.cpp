#include "opcua/SecureChannel.h"

#include "opcua/BinaryReader.h"
#include "opcua/BinaryWriter.h"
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
    close(std::chrono::milliseconds(0));
}

std::int64_t SecureChannel::now() {
    using namespace std::chrono;
    const auto since1970 =
        duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    return since1970 * 10 + 116444736000000000LL;
}

std::string SecureChannel::failureText() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return failureText_;
}

std::uint32_t SecureChannel::channelId() const {
    const std::lock_guard<std::mutex> lock(tokenMutex_);
    return token_.channelId;
}

std::uint32_t SecureChannel::tokenId() const {
    const std::lock_guard<std::mutex> lock(tokenMutex_);
    return token_.tokenId;
}

std::uint32_t SecureChannel::revisedLifetimeMs() const {
    const std::lock_guard<std::mutex> lock(tokenMutex_);
    return token_.revisedLifetimeMs;
}

void SecureChannel::setFailureListener(std::function<void()> listener) {
    const std::lock_guard<std::mutex> lock(mutex_);
    failureListener_ = std::move(listener);
}

void SecureChannel::fail(std::uint32_t status, const std::string& why) {
    std::function<void()> listener;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        std::uint32_t none = 0;
        const std::uint32_t bad =
            StatusCodes::isBad(status) ? status : StatusCodes::BadInternalError;
        if (!failure_.compare_exchange_strong(none, bad)) {
            return; // failed before: the first reason is the one that counts
        }
        failureText_ = why;
        // Wakes the reader and any blocked send; the socket itself is released by close().
        transport_.shutdown();
        listener = failureListener_;
    }
    replied_.notify_all();
    if (listener) {
        listener();
    }
}

void SecureChannel::fault(std::uint32_t status, const std::string& what) {
    fail(status, what);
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
    // Another sender holds it at most until its own deadline, or until the channel fails.
    const std::lock_guard<std::mutex> sending(sendMutex_);
    ChannelSecurityToken token;
    {
        const std::lock_guard<std::mutex> lock(tokenMutex_);
        token = token_;
    }
    for (std::size_t i = 0; i < chunks; ++i) {
        const std::size_t offset = i * perChunk;
        const std::size_t size = std::min(perChunk, body.size() - offset);
        const char type = i + 1 == chunks ? 'F' : 'C';
        sendChunk(ChunkCodec::symmetricChunk(kind, type, token.channelId, token.tokenId,
                                             nextSequenceNumber(), requestId, body.data() + offset,
                                             size),
                  deadline);
    }
}

void SecureChannel::sendOpen(std::uint32_t requestId, const std::vector<std::uint8_t>& body,
                             const Deadline& deadline) {
    const std::lock_guard<std::mutex> sending(sendMutex_);
    sendChunk(ChunkCodec::openChunk(channelId(), nextSequenceNumber(), requestId, body), deadline);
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

ChunkCodec::Chunk SecureChannel::checkedChunk(const std::vector<std::uint8_t>& bytes) {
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
    ChannelSecurityToken token;
    std::uint32_t previous = 0;
    {
        const std::lock_guard<std::mutex> lock(tokenMutex_);
        token = token_;
        previous = previousTokenId_;
    }
    if (token.channelId != 0 && chunk.channelId != token.channelId) {
        fault(StatusCodes::BadSecureChannelIdInvalid, "reply for another secure channel");
    }
    if (chunk.kind == ChunkCodec::Kind::Open &&
        chunk.securityPolicyUri != ChunkCodec::kSecurityPolicyNone) {
        fault(StatusCodes::BadSecureChannelClosed, "server answered with another policy");
    }
    if (chunk.kind == ChunkCodec::Kind::Message && chunk.tokenId != token.tokenId &&
        chunk.tokenId != previous) {
        fault(StatusCodes::BadSecureChannelTokenUnknown, "reply under an unknown token");
    }
    checkSequence(chunk.sequenceNumber);
    return chunk;
}

std::vector<std::uint8_t> SecureChannel::receive(ChunkCodec::Kind kind, std::uint32_t requestId,
                                                 const Deadline& deadline) {
    MessageAssembler assembler(ours_.maxMessageSize, ours_.maxChunkCount);
    for (;;) {
        const std::vector<std::uint8_t> bytes = nextChunk(deadline);
        const ChunkCodec::Chunk chunk = checkedChunk(bytes);
        if (chunk.requestId != requestId) {
            continue;
        }
        if (chunk.kind != kind) {
            fault(StatusCodes::BadTcpMessageTypeInvalid, "reply of the wrong message type");
        }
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

void SecureChannel::readLoop() {
    try {
        for (;;) {
            const std::vector<std::uint8_t> bytes = nextChunk(Deadline::never());
            deliver(checkedChunk(bytes));
        }
    } catch (const UaError& e) {
        fail(e.status(), e.what());
    } catch (const std::exception& e) {
        fail(StatusCodes::BadInternalError, e.what());
    }
}

void SecureChannel::deliver(const ChunkCodec::Chunk& chunk) {
    std::shared_ptr<Pending> pending;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        const auto it = pending_.find(chunk.requestId);
        if (it == pending_.end()) {
            return; // the rest of a reply already refused, or one nobody waits for any more
        }
        pending = it->second;
    }
    if (chunk.kind != pending->kind) {
        fault(StatusCodes::BadTcpMessageTypeInvalid, "reply of the wrong message type");
    }
    MessageAssembler::Step step = MessageAssembler::Step::Incomplete;
    try {
        step = pending->assembler.add(chunk.chunkType, chunk.body, chunk.bodySize);
    } catch (const UaError& e) {
        complete(chunk.requestId, e.status(), {}); // past our limits: the rest is dropped
        return;
    }
    if (step == MessageAssembler::Step::Complete) {
        complete(chunk.requestId, StatusCodes::Good, pending->assembler.take());
    } else if (step == MessageAssembler::Step::Aborted) {
        const std::uint32_t status = pending->assembler.abortStatus();
        complete(chunk.requestId,
                 StatusCodes::isBad(status) ? status : StatusCodes::BadRequestInterrupted, {});
    }
}

void SecureChannel::complete(std::uint32_t requestId, std::uint32_t status,
                             std::vector<std::uint8_t> body) {
    ReplyHandler handler;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        const auto it = pending_.find(requestId);
        if (it == pending_.end()) {
            return;
        }
        Pending& p = *it->second;
        if (p.handler) {
            handler = std::move(p.handler);
            pending_.erase(it);
        } else {
            p.done = true;
            p.status = status;
            p.body = std::move(body);
        }
    }
    if (handler) {
        handler(status, std::move(body));
    } else {
        replied_.notify_all();
    }
}

std::uint32_t SecureChannel::expect(std::shared_ptr<Pending> pending) {
    const std::uint32_t requestId = ++requestId_;
    const std::lock_guard<std::mutex> lock(mutex_);
    pending_[requestId] = std::move(pending);
    return requestId;
}

void SecureChannel::forget(std::uint32_t requestId) {
    const std::lock_guard<std::mutex> lock(mutex_);
    pending_.erase(requestId);
}

std::vector<std::uint8_t> SecureChannel::openRequest(bool renew, const Deadline& deadline) {
    RequestHeader header;
    header.timestamp = now();
    header.requestHandle = ++requestHandle_;
    header.timeoutHintMs = static_cast<std::uint32_t>(deadline.remainingMs());
    BinaryWriter body;
    ServiceCodec::openSecureChannelRequest(body, header, renew, requestedLifetimeMs_);
    return body.take();
}

void SecureChannel::installToken(const std::vector<std::uint8_t>& reply, bool renew) {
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
    const OpenSecureChannelResponse response = ServiceCodec::openSecureChannelResponse(r);
    if (StatusCodes::isBad(response.header.serviceResult)) {
        throw UaError(response.header.serviceResult, "server refused the secure channel");
    }
    const std::lock_guard<std::mutex> lock(tokenMutex_);
    if (response.token.channelId == 0 || (renew && response.token.channelId != token_.channelId)) {
        throw UaError(StatusCodes::BadSecureChannelIdInvalid, "server gave an invalid channel id");
    }
    if (response.token.revisedLifetimeMs == 0) {
        throw UaError(StatusCodes::BadSecureChannelClosed, "server gave a token without lifetime");
    }
    previousTokenId_ = renew ? token_.tokenId : 0;
    token_ = response.token;
    tokenIssued_ = std::chrono::steady_clock::now();
    renewing_ = false;
}

void SecureChannel::openToken(const Deadline& deadline) {
    const std::uint32_t requestId = ++requestId_;
    sendOpen(requestId, openRequest(false, deadline), deadline);
    const std::vector<std::uint8_t> reply = receive(ChunkCodec::Kind::Open, requestId, deadline);
    try {
        installToken(reply, false);
    } catch (const UaError& e) {
        fault(e.status(), e.what());
    }
}

void SecureChannel::open(const std::string& host, std::uint16_t port,
                         const std::string& endpointUrl, std::uint32_t requestedLifetimeMs,
                         std::chrono::milliseconds timeout) {
    if (reader_.joinable()) {
        close(std::chrono::milliseconds(0));
    }
    open_ = false;
    failure_ = 0;
    try {
        openSteps(host, port, endpointUrl, requestedLifetimeMs, timeout);
    } catch (...) {
        transport_.close();
        rx_.clear();
        const std::lock_guard<std::mutex> lock(tokenMutex_);
        token_ = {};
        throw;
    }
    open_ = true;
    reader_ = std::thread([this] { readLoop(); });
}

void SecureChannel::openSteps(const std::string& host, std::uint16_t port,
                              const std::string& endpointUrl, std::uint32_t requestedLifetimeMs,
                              std::chrono::milliseconds timeout) {
    transport_.close();
    rx_.clear();
    {
        const std::lock_guard<std::mutex> lock(tokenMutex_);
        token_ = {};
        previousTokenId_ = 0;
        renewing_ = false;
    }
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
    openToken(Deadline(timeout));
}

void SecureChannel::renewIfDue(const Deadline& deadline) {
    {
        const std::lock_guard<std::mutex> lock(tokenMutex_);
        const auto age = std::chrono::steady_clock::now() - tokenIssued_;
        const auto renewAt = std::chrono::milliseconds(token_.revisedLifetimeMs) * 3 / 4;
        if (renewing_ || age < renewAt) {
            return;
        }
        renewing_ = true;
    }
    // The reply comes to the reader; requests go on under the current token meanwhile.
    auto pending = std::make_shared<Pending>(ChunkCodec::Kind::Open, ours_);
    pending->handler = [this](std::uint32_t status, std::vector<std::uint8_t> body) {
        if (StatusCodes::isBad(status)) {
            fail(status, "renewing the secure channel failed");
            return;
        }
        try {
            installToken(body, true);
        } catch (const UaError& e) {
            fail(e.status(), e.what());
        }
    };
    const std::uint32_t requestId = expect(std::move(pending));
    try {
        sendOpen(requestId, openRequest(true, deadline), deadline);
    } catch (...) {
        forget(requestId);
        throw;
    }
}

std::vector<std::uint8_t> SecureChannel::call(const std::vector<std::uint8_t>& request,
                                              std::chrono::milliseconds timeout) {
    if (!isOpen()) {
        throw UaError(failure_ != 0 ? failure_.load() : StatusCodes::BadSecureChannelClosed,
                      "the connection is lost: " + failureText());
    }
    const Deadline deadline(timeout);
    renewIfDue(deadline);
    auto pending = std::make_shared<Pending>(ChunkCodec::Kind::Message, ours_);
    const std::uint32_t requestId = expect(pending);
    try {
        sendMessage(ChunkCodec::Kind::Message, requestId, request, deadline);
    } catch (...) {
        forget(requestId);
        throw;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    replied_.wait_until(lock, deadline.end(), [&] { return pending->done || failure_ != 0; });
    pending_.erase(requestId);
    if (pending->done) {
        if (StatusCodes::isBad(pending->status)) {
            throw UaError(pending->status,
                          "the reply failed: " + StatusCodes::name(pending->status));
        }
        return std::move(pending->body);
    }
    if (failure_ != 0) {
        throw UaError(failure_, "the connection is lost: " + failureText_);
    }
    lock.unlock();
    // Whatever the server does with this request, its stream can no longer be trusted.
    fault(StatusCodes::BadTimeout, "no reply from the server in time");
}

void SecureChannel::post(const std::vector<std::uint8_t>& request,
                         std::chrono::milliseconds timeout, ReplyHandler handler) {
    if (!isOpen()) {
        throw UaError(failure_ != 0 ? failure_.load() : StatusCodes::BadSecureChannelClosed,
                      "the connection is lost: " + failureText());
    }
    const Deadline deadline(timeout);
    renewIfDue(deadline);
    auto pending = std::make_shared<Pending>(ChunkCodec::Kind::Message, ours_);
    pending->handler = std::move(handler);
    const std::uint32_t requestId = expect(std::move(pending));
    try {
        sendMessage(ChunkCodec::Kind::Message, requestId, request, deadline);
    } catch (...) {
        forget(requestId);
        throw;
    }
}

void SecureChannel::close(std::chrono::milliseconds timeout) {
    if (isOpen()) {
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
    fail(StatusCodes::BadSecureChannelClosed, "the connection was closed");
    if (reader_.joinable()) {
        if (reader_.get_id() == std::this_thread::get_id()) {
            reader_.detach(); // closed from one of its own handlers: it ends on its own
        } else {
            reader_.join();
        }
    }
    {
        const std::lock_guard<std::mutex> sending(sendMutex_);
        const std::lock_guard<std::mutex> lock(mutex_);
        transport_.close();
        pending_.clear();
    }
    open_ = false;
    rx_.clear();
    const std::lock_guard<std::mutex> lock(tokenMutex_);
    token_ = {};
    renewing_ = false;
}

} // namespace wtclient::opcua
