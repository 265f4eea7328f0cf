// The exported function set: C entry points over TagRegistry, which serialises them (all but
// the wait, the state and the cancel) and keeps every exception inside the library.
#include "WTClient.h"

#include "TagRegistry.h"

using wtclient::TagRegistry;

extern "C" {

// The extern "C" name carries no parameter types, so a caller that resolves it at run time gets no
// error when the signature changes; on 32-bit Windows a mismatch under __stdcall also unbalances
// the stack. Keep the parameters in step with the header and the callers.
int32_t WTCLIENT_CALL ConnectOPC(const char* machineName, const char* serverName,
                                 int32_t buffered) {
    return TagRegistry::instance().connect(machineName, serverName, buffered);
}

int32_t WTCLIENT_CALL AddOPCGroup(int32_t connection, const char* groupName, int32_t* updateRate,
                                  float* deadBand) {
    return TagRegistry::instance().addGroup(connection, groupName, updateRate, deadBand);
}

// One result carries two meanings: zero or more is the count, a negative value a WT_E_* code.
// After a listing of 3 names, GetOPCItemName takes indexes 0 to 2.
int32_t WTCLIENT_CALL NumberOfOPCItems(int32_t connection) {
    return TagRegistry::instance().itemCount(connection);
}

// The terminating zero counts towards size: "ns=1;s=Linha1.DSR" has 17 characters and needs 18
// bytes.
int32_t WTCLIENT_CALL GetOPCItemName(int32_t connection, int32_t index, char* buffer,
                                     int32_t size) {
    return TagRegistry::instance().itemName(connection, index, buffer, size);
}

int32_t WTCLIENT_CALL AddOPCItem(int32_t connection, int32_t group, const char* itemName) {
    return TagRegistry::instance().addItem(connection, group, itemName);
}

int32_t WTCLIENT_CALL ReadOPCItem(int32_t connection, int32_t group, int32_t item, WTVariant* value,
                                  WTFileTime* timeStamp, int32_t* quality) {
    return TagRegistry::instance().read(connection, group, item, value, timeStamp, quality);
}

// Both output arrays run parallel to items, so they need room for count entries: handles {7, 9, 7}
// fill values[0] and values[2] from the same item.
int32_t WTCLIENT_CALL ReadOPCItems(int32_t connection, int32_t group, int32_t count,
                                   const int32_t* items, WTVariant* values, int32_t* qualities) {
    return TagRegistry::instance().readItems(connection, group, count, items, values, qualities);
}

// Before the day zero the fraction still counts forward: 1.25 is 31/12/1899 06:00 and -1.25 is
// 29/12/1899 06:00, both local time.
int32_t WTCLIENT_CALL ConvertFileTimeToVBDate(const WTFileTime* timeStamp, double* date) {
    return TagRegistry::instance().fileTimeToDate(timeStamp, date);
}

// The last parameter is unnamed and goes no further, so its value has no effect; it stays because
// callers pass five arguments.
int32_t WTCLIENT_CALL WriteOPCItem(int32_t connection, int32_t group, int32_t item,
                                   const WTVariant* value, int32_t /*flags*/) {
    return TagRegistry::instance().write(connection, group, item, value);
}

int32_t WTCLIENT_CALL RemoveOPCItem(int32_t connection, int32_t group, int32_t item) {
    return TagRegistry::instance().removeItem(connection, group, item);
}

int32_t WTCLIENT_CALL RemoveOPCGroup(int32_t connection, int32_t group) {
    return TagRegistry::instance().removeGroup(connection, group);
}

// A negative result still releases the handle, so the call is not to be repeated with it.
int32_t WTCLIENT_CALL DisconnectOPC(int32_t connection) {
    return TagRegistry::instance().disconnect(connection);
}

int32_t WTCLIENT_CALL OPCConnectionState(int32_t connection) {
    return TagRegistry::instance().connectionState(connection);
}

// Cancelling does not release the handle; DisconnectOPC must still follow.
int32_t WTCLIENT_CALL CancelOPC(int32_t connection) {
    return TagRegistry::instance().cancel(connection);
}

int32_t WTCLIENT_CALL AddOPCSubscription(int32_t connection, int32_t group, int32_t item,
                                         int32_t samplingIntervalMs) {
    return TagRegistry::instance().addSubscription(connection, group, item, samplingIntervalMs);
}

// Takes no group, unlike AddOPCSubscription, because a subscription handle is tied to its
// connection alone.
int32_t WTCLIENT_CALL WaitOPCSubscription(int32_t connection, int32_t subscription,
                                          int32_t timeoutMs, WTVariant* value, int32_t* quality) {
    return TagRegistry::instance().waitSubscription(connection, subscription, timeoutMs, value,
                                                    quality);
}

int32_t WTCLIENT_CALL RemoveOPCSubscription(int32_t connection, int32_t subscription) {
    return TagRegistry::instance().removeSubscription(connection, subscription);
}

// Without a connection parameter the time-out applies to the whole library; the old value returned
// lets a caller restore it.
int32_t WTCLIENT_CALL WTSetTimeout(int32_t milliseconds) {
    return TagRegistry::instance().setTimeout(milliseconds);
}

// Unsigned because bad OPC UA codes have the top bit set and would read as negative in an int32_t.
uint32_t WTCLIENT_CALL WTLastStatusCode(void) {
    return TagRegistry::instance().lastStatus();
}

int32_t WTCLIENT_CALL WTLastErrorText(char* buffer, int32_t size) {
    return TagRegistry::instance().lastErrorText(buffer, size);
}

} // extern "C"
