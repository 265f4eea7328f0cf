#pragma once

// src/plugin: the top of the library, what the enterprise system loads. Its C entry points
// (this header, the only symbols the library exports), the Library that does their work (load,
// DBSync, the station window, the headless station, LibExit) and the application object made
// when the host has none (KorvoApplication). It wires the station, its window and the dialogs
// together, so it may include every folder of src/; only apps/ and the tests sit above it.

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

// Opens the station window, after DBSync. The first argument is not read. modal false: shows
// the window and returns at once; it frees itself when closed, and the host's event loop must
// run meanwhile. modal true: compares the database server's clock with the local one first
// (more than three hours apart: a warning and no window), then shows the window and returns
// once it is closed, destroying it. Returns 0; 2 when the clock warning was shown instead of
// the window; 1 on a failure that LibLastError() tells.
KORVO_EXPORT int Ex_F_ProducaoAutomatizada(int32_t unused, bool modal);

// The production line the next station windows open on and, with start != 0, start at once
// (a kiosk or a demo; the enterprise system does not call it). A line the workstation may not
// run is left unchosen.
KORVO_EXPORT void LibPresetStation(double idLinhaProducao, int start);

// Frees the library's global objects; no station window may be open.
KORVO_EXPORT void LibExit(void);

// The message of the last failed call, UTF-8, or an empty text; valid until the next call.
KORVO_EXPORT const char* LibLastError(void);

// Every fixed statement the library sends, as an SQL*Plus script for the plant's database
// administrator: a comment line with the name and where it is used, the text, then a line
// holding only "/". UTF-8.
KORVO_EXPORT const char* LibStatementCatalog(void);

typedef int (*DBSyncFunction)(intptr_t, intptr_t, intptr_t);
typedef int (*ExProducaoHeadlessFunction)(double, int, int);
typedef int (*ExFProducaoAutomatizadaFunction)(int32_t, bool);
typedef void (*LibPresetStationFunction)(double, int);
typedef void (*LibExitFunction)(void);
typedef const char* (*LibLastErrorFunction)(void);
typedef const char* (*LibStatementCatalogFunction)(void);
}
