/*
 * WTClient: the PLC tag client library of the production station.
 *
 * src/wtclient holds this function set (WTClient.cpp), its connections and tag registry, and
 * the OPC UA binary protocol (opcua/). It stands on its own: it includes nothing of the rest
 * of the project (the station loads it at run time), only Qt Core and the C++ library.
 *
 * A small OPC UA client (binary protocol over opc.tcp, security policy None, anonymous
 * session) behind the function set that the station calls to connect to its tag server,
 * register tags, read and write them, and disconnect. The station loads the library at run time
 * and resolves these functions by name.
 *
 * Texts
 *   Every text is a zero-terminated byte string of at most WT_MAX_TEXT characters in the
 *   Windows-1252 code page (one byte per character). OPC UA texts (UTF-8) are converted both
 *   ways; a character that Windows-1252 lacks reads as '?'. A longer argument fails the call.
 *
 * Server and tag names
 *   The server is an endpoint URL, "opc.tcp://host:port" (port 4840 when left out). A tag name
 *   is an OPC UA node id in its text form: "ns=1;s=Linha1.DSR", "ns=2;i=1001", "g=…", "b=…".
 *   "nsu=<namespace URI>;s=…" names the namespace by URI; it is resolved against the server's
 *   namespace array, read at connection, so it survives a PLC that renumbers its namespaces.
 *   A name that ends in "[i]" (i a non-negative decimal integer) and names no node of its own
 *   names element i of the one-dimensional array node named by the rest: "ns=1;s=Linha3.DADOS[5]"
 *   is element 5 of "ns=1;s=Linha3.DADOS" unless the server has a node of that exact id (as
 *   "ns=1;s=Linha1.DATA[5]" is). Such an item reads, writes and is watched as that one element
 *   (an OPC UA IndexRange); an index past the array's end reads as a bad value.
 *
 * Handles
 *   Connection, group, item and subscription handles are positive 32-bit integers, never reused
 *   while the process runs. Functions that return a handle return WT_INVALID_HANDLE (-1) on
 *   failure. Groups are the client's own bookkeeping (OPC UA has none for plain reads and
 *   writes): items belong to a group, and an item handle is valid only with its connection and
 *   group; a subscription handle only with its connection.
 *
 * Status
 *   Functions that return a status return WT_OK (0) on success and a negative WT_E_* code on
 *   failure. WTLastStatusCode and WTLastErrorText tell what the calling thread's last failed
 *   call met (each thread has its own, so a wait on one thread does not overwrite another's).
 *
 * Time-outs
 *   Every request to the server is bounded by one time-out (3000 ms unless the environment
 *   variable WTCLIENT_TIMEOUT_MS or WTSetTimeout says otherwise); connecting bounds each of its
 *   steps so. A silent server makes a call fail after the time-out, never hang.
 *
 * Lost connections
 *   A connection is lost when its socket closed, a request to its server timed out, its server
 *   sent a malformed message, answered that the session or secure channel is gone
 *   (BadSessionIdInvalid, BadSessionClosed, BadSecureChannelIdInvalid, BadSecureChannelClosed,
 *   BadConnectionClosed, BadServerNotConnected and the like) or ended a subscription, sent not
 *   even a keep-alive to a subscription in time, or the caller cancelled it (CancelOPC). The call
 *   that met it fails (WT_E_TIMEOUT for the time-out, else WT_E_CONNECTION) and every later call
 *   on it fails at once with WT_E_CONNECTION, WTLastStatusCode telling the status that lost it,
 *   until DisconnectOPC releases it. It is never reconnected behind the caller's back: the caller
 *   rebuilds (DisconnectOPC, ConnectOPC, AddOPCGroup, AddOPCItem, AddOPCSubscription...).
 *
 * Threads
 *   Any thread may call any function. The calls that talk to a server or change the bookkeeping
 *   (ConnectOPC, AddOPCGroup, NumberOfOPCItems, GetOPCItemName, AddOPCItem, ReadOPCItem,
 *   ReadOPCItems, WriteOPCItem, RemoveOPCItem, RemoveOPCGroup, DisconnectOPC, AddOPCSubscription,
 *   RemoveOPCSubscription) are serialised by the library's call lock, so at most one of them runs
 *   at a time; each may block up to the time-out (ConnectOPC up to three times it), and a thread
 *   waiting for the lock waits for the call that holds it. These never take that lock:
 * WaitOPCSubscription (blocks up to its own time-out while other threads go on calling on the same
 * connection), OPCConnectionState and CancelOPC (never block), and the helpers that touch no
 * connection (ConvertFileTimeToVBDate, WTSetTimeout, WTLastStatusCode, WTLastErrorText). Replies
 * are matched to their requests by an internal reader thread per connection, which also keeps the
 *   subscriptions' Publish requests going. No event loop is needed.
 */
#ifndef WTCLIENT_H
#define WTCLIENT_H

#include <stdint.h>

#if defined(_WIN32)
#define WTCLIENT_CALL __stdcall
#if defined(WTCLIENT_BUILD)
#define WTCLIENT_API __declspec(dllexport)
#else
#define WTCLIENT_API __declspec(dllimport)
#endif
#else
#define WTCLIENT_CALL
#define WTCLIENT_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define WT_MAX_TEXT 100
#define WT_INVALID_HANDLE (-1)

/* Status codes. */
#define WT_OK 0
#define WT_E_HANDLE (-1)     /* unknown connection, group or item handle */
#define WT_E_ARGUMENT (-2)   /* missing pointer, text too long, malformed name or URL */
#define WT_E_TIMEOUT (-3)    /* the server did not answer within the time-out */
#define WT_E_CONNECTION (-4) /* connection refused or lost, or a malformed server message */
#define WT_E_SERVER (-5)     /* the server refused the operation (see WTLastStatusCode) */
#define WT_E_TYPE (-6)       /* the value does not convert to or from the variable's type */
#define WT_E_QUALITY (-7)    /* the server returned the value with a bad status */
#define WT_E_RANGE (-8)      /* item name index out of range */
#define WT_E_TRUNCATED (-9)  /* the name did not fit the buffer; a shortened copy is in it */
#define WT_E_INTERNAL (-10)  /* unexpected failure inside the library */

/* Quality of a value read, in the classic OPC scale. */
#define WT_QUALITY_BAD 0
#define WT_QUALITY_UNCERTAIN 64
#define WT_QUALITY_GOOD 192

/* Kinds of value in a WTVariant. */
#define WT_VT_EMPTY 0    /* no value (null) */
#define WT_VT_BOOLEAN 1  /* integer: 0 or 1 */
#define WT_VT_INTEGER 2  /* integer: SByte to Int64, Byte to UInt32 */
#define WT_VT_UNSIGNED 3 /* integer: the bits of a UInt64 */
#define WT_VT_REAL 4     /* real: Float or Double */
#define WT_VT_TEXT 5     /* text only: String, LocalizedText and other texts */
#define WT_VT_DATE 6     /* real: days since 30/12/1899, local time (see ConvertFileTimeToVBDate) */

/*
 * A tag value. Reading fills every field; text always holds the value as text:
 *   Boolean "1" or "0"; integers in decimal; reals in the shortest form that reads back the same,
 *   with "." as decimal point; DateTime as ISO 8601 in UTC ("2024-01-02T03:04:05.000Z");
 *   ByteString in hexadecimal; NodeId, Guid, QualifiedName and StatusCode in their text forms;
 *   a null value as "". Longer than WT_MAX_TEXT: cut, and truncated set to 1.
 * Writing reads type and the matching field (integer, real or text); the value is converted to
 * the variable's own data type, learnt when the item was added. A String variable takes the
 * text (numbers as text); a numeric variable takes a number or a text holding one ("1", "0",
 * "12.5" or "12,5"), range-checked; a Boolean variable takes 0/1, "0"/"1", "true"/"false" or
 * "-1" (true). Anything else fails with WT_E_TYPE.
 */
typedef struct WTVariant {
    int32_t type;      /* WT_VT_* */
    uint32_t uaType;   /* OPC UA built-in type id of the value read (1..25), 0 when empty */
    int64_t integer;   /* WT_VT_BOOLEAN, WT_VT_INTEGER, WT_VT_UNSIGNED */
    double real;       /* WT_VT_REAL, WT_VT_DATE */
    int32_t truncated; /* 1 when text was cut to WT_MAX_TEXT bytes */
    char text[WT_MAX_TEXT + 1];
} WTVariant;

/* A time stamp: 100-ns intervals since 1601-01-01 UTC (the Windows FILETIME count). */
typedef int64_t WTFileTime;

/*
 * Connects to the OPC UA server at serverName and opens an anonymous session.
 * machineName: ignored (the host is part of the URL); may be NULL or "".
 * buffered: non-zero lets the server answer reads from its cache no older than the group's
 *   update rate; zero always asks for the current value.
 * Returns a connection handle, or WT_INVALID_HANDLE when there is no connection.
 */
WTCLIENT_API int32_t WTCLIENT_CALL ConnectOPC(const char* machineName, const char* serverName,
                                              int32_t buffered);

/*
 * Adds a group to the connection. groupName may be NULL or "". updateRate (ms) and deadBand
 * (percent) are in/out: kept as given (NULL reads as 0) and given back unchanged.
 * Returns a group handle, or WT_INVALID_HANDLE.
 */
WTCLIENT_API int32_t WTCLIENT_CALL AddOPCGroup(int32_t connection, const char* groupName,
                                               int32_t* updateRate, float* deadBand);

/*
 * Lists the variables the server offers: browses from the Objects folder through the
 * hierarchy, leaving out the server's own standard nodes (namespace 0) and properties, at most
 * 4096 names. Returns how many names were found (listing again each call), or a WT_E_* code.
 */
WTCLIENT_API int32_t WTCLIENT_CALL NumberOfOPCItems(int32_t connection);

/*
 * Copies name number index (0-based, of the last listing; lists first when there is none) as a
 * tag name ("ns=1;s=Linha1.DSR") into buffer of size bytes, zero-terminated.
 */
WTCLIENT_API int32_t WTCLIENT_CALL GetOPCItemName(int32_t connection, int32_t index, char* buffer,
                                                  int32_t size);

/*
 * Registers a tag in a group: checks that the node exists and is a variable and learns its data
 * type for writes. Returns an item handle, or WT_INVALID_HANDLE (unknown node, unknown
 * namespace URI, malformed name, no answer).
 */
WTCLIENT_API int32_t WTCLIENT_CALL AddOPCItem(int32_t connection, int32_t group,
                                              const char* itemName);

/*
 * Reads the item's value. value, timeStamp and quality may each be NULL. The time stamp is the
 * source's, else the server's, else 0. A value whose status is bad gives WT_E_QUALITY with
 * quality WT_QUALITY_BAD and an empty value; an uncertain one succeeds with
 * WT_QUALITY_UNCERTAIN. Arrays (a whole array item) and structures give WT_E_TYPE.
 */
WTCLIENT_API int32_t WTCLIENT_CALL ReadOPCItem(int32_t connection, int32_t group, int32_t item,
                                               WTVariant* value, WTFileTime* timeStamp,
                                               int32_t* quality);

/*
 * Reads count items (1 to 1024 handles of that group, in any order, repeats allowed) in one
 * OPC UA Read request, so the values belong together: values[i] and qualities[i] are those of
 * items[i], filled as ReadOPCItem fills them (qualities may be NULL; values may not).
 * Returns WT_OK when every value is good or uncertain; WT_E_QUALITY when at least one is bad
 * (the others are still filled; the bad ones have quality WT_QUALITY_BAD and an empty value);
 * else WT_E_TYPE when one is an array or a structure; WT_E_HANDLE when a handle is unknown
 * (nothing is read); WT_E_ARGUMENT, WT_E_CONNECTION and WT_E_TIMEOUT as ReadOPCItem.
 * WTLastStatusCode tells the first failed value's status.
 */
WTCLIENT_API int32_t WTCLIENT_CALL ReadOPCItems(int32_t connection, int32_t group, int32_t count,
                                                const int32_t* items, WTVariant* values,
                                                int32_t* qualities);

/* Converts a time stamp to a date: days since 30/12/1899 in local time, the fraction the time. */
WTCLIENT_API int32_t WTCLIENT_CALL ConvertFileTimeToVBDate(const WTFileTime* timeStamp,
                                                           double* date);

/*
 * Writes value to the item, converted to the variable's data type. flags: reserved, pass 0. An
 * array element item writes only that element; a server that refuses writes to an element
 * gives WT_E_SERVER (WTLastStatusCode tells its status).
 */
WTCLIENT_API int32_t WTCLIENT_CALL WriteOPCItem(int32_t connection, int32_t group, int32_t item,
                                                const WTVariant* value, int32_t flags);

/* Forgets an item; its handle becomes invalid. */
WTCLIENT_API int32_t WTCLIENT_CALL RemoveOPCItem(int32_t connection, int32_t group, int32_t item);

/* Forgets a group and the items left in it. */
WTCLIENT_API int32_t WTCLIENT_CALL RemoveOPCGroup(int32_t connection, int32_t group);

/*
 * Closes the session and the secure channel and releases the connection with all its groups,
 * items and subscriptions; a wait still blocked on it returns WT_E_CONNECTION. The handle is
 * released even when the server no longer answers (the result then tells so). A lost
 * connection is released at once, without a word to its server (result WT_E_CONNECTION).
 */
WTCLIENT_API int32_t WTCLIENT_CALL DisconnectOPC(int32_t connection);

/*
 * Whether the connection can still serve calls: WT_OK while usable, WT_E_CONNECTION once lost
 * (WTLastStatusCode tells why), WT_E_HANDLE for an unknown handle. Never blocks, never talks to
 * the server: a crash of the server shows here as soon as its socket closes, a hang only once a
 * request or a subscription's keep-alive has timed out.
 */
WTCLIENT_API int32_t WTCLIENT_CALL OPCConnectionState(int32_t connection);

/*
 * Marks the connection lost and wakes, at once, every call and wait in flight on it from other
 * threads; they fail with WT_E_CONNECTION. Never blocks (it does not wait for the call lock), so
 * a thread can stop another that waits for a frozen server. The caller then releases the
 * connection with DisconnectOPC. Returns WT_OK, or WT_E_HANDLE for an unknown handle.
 */
WTCLIENT_API int32_t WTCLIENT_CALL CancelOPC(int32_t connection);

/*
 * Watches the item's value: one OPC UA subscription with one monitored item, sampled every
 * samplingIntervalMs (0 = as fast as the server can, by change where it supports that) and
 * published as often as the server allows (10 ms asked). The first notification brings the value
 * at the time of subscribing. The server keeps the subscription alive by keep-alives while
 * nothing changes, for as long as the connection lasts.
 * Returns a subscription handle, or WT_INVALID_HANDLE: unknown handles, a negative interval,
 * a lost connection, or a server that refuses subscriptions (WTLastStatusCode tells why, e.g.
 * BadServiceUnsupported or BadTooManySubscriptions; the caller may fall back to reading).
 */
WTCLIENT_API int32_t WTCLIENT_CALL AddOPCSubscription(int32_t connection, int32_t group,
                                                      int32_t item, int32_t samplingIntervalMs);

/*
 * Waits up to timeoutMs (0 = only look) for a change of the subscription's value and gives the
 * newest value (value and quality may be NULL, filled as ReadOPCItem fills them). A change that
 * came since the last wait counts, so none is missed between two waits; several changes in
 * between give only the newest value.
 * Returns WT_OK; WT_E_QUALITY or WT_E_TYPE as ReadOPCItem for a bad or non-scalar value;
 * WT_E_TIMEOUT when nothing changed in time; WT_E_CONNECTION as soon as the connection is lost,
 * cancelled or disconnected (it wakes at once); WT_E_HANDLE for unknown handles; WT_E_ARGUMENT
 * for a negative time-out.
 * Does not take the call lock: other threads may call on the same connection meanwhile. A
 * server that sends not even a keep-alive for its keep-alive period plus the time-out of
 * WTSetTimeout makes the wait mark the connection lost.
 */
WTCLIENT_API int32_t WTCLIENT_CALL WaitOPCSubscription(int32_t connection, int32_t subscription,
                                                       int32_t timeoutMs, WTVariant* value,
                                                       int32_t* quality);

/* Deletes the subscription at the server; its handle becomes invalid. */
WTCLIENT_API int32_t WTCLIENT_CALL RemoveOPCSubscription(int32_t connection, int32_t subscription);

/* Sets the time-out of every later request, in milliseconds (at least 1); returns the old one. */
WTCLIENT_API int32_t WTCLIENT_CALL WTSetTimeout(int32_t milliseconds);

/* The OPC UA status code behind the calling thread's last failed call (0 after a success). */
WTCLIENT_API uint32_t WTCLIENT_CALL WTLastStatusCode(void);

/* Copies a description of the calling thread's last failed call ("" after a success). */
WTCLIENT_API int32_t WTCLIENT_CALL WTLastErrorText(char* buffer, int32_t size);

#ifdef __cplusplus
}
#endif

#endif /* WTCLIENT_H */
