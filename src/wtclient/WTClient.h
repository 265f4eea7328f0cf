/*
 * WTClient: the PLC tag client library of the production station.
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
 *
 * Handles
 *   Connection, group and item handles are positive 32-bit integers, never reused while the
 *   process runs. Functions that return a handle return WT_INVALID_HANDLE (-1) on failure.
 *   Groups are the client's own bookkeeping (OPC UA has none for plain reads and writes): items
 *   belong to a group, and an item handle is valid only with its connection and group.
 *
 * Status
 *   Functions that return a status return WT_OK (0) on success and a negative WT_E_* code on
 *   failure. WTLastStatusCode and WTLastErrorText tell what the last failed call met.
 *
 * Time-outs
 *   Every request to the server is bounded by one time-out (3000 ms unless the environment
 *   variable WTCLIENT_TIMEOUT_MS or WTSetTimeout says otherwise); connecting bounds each of its
 *   steps so. A silent server makes a call fail after the time-out, never hang. A connection
 *   whose server closed it or sent a malformed message fails every later call at once until it
 *   is disconnected; it is not reconnected behind the caller's back.
 *
 * Threads
 *   Any thread may call any function; calls are serialised inside the library, so at most one
 *   runs at a time. No event loop is needed.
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
 * WT_QUALITY_UNCERTAIN. Arrays and structures give WT_E_TYPE.
 */
WTCLIENT_API int32_t WTCLIENT_CALL ReadOPCItem(int32_t connection, int32_t group, int32_t item,
                                               WTVariant* value, WTFileTime* timeStamp,
                                               int32_t* quality);

/* Converts a time stamp to a date: days since 30/12/1899 in local time, the fraction the time. */
WTCLIENT_API int32_t WTCLIENT_CALL ConvertFileTimeToVBDate(const WTFileTime* timeStamp,
                                                           double* date);

/* Writes value to the item, converted to the variable's data type. flags: reserved, pass 0. */
WTCLIENT_API int32_t WTCLIENT_CALL WriteOPCItem(int32_t connection, int32_t group, int32_t item,
                                                const WTVariant* value, int32_t flags);

/* Forgets an item; its handle becomes invalid. */
WTCLIENT_API int32_t WTCLIENT_CALL RemoveOPCItem(int32_t connection, int32_t group, int32_t item);

/* Forgets a group and the items left in it. */
WTCLIENT_API int32_t WTCLIENT_CALL RemoveOPCGroup(int32_t connection, int32_t group);

/*
 * Closes the session and the secure channel and releases the connection with all its groups
 * and items. The handle is released even when the server no longer answers (the result then
 * tells so).
 */
WTCLIENT_API int32_t WTCLIENT_CALL DisconnectOPC(int32_t connection);

/* Sets the time-out of every later request, in milliseconds (at least 1); returns the old one. */
WTCLIENT_API int32_t WTCLIENT_CALL WTSetTimeout(int32_t milliseconds);

/* The OPC UA status code behind the last failed call (0 after a success). */
WTCLIENT_API uint32_t WTCLIENT_CALL WTLastStatusCode(void);

/* Copies a description of the last failed call ("" after a success) into buffer. */
WTCLIENT_API int32_t WTCLIENT_CALL WTLastErrorText(char* buffer, int32_t size);

#ifdef __cplusplus
}
#endif

#endif /* WTCLIENT_H */
