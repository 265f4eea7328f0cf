#include "opcua/MessageAssembler.h"

#include "opcua/ChunkCodec.h"
#include "opcua/StatusCodes.h"
#include "opcua/UaError.h"

namespace wtclient::opcua {

MessageAssembler::Step MessageAssembler::add(char chunkType, const std::uint8_t* body,
                                             std::size_t size) {
    if (chunkType == 'A') {
        const ChunkCodec::ErrorMessage e = ChunkCodec::error(body, size);
        abortStatus_ = e.status;
        abortReason_ = e.reason;
        message_.clear();
        chunks_ = 0;
        return Step::Aborted;
    }
    if (chunkType != 'C' && chunkType != 'F') {
        throw UaError(StatusCodes::BadTcpMessageTypeInvalid, "invalid chunk type");
    }
    if (maxChunkCount_ != 0 && ++chunks_ > maxChunkCount_) {
        throw UaError(StatusCodes::BadResponseTooLarge, "response has too many chunks");
    }
    if (maxMessageSize_ != 0 && size > maxMessageSize_ - message_.size()) {
        throw UaError(StatusCodes::BadResponseTooLarge, "response too large");
    }
    message_.insert(message_.end(), body, body + size);
    return chunkType == 'F' ? Step::Complete : Step::Incomplete;
}

std::vector<std::uint8_t> MessageAssembler::take() {
    chunks_ = 0;
    std::vector<std::uint8_t> out = std::move(message_);
    message_.clear();
    return out;
}

} // namespace wtclient::opcua
