#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace wtclient::opcua {

// Joins the chunk bodies of one response into its message, within the limits we announced:
// more chunks or more bytes than those end the message with an error instead of growing.
class MessageAssembler {
public:
    enum class Step { Incomplete, Complete, Aborted };

    MessageAssembler(std::uint32_t maxMessageSize, std::uint32_t maxChunkCount)
        : maxMessageSize_(maxMessageSize), maxChunkCount_(maxChunkCount) {}

    // chunkType 'C' adds, 'F' adds and completes, 'A' abandons the message (its body holds the
    // reason). Throws UaError when a limit is passed or the abort body is malformed.
    Step add(char chunkType, const std::uint8_t* body, std::size_t size);

    std::vector<std::uint8_t> take();
    std::uint32_t abortStatus() const { return abortStatus_; }
    const std::string& abortReason() const { return abortReason_; }

private:
    std::uint32_t maxMessageSize_;
    std::uint32_t maxChunkCount_;
    std::uint32_t chunks_ = 0;
    std::vector<std::uint8_t> message_;
    std::uint32_t abortStatus_ = 0;
    std::string abortReason_;
};

} // namespace wtclient::opcua
