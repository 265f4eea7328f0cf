#pragma once

#include "opcua/DataValue.h"
#include "opcua/SecureChannel.h"
#include "opcua/ServiceTypes.h"
#include "opcua/Session.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

namespace wtclient {

// The subscriptions of one connection: per handle one OPC UA subscription with one monitored
// item, the Publish requests that keep their notifications coming (answered on the channel's
// reader thread), and the newest value of each with a "changed" flag for the threads that wait.
// A change that comes while nobody waits is kept for the next wait.
class TagSubscriptions {
public:
    enum class Wait { Changed, TimedOut, Lost, Unknown };

    TagSubscriptions(opcua::SecureChannel& channel, opcua::Session& session)
        : channel_(channel), session_(session) {}
    TagSubscriptions(const TagSubscriptions&) = delete;
    TagSubscriptions& operator=(const TagSubscriptions&) = delete;

    // Subscribes to item under handle (its client handle too); element: the item is one array
    // element, which notifications carry as an array of one. Throws UaError when the server
    // refuses or the connection fails.
    void add(std::int32_t handle, const opcua::ReadValueId& item, bool element,
             double samplingIntervalMs, std::chrono::milliseconds timeout);
    // Deletes the subscription at the server; false for an unknown handle.
    bool remove(std::int32_t handle, std::chrono::milliseconds timeout);
    // Stops publishing and forgets every subscription; waiters get Lost. Closing the session
    // deletes them at the server.
    void stop();
    // Wakes every waiter to look at the channel again (it failed).
    void wake();

    // Waits up to timeout for a change of handle's value and takes it. Fails the channel when
    // the server has sent nothing, not even a keep-alive, for a keep-alive period plus
    // replyTimeout. Needs no other lock.
    Wait wait(std::int32_t handle, std::chrono::milliseconds timeout,
              std::chrono::milliseconds replyTimeout, opcua::DataValue* value);

private:
    struct Entry {
        std::uint32_t subscriptionId = 0;
        bool element = false;
        std::chrono::milliseconds keepAlive{0};
        opcua::DataValue latest;
        bool changed = false;
    };

    void topUp();
    void onPublish(std::uint32_t status, const opcua::PublishResponse& response);
    // The moment after which the server's silence means it is gone.
    std::chrono::steady_clock::time_point silentLimit(std::chrono::milliseconds replyTimeout) const;

    opcua::SecureChannel& channel_;
    opcua::Session& session_;

    mutable std::mutex mutex_; // never held while calling the channel
    std::condition_variable changed_;
    std::map<std::int32_t, Entry> entries_;
    std::vector<opcua::SubscriptionAcknowledgement> acknowledgements_;
    int outstanding_ = 0; // Publish requests the server holds
    int depth_ = 2;       // how many it should hold: one answered, the next already waiting
    bool stopped_ = false;
    std::chrono::steady_clock::time_point lastReply_;
    std::chrono::milliseconds sendTimeout_{3000};
};

} // namespace wtclient
