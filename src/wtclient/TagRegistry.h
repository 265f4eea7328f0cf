#pragma once

#include "TagConnection.h"
#include "WTClient.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace wtclient::opcua {
class UaError;
}

namespace wtclient {

// The state behind the exported functions: connections by handle, the time-out, the last
// failure. One lock serialises every call, so the station may call from any thread.
class TagRegistry {
public:
    static TagRegistry& instance();

    std::int32_t connect(const char* machineName, const char* serverName, std::int32_t buffered);
    std::int32_t addGroup(std::int32_t connection, const char* groupName, std::int32_t* updateRate,
                          float* deadBand);
    std::int32_t itemCount(std::int32_t connection);
    std::int32_t itemName(std::int32_t connection, std::int32_t index, char* buffer,
                          std::int32_t size);
    std::int32_t addItem(std::int32_t connection, std::int32_t group, const char* itemName);
    std::int32_t read(std::int32_t connection, std::int32_t group, std::int32_t item,
                      WTVariant* value, WTFileTime* timeStamp, std::int32_t* quality);
    std::int32_t write(std::int32_t connection, std::int32_t group, std::int32_t item,
                       const WTVariant* value);
    std::int32_t removeItem(std::int32_t connection, std::int32_t group, std::int32_t item);
    std::int32_t removeGroup(std::int32_t connection, std::int32_t group);
    std::int32_t disconnect(std::int32_t connection);
    std::int32_t fileTimeToDate(const WTFileTime* timeStamp, double* date);

    std::int32_t setTimeout(std::int32_t milliseconds);
    std::uint32_t lastStatus();
    std::int32_t lastErrorText(char* buffer, std::int32_t size);

private:
    TagRegistry();

    // Runs body under the lock; an unexpected exception becomes WT_E_INTERNAL, or
    // WT_INVALID_HANDLE for the functions that return a handle.
    template <typename F> std::int32_t guarded(const char* call, bool returnsHandle, F&& body);
    std::int32_t ok(std::int32_t result = WT_OK);
    std::int32_t failed(std::int32_t code, std::uint32_t status, const std::string& text);
    std::int32_t failed(const opcua::UaError& e, TagConnection* connection);
    std::int32_t newHandle();
    TagConnection* find(std::int32_t connection);

    std::mutex mutex_;
    std::map<std::int32_t, std::unique_ptr<TagConnection>> connections_;
    std::int32_t nextHandle_ = 1;
    std::chrono::milliseconds timeout_;
    std::uint32_t lastStatus_ = 0;
    std::string lastError_;
};

} // namespace wtclient
