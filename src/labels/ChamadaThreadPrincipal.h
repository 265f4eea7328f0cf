#pragma once

#include <functional>

namespace korvo::labels {

// Runs work on the main thread and waits for it, as screen controls require. Directly when the
// caller is the main thread or no application object exists. An exception of the work reaches
// the caller.
class ChamadaThreadPrincipal {
public:
    static void executar(const std::function<void()>& trabalho);
};

} // namespace korvo::labels
