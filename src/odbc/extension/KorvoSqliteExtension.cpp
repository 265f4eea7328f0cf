// The Oracle functions and the host's stand-ins as an SQLite loadable extension, for an SQLite
// database reached through an ODBC driver (Debian's sqliteodbc loads it with LoadExt=<path>).
// It registers exactly what the embedded database registers, from the same code.

#include "hostdb/Sequences.h"
#include "hostdb/SessionState.h"
#include "hostdb/SqliteSession.h"
#include "platform/Error.h"

#include <sqlite3.h>

#include <cstring>
#include <exception>
#include <memory>

namespace {

// The state the functions keep per connection; freed when the connection closes.
struct ExtensionSession {
    explicit ExtensionSession(sqlite3* db) : sequences(db) {}
    korvo::hostdb::SessionState session;
    korvo::hostdb::Sequences sequences;
};

char* copyMessage(const char* text) {
    char* copy = static_cast<char*>(sqlite3_malloc(static_cast<int>(std::strlen(text)) + 1));
    if (copy)
        std::strcpy(copy, text);
    return copy;
}

void noFunction(sqlite3_context*, int, sqlite3_value**) {}

} // namespace

// The extension links the same libsqlite3 as the driver, so it calls the API directly instead of
// through the routine table.
extern "C" __attribute__((visibility("default"))) int
sqlite3_extension_init(sqlite3* db, char** errorMessage, const sqlite3_api_routines*) {
    auto state = std::make_unique<ExtensionSession>(db);
    try {
        korvo::hostdb::SqliteSession::prepare(db, &state->session, &state->sequences);
    } catch (const korvo::Error& e) {
        *errorMessage = copyMessage(e.message().toUtf8().constData());
        return SQLITE_ERROR;
    } catch (const std::exception& e) {
        *errorMessage = copyMessage(e.what());
        return SQLITE_ERROR;
    }
    // A function owns the state: SQLite destroys it with the connection.
    auto destroy = [](void* p) { delete static_cast<ExtensionSession*>(p); };
    ExtensionSession* owned = state.release();
    if (sqlite3_create_function_v2(db, "korvo__extension_session", 0, SQLITE_UTF8, owned,
                                   noFunction, nullptr, nullptr, destroy) != SQLITE_OK) {
        *errorMessage = copyMessage(sqlite3_errmsg(db));
        return SQLITE_ERROR;
    }
    return SQLITE_OK;
}
