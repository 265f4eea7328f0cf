#include "hostdb/OracleFunctions.h"

#include "hostdb/SessionState.h"
#include "hostdb/oracle/Call.h"
#include "hostdb/oracle/OracleFunctionSupport.h"

#include <sqlite3.h>

#include <new>
#include <stdexcept>
#include <string>

namespace korvo::hostdb {

namespace {

using namespace oracle;

SessionState& defaultSession() {
    static SessionState session;
    return session;
}

template <void (*Body)(const Call&)>
void invoke(sqlite3_context* context, int argc, sqlite3_value** argv) {
    try {
        Body(Call(context, argc, argv));
    } catch (const OraError& e) {
        sqlite3_result_error(context, e.what(), -1);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(context);
    }
}

using Entry = void (*)(sqlite3_context*, int, sqlite3_value**);

struct Function {
    const char* name;
    int minArgs;
    int maxArgs; // -1: any number
    bool deterministic;
    Entry entry;
};

const Function kFunctions[] = {
    {"nvl", 2, 2, true, &invoke<nvl>},
    {"nvl2", 3, 3, true, &invoke<nvl2>},
    {"decode", 0, -1, true, &invoke<decode>},
    {"greatest", 0, -1, true, &invoke<greatest>},
    {"least", 0, -1, true, &invoke<least>},
    {"to_char", 1, 3, true, &invoke<toChar>},
    {"to_number", 1, 3, true, &invoke<toNumber>},
    // TO_DATE fills a missing year or month from the clock.
    {"to_date", 1, 3, false, &invoke<toDate>},
    {"round", 1, 2, true, &invoke<roundFunction>},
    {"trunc", 1, 2, true, &invoke<truncFunction>},
    {"mod", 2, 2, true, &invoke<mod>},
    {"floor", 1, 1, true, &invoke<floorFunction>},
    {"ceil", 1, 1, true, &invoke<ceilFunction>},
    {"abs", 1, 1, true, &invoke<absFunction>},
    {"sign", 1, 1, true, &invoke<signFunction>},
    {"upper", 1, 1, true, &invoke<upper>},
    {"lower", 1, 1, true, &invoke<lower>},
    {"initcap", 1, 1, true, &invoke<initcap>},
    {"length", 1, 1, true, &invoke<length>},
    {"substr", 2, 3, true, &invoke<substr>},
    {"instr", 2, 4, true, &invoke<instr>},
    {"rpad", 2, 3, true, &invoke<rpad>},
    {"lpad", 2, 3, true, &invoke<lpad>},
    {"trim", 1, 2, true, &invoke<trim>},
    {"ltrim", 1, 2, true, &invoke<ltrim>},
    {"rtrim", 1, 2, true, &invoke<rtrim>},
    {"replace", 2, 3, true, &invoke<replace>},
    {"concat", 2, 2, true, &invoke<concat>},
    {"chr", 1, 1, true, &invoke<chr>},
    {"ascii", 1, 1, true, &invoke<ascii>},
    {"add_months", 2, 2, true, &invoke<addMonths>},
    {"last_day", 1, 1, true, &invoke<lastDay>},
    {"months_between", 2, 2, true, &invoke<monthsBetween>},
    {"next_day", 2, 2, true, &invoke<nextDay>},
    {"sysdate", 0, 0, false, &invoke<sysdate>},
    {"user", 0, 0, false, &invoke<user>},
};

} // namespace

void OracleFunctions::registerAll(sqlite3* db, SessionState* session) {
    void* state = session != nullptr ? session : &defaultSession();
    for (const Function& f : kFunctions) {
        const int flags = SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
        // One registration per arity, so that ours win over SQLite's built-ins of that name.
        const int first = f.maxArgs < 0 ? -1 : f.minArgs;
        const int last = f.maxArgs < 0 ? -1 : f.maxArgs;
        for (int n = first; n <= last; ++n) {
            const int rc = sqlite3_create_function_v2(db, f.name, n, flags, state, f.entry, nullptr,
                                                      nullptr, nullptr);
            if (rc != SQLITE_OK) {
                throw std::runtime_error(std::string("registering ") + f.name + ": " +
                                         sqlite3_errstr(rc));
            }
        }
    }
}

} // namespace korvo::hostdb
