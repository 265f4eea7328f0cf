#include "plugin/ProducaoExports.h"

#include "platform/db/SqlStatement.h"
#include "plugin/Library.h"

#include <exception>

using korvo::plugin::Library;

namespace {

// Runs the load step when the library is loaded and the clean-up when it is unloaded.
struct LoadStep {
    LoadStep() { Library::load(); }
    ~LoadStep() { Library::unload(); }
};
const LoadStep loadStep;

template <typename F> int guarded(F&& step) {
    Library::lastError.clear();
    try {
        step();
        return 0;
    } catch (const std::exception& e) {
        Library::lastError = e.what();
    } catch (...) {
        Library::lastError = "unknown error";
    }
    return 1;
}

} // namespace

extern "C" {

int DBSync(intptr_t, intptr_t connection, intptr_t) {
    return guarded([&] { Library::dbSync(reinterpret_cast<korvo::db::Connection*>(connection)); });
}

int Ex_ProducaoHeadless(double idLinhaProducao, int stopAfter, int restart) {
    int result = 0;
    if (guarded([&] { result = Library::headless(idLinhaProducao, stopAfter, restart != 0); }) != 0)
        return 5;
    return result;
}

int Ex_F_ProducaoAutomatizada(int32_t, bool modal) {
    int result = 0;
    if (guarded([&] { result = Library::producaoAutomatizada(modal); }) != 0)
        return 1;
    return result;
}

void LibPresetStation(double idLinhaProducao, int start) {
    Library::preselecionarEstacao(idLinhaProducao, start != 0);
}

void LibExit(void) {
    guarded([] { Library::libExit(); });
}

const char* LibLastError(void) {
    return Library::lastError.constData();
}

const char* LibStatementCatalog(void) {
    static const QByteArray listing = [] {
        QString text;
        for (const korvo::db::SqlStatement* s : korvo::db::SqlStatement::catalog())
            text += QStringLiteral("-- %1 (%2)\n%3\n/\n").arg(s->name(), s->usedBy(), s->text());
        return text.toUtf8();
    }();
    return listing.constData();
}
}
