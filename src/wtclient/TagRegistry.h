#pragma once

#include "TagConnection.h"
#include "WTClient.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace wtclient::opcua {
class UaError;
struct DataValue;
} // namespace wtclient::opcua

namespace wtclient {

// The state behind the exported functions: connections by handle, the time-out, each thread's
// last failure. One call lock serialises the calls that talk to a server or change the
// bookkeeping, so the station may call from any thread. Waiting for a subscription, asking a
// connection's state and cancelling it take only the short lock over the table of connections,
// so they run beside a call that waits for its server.
class TagRegistry {
public:
    static constexpr std::int32_t kMaxItemsPerRead = 1024;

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
    std::int32_t readItems(std::int32_t connection, std::int32_t group, std::int32_t count,
                           const std::int32_t* items, WTVariant* values, std::int32_t* qualities);
    std::int32_t write(std::int32_t connection, std::int32_t group, std::int32_t item,
                       const WTVariant* value);
    std::int32_t removeItem(std::int32_t connection, std::int32_t group, std::int32_t item);
    std::int32_t removeGroup(std::int32_t connection, std::int32_t group);
    std::int32_t disconnect(std::int32_t connection);
    std::int32_t fileTimeToDate(const WTFileTime* timeStamp, double* date);

    std::int32_t addSubscription(std::int32_t connection, std::int32_t group, std::int32_t item,
                                 std::int32_t samplingIntervalMs);
    std::int32_t waitSubscription(std::int32_t connection, std::int32_t subscription,
                                  std::int32_t timeoutMs, WTVariant* value, std::int32_t* quality);
    std::int32_t removeSubscription(std::int32_t connection, std::int32_t subscription);
    std::int32_t connectionState(std::int32_t connection);
    std::int32_t cancel(std::int32_t connection);

    std::int32_t setTimeout(std::int32_t milliseconds);
    std::uint32_t lastStatus();
    std::int32_t lastErrorText(char* buffer, std::int32_t size);

private:
    struct LastFailure {
        std::uint32_t status = 0;
        std::string text;
    };

    TagRegistry();

    // Runs body under the call lock (guarded) or without it (shielded); an unexpected exception
    // becomes WT_E_INTERNAL, or WT_INVALID_HANDLE for the functions that return a handle.
    template <typename F> std::int32_t guarded(const char* call, bool returnsHandle, F&& body);
    template <typename F> std::int32_t shielded(const char* call, bool returnsHandle, F&& body);
    std::int32_t ok(std::int32_t result = WT_OK);
    std::int32_t failed(std::int32_t code, std::uint32_t status, const std::string& text);
    // A protocol failure; one that leaves the connection in doubt marks it lost.
    std::int32_t failed(const opcua::UaError& e, TagConnection* connection);
    // WT_OK for a connection that can serve a call; else records why not and returns
    // WT_E_HANDLE (unknown) or WT_E_CONNECTION (lost).
    std::int32_t usable(const TagConnection* connection);
    // The value, time stamp and quality of one read result, with the status they give.
    std::int32_t fill(const opcua::DataValue& dv, WTVariant* value, WTFileTime* timeStamp,
                      std::int32_t* quality);
    std::int32_t newHandle();
    std::chrono::milliseconds timeout() const { return std::chrono::milliseconds(timeoutMs_); }
    // Under the call lock the connection stays in the table, so a plain pointer will do.
    TagConnection* find(std::int32_t connection);
    std::shared_ptr<TagConnection> share(std::int32_t connection);

    std::mutex mutex_;      // the call lock
    std::mutex tableMutex_; // the table of connections; never held while talking to a server
    std::map<std::int32_t, std::shared_ptr<TagConnection>> connections_;
    std::int32_t nextHandle_ = 1;
    std::atomic<int> timeoutMs_;
    static thread_local LastFailure last_;
};

} // namespace wtclient
