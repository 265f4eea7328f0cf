#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace wtclient::opcua {

// A failed protocol step: the OPC UA status code that names it (from the server, or chosen here
// for a local failure such as a time-out) and a text for the log.
class UaError : public std::runtime_error {
public:
    UaError(std::uint32_t status, const std::string& what)
        : std::runtime_error(what), status_(status) {}
    std::uint32_t status() const { return status_; }

private:
    std::uint32_t status_;
};

} // namespace wtclient::opcua
