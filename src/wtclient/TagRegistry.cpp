#include "TagRegistry.h"

#include "Cp1252.h"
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
    char* end = nullptr;
    const long ms = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && ms > 0 && ms <= std::numeric_limits<std::int32_t>::max()
               ? static_cast<int>(ms)
               : kDefaultTimeoutMs;
}

std::int32_t codeFor(std::uint32_t status, bool channelOpen) {
    switch (status & 0xFFFF0000u) {
    case StatusCodes::BadTimeout:
    case StatusCodes::BadRequestTimeout:
        return WT_E_TIMEOUT;
    case StatusCodes::BadDecodingError:
    case StatusCodes::BadUnknownResponse:
    case StatusCodes::BadResponseTooLarge:
    case StatusCodes::BadEncodingLimitsExceeded:
        return WT_E_CONNECTION;
    case StatusCodes::BadEncodingError:
        return WT_E_TYPE;
    default:
        return channelOpen ? WT_E_SERVER : WT_E_CONNECTION;
    }
}

} // namespace

TagRegistry& TagRegistry::instance() {
    static TagRegistry registry;
    return registry;
}

TagRegistry::TagRegistry() : timeout_(timeoutFromEnvironment()) {}

std::int32_t TagRegistry::ok(std::int32_t result) {
    lastStatus_ = 0;
    lastError_.clear();
    return result;
}

std::int32_t TagRegistry::failed(std::int32_t code, std::uint32_t status, const std::string& text) {
    lastStatus_ = status;
    lastError_ = text;
    qCInfo(lcWtClient) << "failed:" << text.c_str();
    return code;
}

std::int32_t TagRegistry::failed(const UaError& e, TagConnection* connection) {
    const bool open = connection != nullptr && connection->isOpen();
    return failed(codeFor(e.status(), open), e.status(), e.what());
}

template <typename F>
std::int32_t TagRegistry::guarded(const char* call, bool returnsHandle, F&& body) {
    const std::lock_guard<std::mutex> lock(mutex_);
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

std::int32_t TagRegistry::newHandle() {
    const std::int32_t h = nextHandle_;
    nextHandle_ = nextHandle_ == std::numeric_limits<std::int32_t>::max() ? 1 : nextHandle_ + 1;
    return h;
}

TagConnection* TagRegistry::find(std::int32_t connection) {
    const auto it = connections_.find(connection);
    return it == connections_.end() ? nullptr : it->second.get();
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
        auto connection = std::make_unique<TagConnection>(Cp1252::toUtf8(server), buffered != 0);
        try {
            connection->open(url.host, url.port, timeout_);
        } catch (const UaError& e) {
            connection->close(std::chrono::milliseconds(0));
            failed(e, nullptr);
            qCWarning(lcWtClient) << "cannot connect to" << server.c_str() << "-" << e.what();
            return WT_INVALID_HANDLE;
        }
        const std::int32_t handle = newHandle();
        connections_[handle] = std::move(connection);
        qCInfo(lcWtClient) << "connected to" << server.c_str() << "as" << handle;
        return ok(handle);
    });
}

std::int32_t TagRegistry::addGroup(std::int32_t connection, const char* groupName,
                                   std::int32_t* updateRate, float* deadBand) {
    return guarded("AddOPCGroup", true, [&]() -> std::int32_t {
        TagConnection* c = find(connection);
        std::string name;
        if (c == nullptr) {
            failed(WT_E_HANDLE, StatusCodes::BadInvalidArgument, "unknown connection");
            return WT_INVALID_HANDLE;
        }
        if (!textArgument(groupName, &name)) {
            failed(WT_E_ARGUMENT, StatusCodes::BadInvalidArgument, "group name too long");
            return WT_INVALID_HANDLE;
        }
        const std::int32_t rate = updateRate != nullptr && *updateRate > 0 ? *updateRate : 0;
        (void)deadBand; // reads are polled: there is no subscription to filter
        const std::int32_t handle = newHandle();
        c->addGroup(handle, rate);
        return ok(handle);
    });
}

std::int32_t TagRegistry::itemCount(std::int32_t connection) {
    return guarded("NumberOfOPCItems", false, [&]() -> std::int32_t {
        TagConnection* c = find(connection);
        if (c == nullptr) {
            return failed(WT_E_HANDLE, StatusCodes::BadInvalidArgument, "unknown connection");
        }
        try {
            return ok(static_cast<std::int32_t>(c->listNames(timeout_)));
        } catch (const UaError& e) {
            return failed(e, c);
        }
    });
}

std::int32_t TagRegistry::itemName(std::int32_t connection, std::int32_t index, char* buffer,
                                   std::int32_t size) {
    return guarded("GetOPCItemName", false, [&]() -> std::int32_t {
        TagConnection* c = find(connection);
        if (c == nullptr) {
            return failed(WT_E_HANDLE, StatusCodes::BadInvalidArgument, "unknown connection");
        }
        if (buffer == nullptr || size < 1) {
            return failed(WT_E_ARGUMENT, StatusCodes::BadInvalidArgument, "no buffer");
        }
        buffer[0] = '\0';
        if (!c->hasListing()) {
            try {
                c->listNames(timeout_);
            } catch (const UaError& e) {
                return failed(e, c);
            }
        }
        if (index < 0 || static_cast<std::size_t>(index) >= c->names().size()) {
            return failed(WT_E_RANGE, StatusCodes::BadOutOfRange, "no item name at that index");
        }
        const std::string name = Cp1252::fromUtf8(c->names()[static_cast<std::size_t>(index)]);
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
        if (c == nullptr || !c->hasGroup(group)) {
            failed(WT_E_HANDLE, StatusCodes::BadInvalidArgument, "unknown connection or group");
            return WT_INVALID_HANDLE;
        }
        std::string name;
        opcua::NodeId nodeId;
        std::string namespaceUri;
        if (!textArgument(itemName, &name) ||
            !opcua::NodeId::parse(Cp1252::toUtf8(name), &nodeId, &namespaceUri)) {
            failed(WT_E_ARGUMENT, StatusCodes::BadNodeIdInvalid, "not a node id: " + name);
            return WT_INVALID_HANDLE;
        }
        const std::int32_t handle = newHandle();
        try {
            c->addItem(group, handle, nodeId, namespaceUri, timeout_);
        } catch (const UaError& e) {
            failed(e, c);
            lastError_ = name + ": " + lastError_;
            return WT_INVALID_HANDLE;
        }
        return ok(handle);
    });
}

std::int32_t TagRegistry::read(std::int32_t connection, std::int32_t group, std::int32_t item,
                               WTVariant* value, WTFileTime* timeStamp, std::int32_t* quality) {
    return guarded("ReadOPCItem", false, [&]() -> std::int32_t {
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
        if (it == nullptr) {
            return failed(WT_E_HANDLE, StatusCodes::BadInvalidArgument, "unknown item handle");
        }
        opcua::DataValue dv;
        try {
            dv = c->read(group, *it, timeout_);
        } catch (const UaError& e) {
            return failed(e, c);
        }
        if (timeStamp != nullptr) {
            *timeStamp = dv.sourceTimestamp != 0 ? dv.sourceTimestamp : dv.serverTimestamp;
        }
        if (quality != nullptr) {
            *quality = ValueConversion::quality(dv.status);
        }
        if (StatusCodes::isBad(dv.status)) {
            return failed(WT_E_QUALITY, dv.status, "bad value: " + StatusCodes::name(dv.status));
        }
        const std::int32_t converted = ValueConversion::toWt(dv.value, out);
        if (converted != WT_OK) {
            return failed(converted, StatusCodes::BadTypeMismatch, "value is not a scalar");
        }
        return ok();
    });
}

std::int32_t TagRegistry::write(std::int32_t connection, std::int32_t group, std::int32_t item,
                                const WTVariant* value) {
    return guarded("WriteOPCItem", false, [&]() -> std::int32_t {
        TagConnection* c = find(connection);
        const TagConnection::Item* it = c != nullptr ? c->item(group, item) : nullptr;
        if (it == nullptr) {
            return failed(WT_E_HANDLE, StatusCodes::BadInvalidArgument, "unknown item handle");
        }
        if (value == nullptr) {
            return failed(WT_E_ARGUMENT, StatusCodes::BadInvalidArgument, "no value");
        }
        opcua::Variant v;
        const std::int32_t converted = ValueConversion::fromWt(*value, it->writeType, &v);
        if (converted != WT_OK) {
            return failed(converted, StatusCodes::BadTypeMismatch,
                          "value does not convert to the variable's type");
        }
        try {
            const std::uint32_t status = c->write(*it, v, timeout_);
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
        if (c == nullptr || !c->removeItem(group, item)) {
            return failed(WT_E_HANDLE, StatusCodes::BadInvalidArgument, "unknown item handle");
        }
        return ok();
    });
}

std::int32_t TagRegistry::removeGroup(std::int32_t connection, std::int32_t group) {
    return guarded("RemoveOPCGroup", false, [&]() -> std::int32_t {
        TagConnection* c = find(connection);
        if (c == nullptr || !c->hasGroup(group)) {
            return failed(WT_E_HANDLE, StatusCodes::BadInvalidArgument, "unknown group handle");
        }
        c->removeGroup(group);
        return ok();
    });
}

std::int32_t TagRegistry::disconnect(std::int32_t connection) {
    return guarded("DisconnectOPC", false, [&]() -> std::int32_t {
        const auto it = connections_.find(connection);
        if (it == connections_.end()) {
            return failed(WT_E_HANDLE, StatusCodes::BadInvalidArgument, "unknown connection");
        }
        std::unique_ptr<TagConnection> c = std::move(it->second);
        connections_.erase(it);
        const bool clean = c->close(timeout_);
        qCInfo(lcWtClient) << "disconnected" << connection << (clean ? "" : "(server not told)");
        if (!clean) {
            return failed(WT_E_CONNECTION, StatusCodes::BadConnectionClosed,
                          "the server did not confirm the end of the session");
        }
        return ok();
    });
}

std::int32_t TagRegistry::fileTimeToDate(const WTFileTime* timeStamp, double* date) {
    return guarded("ConvertFileTimeToVBDate", false, [&]() -> std::int32_t {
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

std::int32_t TagRegistry::setTimeout(std::int32_t milliseconds) {
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto previous = static_cast<std::int32_t>(timeout_.count());
    if (milliseconds >= 1) {
        timeout_ = std::chrono::milliseconds(milliseconds);
    }
    return previous;
}

std::uint32_t TagRegistry::lastStatus() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return lastStatus_;
}

std::int32_t TagRegistry::lastErrorText(char* buffer, std::int32_t size) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (buffer == nullptr || size < 1) {
        return WT_E_ARGUMENT;
    }
    const std::string text = Cp1252::fromUtf8(lastError_);
    const std::size_t room = static_cast<std::size_t>(size) - 1;
    const std::size_t n = text.size() < room ? text.size() : room;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return n < text.size() ? WT_E_TRUNCATED : WT_OK;
}

} // namespace wtclient
