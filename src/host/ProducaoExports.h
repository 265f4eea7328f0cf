#pragma once

// The functions the enterprise system calls, in this order: DBSync, Ex_F_ProducaoAutomatizada
// (with the station window), LibExit; then it unloads the library.

#include <stdint.h>

#if defined(_WIN32)
#define KORVO_EXPORT __declspec(dllexport)
#else
#define KORVO_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {

// Binds the library to the host's open database connection. Only the second argument is read:
// the host's connection (a korvo::db::Connection*). Returns 0 on success; on a failure returns
// non-zero and LibLastError() tells why (an exception cannot cross a C boundary).
KORVO_EXPORT int DBSync(intptr_t unused1, intptr_t connection, intptr_t unused3);

// Runs the station of a production line without a window, after DBSync: operator messages and
// the monitor log go to standard output, SIGINT/SIGTERM stop it like the stop button, and it
// returns when the reading cycle has ended. stopAfter > 0 stops it after that many boxes;
// restart != 0 starts a new cycle after one that ended by an error. Returns 0 when the
// station was stopped, 1 when its cycle ended by an error, 3 when the line is not available
// to this workstation, 4 when the cycle could not be prepared, 5 on a failure that
// LibLastError() tells.
KORVO_EXPORT int Ex_ProducaoHeadless(double idLinhaProducao, int stopAfter, int restart);

// Frees the library's global objects; no station window may be open.
KORVO_EXPORT void LibExit(void);

// The message of the last failed call, UTF-8, or an empty text; valid until the next call.
KORVO_EXPORT const char* LibLastError(void);

// Every fixed statement the library sends, as an SQL listing for the plant's database
// administrator: a comment line with the name and where it is used, then the text. UTF-8.
KORVO_EXPORT const char* LibStatementCatalog(void);

typedef int (*DBSyncFunction)(intptr_t, intptr_t, intptr_t);
typedef int (*ExProducaoHeadlessFunction)(double, int, int);
typedef void (*LibExitFunction)(void);
typedef const char* (*LibLastErrorFunction)(void);
typedef const char* (*LibStatementCatalogFunction)(void);
}
