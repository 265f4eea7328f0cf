/*
 * Keeps one OPC UA subscription per handle alive and hands its newest value to threads that wait.
 * add() creates the server side and starts topUp(), which sends Publish requests up to depth_.
 * Their replies arrive in onPublish(), which stores values and calls topUp() again, so publishing
 * sustains itself until stop(), a failure or an empty table. wait() sleeps on the one condition
 * variable shared by every handle and also notices a server that has gone silent. The table, the
 * counters and the time of the last reply are guarded by mutex_, which is released before a
 * request is sent or the channel is failed.
 */
#include "TagSubscriptions.h"

#include "ValueConversion.h"
#include "WtClientLog.h"
#include "opcua/StatusCodes.h"
#include "opcua/UaError.h"

#include <algorithm>

namespace wtclient {

namespace {

using opcua::StatusCodes;
using opcua::UaError;
using Clock = std::chrono::steady_clock;

// Asked of the server; it revises them to what it supports. A change reaches the client within
// one publishing interval; an idle subscription sends a keep-alive every 100 intervals (one
// second at 10 ms) and would end only after 60000 intervals without any Publish request,
// which the client keeps queued at the server all the time.
constexpr double kPublishingIntervalMs = 10.0;
constexpr std::uint32_t kMaxKeepAliveCount = 100;
constexpr std::uint32_t kLifetimeCount = 60000;

// Compares the upper 16 bits, which hold the code; the lower bits carry extra flags that would
// defeat a plain comparison.
bool isTimeout(std::uint32_t status) {
    const std::uint32_t major = status & 0xFFFF0000u;
    return major == StatusCodes::BadTimeout || major == StatusCodes::BadRequestTimeout;
}

} // namespace

void TagSubscriptions::add(std::int32_t handle, const opcua::ReadValueId& item, bool element,
                           double samplingIntervalMs, std::chrono::milliseconds timeout) {
    // If this throws, nothing has been entered yet, so no clean-up is needed.
    const opcua::CreateSubscriptionResponse created = session_.createSubscription(
        {kPublishingIntervalMs, kLifetimeCount, kMaxKeepAliveCount}, timeout);
    // Uses the revised figures, since the server may change the ones asked for: 10 ms times 100
    // gives 1000 ms.
    const auto keepAlive = std::chrono::milliseconds(static_cast<std::int64_t>(
        created.revised.publishingIntervalMs * created.revised.maxKeepAliveCount));
    qCInfo(lcWtClient) << "subscription" << handle << "publishes every"
                       << created.revised.publishingIntervalMs << "ms, keep-alive every"
                       << keepAlive.count() << "ms";
    {
        // Known before its monitored item exists, so the first notification finds it.
        const std::lock_guard<std::mutex> lock(mutex_);
        Entry& e = entries_[handle];
        e.subscriptionId = created.subscriptionId;
        e.element = element;
        e.keepAlive = keepAlive;
        // Starts the silence clock afresh; an old reply time could make the next wait() declare
        // the server dead at once.
        lastReply_ = Clock::now();
        sendTimeout_ = timeout;
        stopped_ = false;
    }
    try {
        opcua::MonitoredItemRequest request;
        request.item = item;
        request.clientHandle = static_cast<std::uint32_t>(handle);
        request.samplingIntervalMs = samplingIntervalMs;
        const auto results =
            session_.createMonitoredItems(created.subscriptionId, {request}, timeout);
        // One item was requested, so the first result is the one for it. The throw lands in the
        // handler below, which undoes the subscription.
        if (StatusCodes::isBad(results.front().status)) {
            throw UaError(results.front().status, "the server refused to monitor the item: " +
                                                      StatusCodes::name(results.front().status));
        }
        qCInfo(lcWtClient) << "subscription" << handle << "samples every"
                           << results.front().revisedSamplingIntervalMs << "ms";
    } catch (const UaError&) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            entries_.erase(handle);
        }
        // The subscription would otherwise stay at the server without an entry here. A second
        // failure is swallowed so that the caller gets the first one.
        if (channel_.isOpen()) {
            try {
                session_.deleteSubscriptions({created.subscriptionId}, timeout);
            } catch (const UaError&) {
            }
        }
        throw;
    }
    topUp();
}

bool TagSubscriptions::remove(std::int32_t handle, std::chrono::milliseconds timeout) {
    std::uint32_t id = 0;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        const auto it = entries_.find(handle);
        if (it == entries_.end()) {
            return false;
        }
        id = it->second.subscriptionId;
        // Erased before the server is asked: waiters get Unknown without delay and late
        // notifications find no entry. If the delete then throws, the handle is already gone.
        entries_.erase(it);
    }
    changed_.notify_all();
    session_.deleteSubscriptions({id}, timeout);
    return true;
}

void TagSubscriptions::stop() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopped_ = true;
        // outstanding_ is left as it is, because the replies still due each count it down in
        // onPublish().
        entries_.clear();
        acknowledgements_.clear();
    }
    changed_.notify_all();
}

void TagSubscriptions::wake() {
    {
        // Taken so that a waiter is either past its look at the channel or already asleep.
        const std::lock_guard<std::mutex> lock(mutex_);
    }
    changed_.notify_all();
}

void TagSubscriptions::topUp() {
    for (;;) {
        std::vector<opcua::SubscriptionAcknowledgement> acknowledgements;
        std::chrono::milliseconds timeout{0};
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (stopped_ || entries_.empty() || outstanding_ >= depth_) {
                return;
            }
            // Counted before sending, since the reply may run onPublish() on the reader thread
            // before publish() returns. Taking the slot under the lock also keeps two threads from
            // both filling the last one.
            ++outstanding_;
            acknowledgements.swap(acknowledgements_);
            timeout = sendTimeout_;
        }
        try {
            session_.publish(acknowledgements, timeout,
                             [this](std::uint32_t status, const opcua::PublishResponse& response) {
                                 onPublish(status, response);
                             });
        } catch (const UaError&) {
            // The channel failed: its failure has already woken the waiters.
            const std::lock_guard<std::mutex> lock(mutex_);
            --outstanding_;
            return;
        }
    }
}

void TagSubscriptions::onPublish(std::uint32_t status, const opcua::PublishResponse& response) {
    std::uint32_t ended = StatusCodes::Good;
    bool changed = false;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        --outstanding_;
        lastReply_ = Clock::now();
        // Returns without topUp(), which ends the chain of requests.
        if (stopped_) {
            return; // the session is closing: its last replies say so
        }
        const std::uint32_t major = status & 0xFFFF0000u;
        if (!StatusCodes::isBad(status)) {
            // A keep-alive carries no notifications and so needs no acknowledgement. The others
            // are collected here and go out with the next Publish request.
            if (response.hasNotifications) {
                acknowledgements_.push_back({response.subscriptionId, response.sequenceNumber});
            }
            for (const opcua::MonitoredItemNotification& n : response.dataChanges) {
                const auto it = entries_.find(static_cast<std::int32_t>(n.clientHandle));
                // The subscription id must match too, so that a late reply for a removed
                // subscription cannot alter another entry under the same handle.
                if (it != entries_.end() && it->second.subscriptionId == response.subscriptionId) {
                    // Overwrites a value not yet taken: if 5, 6 and 7 arrive between two waits,
                    // the next wait gets 7 once.
                    it->second.latest = n.value;
                    it->second.changed = true;
                    changed = true;
                }
            }
            if (StatusCodes::isBad(response.statusChange)) {
                ended = response.statusChange; // the server ended a subscription
            }
        } else if (major == StatusCodes::BadTooManyPublishRequests) {
            // The refused request is already counted off, so with two sent and one refused the
            // depth falls from 2 to 1.
            depth_ = std::max(1, outstanding_);
        } else if (major != StatusCodes::BadNoSubscription && !isTimeout(status)) {
            ended = status;
        }
    }
    if (changed) {
        changed_.notify_all();
    }
    // Done after the lock is released, because failing the channel wakes the waiters, and wake()
    // takes mutex_.
    if (ended != StatusCodes::Good) {
        channel_.fail(ended, "the server ended the subscriptions: " + StatusCodes::name(ended));
        return;
    }
    topUp();
}

// The caller holds mutex_. lastReply_ is shared by all subscriptions, so the longest keep-alive
// counts: 1000 ms with a reply time-out of 3000 ms allows 4 s of silence.
Clock::time_point TagSubscriptions::silentLimit(std::chrono::milliseconds replyTimeout) const {
    std::chrono::milliseconds keepAlive{0};
    for (const auto& [handle, e] : entries_) {
        keepAlive = std::max(keepAlive, e.keepAlive);
    }
    return lastReply_ + keepAlive + replyTimeout;
}

TagSubscriptions::Wait TagSubscriptions::wait(std::int32_t handle,
                                              std::chrono::milliseconds timeout,
                                              std::chrono::milliseconds replyTimeout,
                                              opcua::DataValue* value) {
    const auto end = Clock::now() + timeout;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        if (stopped_ || !channel_.isOpen()) {
            return Wait::Lost;
        }
        const auto it = entries_.find(handle);
        if (it == entries_.end()) {
            return Wait::Unknown;
        }
        // Looked at before the time limit, so a time-out of 0 still collects a change that is
        // already there. With two waiters on one handle, the first to get here takes the change
        // and the other sleeps on.
        if (it->second.changed) {
            it->second.changed = false;
            *value = it->second.latest;
            if (it->second.element) {
                ValueConversion::takeElement(value);
            }
            return Wait::Changed;
        }
        const auto now = Clock::now();
        const auto silent = silentLimit(replyTimeout);
        if (now >= silent) {
            lock.unlock();
            channel_.fail(StatusCodes::BadTimeout,
                          "the server sent nothing, not even a keep-alive");
            return Wait::Lost;
        }
        if (now >= end) {
            return Wait::TimedOut;
        }
        // Wakes at the earlier of the two limits. A wake-up may be spurious or meant for another
        // handle, so the loop checks everything again.
        changed_.wait_until(lock, std::min(end, silent));
    }
}

} // namespace wtclient
