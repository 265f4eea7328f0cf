/*
 * Carries out the handle-based calls of the function set on a table of shared connections. A call
 * body runs in guarded(), which holds the one call lock and stops exceptions, or in shielded(),
 * which only stops exceptions, so that waits, state queries and cancelling can run beside a
 * blocked call. The body finds its connection by handle, leaves the protocol work to TagConnection
 * and ends in ok() or failed(), which set the calling thread's last status and text. The call lock
 * comes before the table lock, which is held only for the lookup or change itself.
 */
#include "TagRegistry.h"

#include "Cp1252.h"
#include "TagName.h"
#include "ValueConversion.h"
#include "WtClientLog.h"
#include "opcua/EndpointUrl.h"
#include "opcua/StatusCodes.h"
#include "opcua/UaError.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace wtclient {

namespace {

using opcua::StatusCodes;
using opcua::UaError;

constexpr int kDefaultTimeoutMs = 3000;

// A text argument of at most WT_MAX_TEXT bytes; NULL reads as empty. false when no terminator
// comes within the limit (the caller's buffer is never read further).
bool textArgument(const char* text, std::string* out) {
    if (text == nullptr) {
        out->clear();
        return true;
    }
    // Looking one byte past the limit tells a text of exactly WT_MAX_TEXT bytes, which is
    // accepted, from a longer one. On refusal out is left as it was.
    const std::size_t length = strnlen(text, WT_MAX_TEXT + 1);
    if (length > WT_MAX_TEXT) {
        return false;
    }
    out->assign(text, length);
    return true;
}

int timeoutFromEnvironment() {
    const char* text = std::getenv("WTCLIENT_TIMEOUT_MS");
    if (text == nullptr) {
        return kDefaultTimeoutMs;
    }
    // The whole text must be a number from 1 to the Int32 maximum: "5000" gives 5000, while
    // "5000ms", "0", "-1" and an empty text give the default of 3000.
    char* end = nullptr;
    const long ms = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && ms > 0 && ms <= std::numeric_limits<std::int32_t>::max()
               ? static_cast<int>(ms)
               : kDefaultTimeoutMs;
}

std::int32_t codeFor(std::uint32_t status) {
    // The upper 16 bits of an OPC UA status hold the code and the lower 16 only extra information,
    // so the masked value is what compares equal to the constants.
    switch (status & 0xFFFF0000u) {
    case StatusCodes::BadTimeout:
    case StatusCodes::BadRequestTimeout:
        return WT_E_TIMEOUT;
    case StatusCodes::BadEncodingError:
        return WT_E_TYPE;
    default:
        return StatusCodes::endsConnection(status) ? WT_E_CONNECTION : WT_E_SERVER;
    }
}

} // namespace

// One record per thread: a thread blocked in a wait and a thread making other calls do not
// overwrite each other's failure.
thread_local TagRegistry::LastFailure TagRegistry::last_;

TagRegistry& TagRegistry::instance() {
    // Built on first use, and the language makes that initialisation thread-safe. The environment
    // is therefore read once; later changes to the time-out go through setTimeout().
    static TagRegistry registry;
    return registry;
}

TagRegistry::TagRegistry() : timeoutMs_(timeoutFromEnvironment()) {}

std::int32_t TagRegistry::ok(std::int32_t result) {
    last_.status = 0;
    last_.text.clear();
    return result;
}

// The code is only handed back, not stored. Calls that return a handle drop it and return
// WT_INVALID_HANDLE, so their callers learn the reason from the stored status and text alone.
std::int32_t TagRegistry::failed(std::int32_t code, std::uint32_t status, const std::string& text) {
    last_.status = status;
    last_.text = text;
    qCInfo(lcWtClient) << "failed:" << text.c_str();
    return code;
}

std::int32_t TagRegistry::failed(const UaError& e, TagConnection* connection) {
    std::int32_t code = codeFor(e.status());
    if (connection != nullptr) {
        // After a time-out or a broken channel the connection is given up: later calls on it stop
        // in usable() with WT_E_CONNECTION until the caller disconnects and connects again. Other
        // server errors leave it in service.
        if (code == WT_E_TIMEOUT || code == WT_E_CONNECTION) {
            connection->markLost(e.status(), e.what());
        } else if (connection->lost()) {
            code = WT_E_CONNECTION; // cancelled or broken while this call waited
        }
    }
    return failed(code, e.status(), e.what());
}

// Takes null for an unknown handle, so the result of find() or share() can be passed straight in.
// On refusal the failure is already recorded and the caller only has to return.
std::int32_t TagRegistry::usable(const TagConnection* connection) {
    if (connection == nullptr) {
        return failed(WT_E_HANDLE, StatusCodes::BadInvalidArgument, "unknown connection");
    }
    if (connection->lost()) {
        return failed(WT_E_CONNECTION, connection->lostStatus(),
                      "the connection is lost: " + connection->lostText());
    }
    return WT_OK;
}

template <typename F>
std::int32_t TagRegistry::shielded(const char* call, bool returnsHandle, F&& body) {
    // The outermost barrier: whatever the body did not handle itself ends here as an internal
    // error, with the call's name put before the text, and does not reach the library's caller.
    std::string what;
    try {
        return body();
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
        what = "unknown failure";
    }
    failed(WT_E_INTERNAL, StatusCodes::BadInternalError, std::string(call) + ": " + what);
    return returnsHandle ? WT_INVALID_HANDLE : WT_E_INTERNAL;
}

template <typename F>
std::int32_t TagRegistry::guarded(const char* call, bool returnsHandle, F&& body) {
    // Held until the body returns, server round trips included, so guarded calls run one after
    // another even on different connections. The mutex is not recursive: a body that called
    // another guarded method would deadlock.
    const std::lock_guard<std::mutex> lock(mutex_);
    return shielded(call, returnsHandle, std::forward<F>(body));
}

// Connections, groups, items and subscriptions draw from this one counter, and the callers hold
// the call lock. After 2147483647 it goes on with 1, which avoids signed overflow and negative
// handles.
std::int32_t TagRegistry::newHandle() {
    const std::int32_t h = nextHandle_;
    nextHandle_ = nextHandle_ == std::numeric_limits<std::int32_t>::max() ? 1 : nextHandle_ + 1;
    return h;
}

// The plain pointer is good only under the call lock: disconnect() is what takes entries out of
// the table, and it needs the same lock. Code without that lock must keep the pointer from
// share().
TagConnection* TagRegistry::find(std::int32_t connection) {
    return share(connection).get();
}

std::shared_ptr<TagConnection> TagRegistry::share(std::int32_t connection) {
    const std::lock_guard<std::mutex> lock(tableMutex_);
    const auto it = connections_.find(connection);
    return it == connections_.end() ? nullptr : it->second;
}

// Time stamp and quality are set before the checks, so the caller gets them for a bad value too.
// The server's time stands in when the source gave none (0). Success does not reset the last
// failure; callers do that with ok().
std::int32_t TagRegistry::fill(const opcua::DataValue& dv, WTVariant* value, WTFileTime* timeStamp,
                               std::int32_t* quality) {
    if (timeStamp != nullptr) {
        *timeStamp = dv.sourceTimestamp != 0 ? dv.sourceTimestamp : dv.serverTimestamp;
    }
    if (quality != nullptr) {
        *quality = ValueConversion::quality(dv.status);
    }
    // A bad value is not converted, so value keeps the zeros the caller put there.
    if (StatusCodes::isBad(dv.status)) {
        return failed(WT_E_QUALITY, dv.status, "bad value: " + StatusCodes::name(dv.status));
    }
    const std::int32_t converted = ValueConversion::toWt(dv.value, value);
    if (converted != WT_OK) {
        return failed(converted, StatusCodes::BadTypeMismatch, "value is not a scalar");
    }
    return WT_OK;
}

std::int32_t TagRegistry::connect(const char* /*machineName*/, const char* serverName,
                                  std::int32_t buffered) {
    return guarded("ConnectOPC", true, [&]() -> std::int32_t {
        std::string server;
        opcua::EndpointUrl url;
        if (!textArgument(serverName, &server) ||
            !opcua::EndpointUrl::parse(Cp1252::toUtf8(server), &url)) {
            failed(WT_E_ARGUMENT, StatusCodes::BadTcpEndpointUrlInvalid,
                   "not an endpoint URL (opc.tcp://host:port): " + server);
            return WT_INVALID_HANDLE;
        }
        // The connection stays private to this call until open() has succeeded, so other threads
        // cannot find a half-open one by handle.
        auto connection = std::make_shared<TagConnection>(Cp1252::toUtf8(server), buffered != 0);
        try {
            connection->open(url.host, url.port, timeout());
        } catch (const UaError& e) {
            // open() may have failed half-way, so what it did set up is closed here, with a zero
            // time-out so as not to add a second wait to the failed one.
            connection->close(std::chrono::milliseconds(0));
            // No connection is passed, as there is no handle whose later calls would have to be
            // refused.
            failed(e, nullptr);
            qCWarning(lcWtClient) << "cannot connect to" << server.c_str() << "-" << e.what();
            return WT_INVALID_HANDLE;
        }
        const std::int32_t handle = newHandle();
        {
            const std::lock_guard<std::mutex> lock(tableMutex_);
            connections_[handle] = std::move(connection);
        }
        qCInfo(lcWtClient) << "connected to" << server.c_str() << "as" << handle;
        return ok(handle);
    });
}

std::int32_t TagRegistry::addGroup(std::int32_t connection, const char* groupName,
                                   std::int32_t* updateRate, float* deadBand) {
    return guarded("AddOPCGroup", true, [&]() -> std::int32_t {
        TagConnection* c = find(connection);
        std::string name;
        // usable() has recorded the reason; its code is replaced because this call returns a
        // handle.
        if (usable(c) != WT_OK) {
            return WT_INVALID_HANDLE;
        }
        if (!textArgument(groupName, &name)) {
            failed(WT_E_ARGUMENT, StatusCodes::BadInvalidArgument, "group name too long");
            return WT_INVALID_HANDLE;
        }
        // A missing, zero or negative rate is kept as 0. The caller's variable is only read, not
        // updated.
        const std::int32_t rate = updateRate != nullptr && *updateRate > 0 ? *updateRate : 0;
        (void)deadBand; // a group is bookkeeping: nothing to filter
        const std::int32_t handle = newHandle();
        c->addGroup(handle, rate);
        return ok(handle);
    });
}

std::int32_t TagRegistry::itemCount(std::int32_t connection) {
    return guarded("NumberOfOPCItems", false, [&]() -> std::int32_t {
        TagConnection* c = find(connection);
        if (const std::int32_t refused = usable(c); refused != WT_OK) {
            return refused;
        }
        try {
            // Each call browses the server again and so replaces the listing that itemName()
            // indexes.
            return ok(static_cast<std::int32_t>(c->listNames(timeout())));
        } catch (const UaError& e) {
            return failed(e, c);
        }
    });
}

std::int32_t TagRegistry::itemName(std::int32_t connection, std::int32_t index, char* buffer,
                                   std::int32_t size) {
    return guarded("GetOPCItemName", false, [&]() -> std::int32_t {
        TagConnection* c = find(connection);
        if (const std::int32_t refused = usable(c); refused != WT_OK) {
            return refused;
        }
        if (buffer == nullptr || size < 1) {
            return failed(WT_E_ARGUMENT, StatusCodes::BadInvalidArgument, "no buffer");
        }
        // From here on a failing call leaves an empty string in the buffer instead of old text.
        buffer[0] = '\0';
        // Browses only when there is no listing yet. Later calls read the same one, so an index
        // keeps its meaning until itemCount() browses again.
        if (!c->hasListing()) {
            try {
                c->listNames(timeout());
            } catch (const UaError& e) {
                return failed(e, c);
            }
        }
        // The negative case is tested first, since the cast would turn it into a huge unsigned
        // number.
        if (index < 0 || static_cast<std::size_t>(index) >= c->names().size()) {
            return failed(WT_E_RANGE, StatusCodes::BadOutOfRange, "no item name at that index");
        }
        const std::string name = Cp1252::fromUtf8(c->names()[static_cast<std::size_t>(index)]);
        // One byte is kept for the terminator: "Pump1" with a size of 4 leaves room for 3, so the
        // buffer gets "Pum" and the call returns WT_E_TRUNCATED.
        const std::size_t room = static_cast<std::size_t>(size) - 1;
        const std::size_t n = name.size() < room ? name.size() : room;
        std::memcpy(buffer, name.data(), n);
        buffer[n] = '\0';
        if (n < name.size()) {
            return failed(WT_E_TRUNCATED, StatusCodes::BadOutOfRange, "name longer than buffer");
        }
        return ok();
    });
}

std::int32_t TagRegistry::addItem(std::int32_t connection, std::int32_t group,
                                  const char* itemName) {
    return guarded("AddOPCItem", true, [&]() -> std::int32_t {
        TagConnection* c = find(connection);
        if (usable(c) != WT_OK) {
            return WT_INVALID_HANDLE;
        }
        if (!c->hasGroup(group)) {
            failed(WT_E_HANDLE, StatusCodes::BadInvalidArgument, "unknown group");
            return WT_INVALID_HANDLE;
        }
        std::string name;
        TagName tag;
        if (!textArgument(itemName, &name) || !TagName::parse(Cp1252::toUtf8(name), &tag)) {
            failed(WT_E_ARGUMENT, StatusCodes::BadNodeIdInvalid, "not a node id: " + name);
            return WT_INVALID_HANDLE;
        }
        // Drawn before the server is asked, so a failed registration leaves a gap in the handle
        // numbers.
        const std::int32_t handle = newHandle();
        try {
            c->addItem(group, handle, tag, timeout());
        } catch (const UaError& e) {
            failed(e, c);
            // Added after failed() has written its log line, so the item name appears in the
            // stored text but not in that line.
            last_.text = name + ": " + last_.text;
            return WT_INVALID_HANDLE;
        }
        return ok(handle);
    });
}

std::int32_t TagRegistry::read(std::int32_t connection, std::int32_t group, std::int32_t item,
                               WTVariant* value, WTFileTime* timeStamp, std::int32_t* quality) {
    return guarded("ReadOPCItem", false, [&]() -> std::int32_t {
        // Lets the caller pass no value and still get time stamp and quality. The outputs are
        // cleared before the first check, so a refused call does not leave an earlier reading in
        // them.
        WTVariant scratch;
        WTVariant* out = value != nullptr ? value : &scratch;
        std::memset(out, 0, sizeof *out);
        if (timeStamp != nullptr) {
            *timeStamp = 0;
        }
        if (quality != nullptr) {
            *quality = WT_QUALITY_BAD;
        }
        TagConnection* c = find(connection);
        const TagConnection::Item* it = c != nullptr ? c->item(group, item) : nullptr;
        // Tested before the item, so a lost connection is reported as such even when the item
        // handle is wrong too. An unknown connection ends below as an unknown item handle.
        if (c != nullptr && c->lost()) {
            return usable(c);
        }
        if (it == nullptr) {
            return failed(WT_E_HANDLE, StatusCodes::BadInvalidArgument, "unknown item handle");
        }
        try {
            // The same request as readItems() with a list of one, hence the single value at the
            // front.
            const opcua::DataValue dv = c->read(group, {it}, timeout()).front();
            const std::int32_t status = fill(dv, out, timeStamp, quality);
            return status == WT_OK ? ok() : status;
        } catch (const UaError& e) {
            return failed(e, c);
        }
    });
}

std::int32_t TagRegistry::readItems(std::int32_t connection, std::int32_t group, std::int32_t count,
                                    const std::int32_t* items, WTVariant* values,
                                    std::int32_t* qualities) {
    return guarded("ReadOPCItems", false, [&]() -> std::int32_t {
        // The count is checked before anything is cleared, as it sets how many bytes of the
        // caller's arrays are written. When this check fails, the arrays stay untouched.
        if (count < 1 || count > kMaxItemsPerRead || items == nullptr || values == nullptr) {
            return failed(WT_E_ARGUMENT, StatusCodes::BadInvalidArgument,
                          "ReadOPCItems needs 1 to " + std::to_string(kMaxItemsPerRead) +
                              " items and room for their values");
        }
        const auto n = static_cast<std::size_t>(count);
        std::memset(values, 0, n * sizeof *values);
        for (std::size_t i = 0; qualities != nullptr && i < n; ++i) {
            qualities[i] = WT_QUALITY_BAD;
        }
        TagConnection* c = find(connection);
        if (const std::int32_t refused = usable(c); refused != WT_OK) {
            return refused;
        }
        // These pointers lead into the connection's own item records. The call lock keeps
        // removeItem() and removeGroup() from erasing them before the read is done.
        std::vector<const TagConnection::Item*> wanted(n);
        for (std::size_t i = 0; i < n; ++i) {
            wanted[i] = c->item(group, items[i]);
            // One unknown handle refuses the whole call before a request goes out.
            if (wanted[i] == nullptr) {
                return failed(WT_E_HANDLE, StatusCodes::BadInvalidArgument,
                              "unknown item handle " + std::to_string(items[i]));
            }
        }
        std::vector<opcua::DataValue> read;
        try {
            read = c->read(group, wanted, timeout());
        } catch (const UaError& e) {
            return failed(e, c);
        }
        // Every value is filled. The result tells the first failure, a bad value before one that
        // does not convert.
        std::int32_t result = WT_OK;
        // Each failing fill() overwrites last_, so the failure that matches result is copied here
        // and put back at the end.
        LastFailure first;
        for (std::size_t i = 0; i < n; ++i) {
            const std::int32_t status =
                fill(read[i], &values[i], nullptr, qualities != nullptr ? &qualities[i] : nullptr);
            // If item 0 does not convert and items 2 and 3 are bad, item 0 is noted first, item 2
            // replaces it, and item 3 changes nothing: the call returns WT_E_QUALITY with the
            // status of item 2.
            if (status != WT_OK &&
                (result == WT_OK || (status == WT_E_QUALITY && result != WT_E_QUALITY))) {
                result = status;
                first = last_;
            }
        }
        if (result == WT_OK) {
            return ok();
        }
        last_ = first;
        return result;
    });
}

std::int32_t TagRegistry::write(std::int32_t connection, std::int32_t group, std::int32_t item,
                                const WTVariant* value) {
    return guarded("WriteOPCItem", false, [&]() -> std::int32_t {
        TagConnection* c = find(connection);
        const TagConnection::Item* it = c != nullptr ? c->item(group, item) : nullptr;
        if (c != nullptr && c->lost()) {
            return usable(c);
        }
        if (it == nullptr) {
            return failed(WT_E_HANDLE, StatusCodes::BadInvalidArgument, "unknown item handle");
        }
        if (value == nullptr) {
            return failed(WT_E_ARGUMENT, StatusCodes::BadInvalidArgument, "no value");
        }
        opcua::Variant v;
        // Converts to the type learned when the item was added, so a value that does not fit is
        // refused without asking the server.
        const std::int32_t converted = ValueConversion::fromWt(*value, it->writeType, &v);
        if (converted != WT_OK) {
            return failed(converted, StatusCodes::BadTypeMismatch,
                          "value does not convert to the variable's type");
        }
        try {
            const std::uint32_t status = c->write(*it, v, timeout());
            // A refusal the server returns as a status concerns this write only and leaves the
            // connection in service. An exception goes through failed(), which may mark the
            // connection lost.
            if (StatusCodes::isBad(status)) {
                return failed(WT_E_SERVER, status, "write refused: " + StatusCodes::name(status));
            }
        } catch (const UaError& e) {
            return failed(e, c);
        }
        return ok();
    });
}

std::int32_t TagRegistry::removeItem(std::int32_t connection, std::int32_t group,
                                     std::int32_t item) {
    return guarded("RemoveOPCItem", false, [&]() -> std::int32_t {
        TagConnection* c = find(connection);
        if (const std::int32_t refused = usable(c); refused != WT_OK) {
            return refused;
        }
        if (!c->removeItem(group, item)) {
            return failed(WT_E_HANDLE, StatusCodes::BadInvalidArgument, "unknown item handle");
        }
        return ok();
    });
}

std::int32_t TagRegistry::removeGroup(std::int32_t connection, std::int32_t group) {
    return guarded("RemoveOPCGroup", false, [&]() -> std::int32_t {
        TagConnection* c = find(connection);
        if (const std::int32_t refused = usable(c); refused != WT_OK) {
            return refused;
        }
        if (!c->hasGroup(group)) {
            return failed(WT_E_HANDLE, StatusCodes::BadInvalidArgument, "unknown group handle");
        }
        // The group's items go with it and their handles stop working. Subscriptions are kept
        // apart from the groups and are not touched here.
        c->removeGroup(group);
        return ok();
    });
}

// Does not ask usable() first, because a lost connection must still be released through this call.
std::int32_t TagRegistry::disconnect(std::int32_t connection) {
    return guarded("DisconnectOPC", false, [&]() -> std::int32_t {
        std::shared_ptr<TagConnection> c;
        {
            const std::lock_guard<std::mutex> lock(tableMutex_);
            const auto it = connections_.find(connection);
            if (it == connections_.end()) {
                return failed(WT_E_HANDLE, StatusCodes::BadInvalidArgument, "unknown connection");
            }
            // The entry goes before the session is closed, so no new call can find the connection,
            // and the table lock is free during the exchange with the server. A wait that already
            // shares the object keeps it alive until it returns.
            c = std::move(it->second);
            connections_.erase(it);
        }
        const bool clean = c->close(timeout());
        qCInfo(lcWtClient) << "disconnected" << connection << (clean ? "" : "(server not told)");
        // The handle is gone in this case as well; repeating the call would report an unknown
        // connection.
        if (!clean) {
            return failed(WT_E_CONNECTION, StatusCodes::BadConnectionClosed,
                          "the server did not confirm the end of the session");
        }
        return ok();
    });
}

std::int32_t TagRegistry::addSubscription(std::int32_t connection, std::int32_t group,
                                          std::int32_t item, std::int32_t samplingIntervalMs) {
    return guarded("AddOPCSubscription", true, [&]() -> std::int32_t {
        TagConnection* c = find(connection);
        if (usable(c) != WT_OK) {
            return WT_INVALID_HANDLE;
        }
        const TagConnection::Item* it = c->item(group, item);
        if (it == nullptr) {
            failed(WT_E_HANDLE, StatusCodes::BadInvalidArgument, "unknown item handle");
            return WT_INVALID_HANDLE;
        }
        // Zero is accepted and passed on to the connection.
        if (samplingIntervalMs < 0) {
            failed(WT_E_ARGUMENT, StatusCodes::BadInvalidArgument, "negative sampling interval");
            return WT_INVALID_HANDLE;
        }
        const std::int32_t handle = newHandle();
        try {
            c->addSubscription(handle, *it, samplingIntervalMs, timeout());
        } catch (const UaError& e) {
            failed(e, c);
            return WT_INVALID_HANDLE;
        }
        return ok(handle);
    });
}

std::int32_t TagRegistry::waitSubscription(std::int32_t connection, std::int32_t subscription,
                                           std::int32_t timeoutMs, WTVariant* value,
                                           std::int32_t* quality) {
    // Runs without the call lock: a wait may block for its whole time-out, and reads, writes and
    // disconnect() must be able to go on meanwhile.
    return shielded("WaitOPCSubscription", false, [&]() -> std::int32_t {
        WTVariant scratch;
        WTVariant* out = value != nullptr ? value : &scratch;
        std::memset(out, 0, sizeof *out);
        if (quality != nullptr) {
            *quality = WT_QUALITY_BAD;
        }
        if (timeoutMs < 0) {
            return failed(WT_E_ARGUMENT, StatusCodes::BadInvalidArgument, "negative time-out");
        }
        // Held while waiting, so a DisconnectOPC meanwhile cannot free the connection.
        const std::shared_ptr<TagConnection> c = share(connection);
        if (c == nullptr) {
            return usable(nullptr);
        }
        opcua::DataValue dv;
        // Two limits apply: the caller's timeoutMs for a change to arrive, and the library's
        // time-out as the reply limit.
        switch (c->waitSubscription(subscription, std::chrono::milliseconds(timeoutMs), timeout(),
                                    &dv)) {
        case TagSubscriptions::Wait::Unknown:
            return failed(WT_E_HANDLE, StatusCodes::BadInvalidArgument,
                          "unknown subscription handle");
        case TagSubscriptions::Wait::Lost:
            if (!c->lost()) { // released by DisconnectOPC while this wait blocked
                return failed(WT_E_CONNECTION, StatusCodes::BadConnectionClosed,
                              "the connection was released");
            }
            return usable(c.get());
        // Nothing changed in time, which is no fault of the connection: unlike a time-out thrown
        // as UaError it does not mark the connection lost, and the caller can wait again.
        case TagSubscriptions::Wait::TimedOut:
            return failed(WT_E_TIMEOUT, StatusCodes::BadTimeout, "no change within the wait");
        case TagSubscriptions::Wait::Changed:
            break;
        }
        const std::int32_t status = fill(dv, out, nullptr, quality);
        return status == WT_OK ? ok() : status;
    });
}

std::int32_t TagRegistry::removeSubscription(std::int32_t connection, std::int32_t subscription) {
    return guarded("RemoveOPCSubscription", false, [&]() -> std::int32_t {
        TagConnection* c = find(connection);
        if (const std::int32_t refused = usable(c); refused != WT_OK) {
            return refused;
        }
        try {
            // An unknown handle comes back as false, while a failed exchange with the server
            // throws and may cost the connection.
            if (!c->removeSubscription(subscription, timeout())) {
                return failed(WT_E_HANDLE, StatusCodes::BadInvalidArgument,
                              "unknown subscription handle");
            }
        } catch (const UaError& e) {
            return failed(e, c);
        }
        return ok();
    });
}

std::int32_t TagRegistry::connectionState(std::int32_t connection) {
    // Without the call lock the state can be asked while another thread's call is blocked. For a
    // lost connection the stored status and text then tell why.
    return shielded("OPCConnectionState", false, [&]() -> std::int32_t {
        const std::shared_ptr<TagConnection> c = share(connection);
        const std::int32_t state = usable(c.get());
        return state == WT_OK ? ok() : state;
    });
}

std::int32_t TagRegistry::cancel(std::int32_t connection) {
    // Taking the call lock here would mean waiting for the very call that is to be ended. That
    // call then fails with WT_E_CONNECTION, and the handle stays in the table until disconnect().
    return shielded("CancelOPC", false, [&]() -> std::int32_t {
        const std::shared_ptr<TagConnection> c = share(connection);
        if (c == nullptr) {
            return usable(nullptr);
        }
        c->cancel();
        qCInfo(lcWtClient) << "cancelled" << connection;
        return ok();
    });
}

std::int32_t TagRegistry::fileTimeToDate(const WTFileTime* timeStamp, double* date) {
    // Uses no connection or table, so it needs no lock.
    return shielded("ConvertFileTimeToVBDate", false, [&]() -> std::int32_t {
        if (timeStamp == nullptr || date == nullptr) {
            return failed(WT_E_ARGUMENT, StatusCodes::BadInvalidArgument, "missing argument");
        }
        if (!ValueConversion::fileTimeToDate(*timeStamp, date)) {
            *date = 0;
            return failed(WT_E_ARGUMENT, StatusCodes::BadOutOfRange, "time stamp out of range");
        }
        return ok();
    });
}

// A value below 1 changes nothing, so passing 0 just asks for the current time-out. The last
// failure is left alone.
std::int32_t TagRegistry::setTimeout(std::int32_t milliseconds) {
    const std::int32_t previous = timeoutMs_;
    if (milliseconds >= 1) {
        timeoutMs_ = milliseconds;
    }
    return previous;
}

std::uint32_t TagRegistry::lastStatus() {
    return last_.status;
}

// Does not record its own result, so after WT_E_TRUNCATED the same text can be fetched again with
// a larger buffer.
std::int32_t TagRegistry::lastErrorText(char* buffer, std::int32_t size) {
    if (buffer == nullptr || size < 1) {
        return WT_E_ARGUMENT;
    }
    const std::string text = Cp1252::fromUtf8(last_.text);
    const std::size_t room = static_cast<std::size_t>(size) - 1;
    const std::size_t n = text.size() < room ? text.size() : room;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return n < text.size() ? WT_E_TRUNCATED : WT_OK;
}

} // namespace wtclient
