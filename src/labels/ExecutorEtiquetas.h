#pragma once

#include <functional>
#include <memory>
#include <thread>

namespace korvo::labels {

// Runs label jobs on a thread kept from one job to the next, so that a box does not pay for
// starting a thread. A job that comes while the kept thread is still busy (a printer that does
// not answer) gets a thread of its own, as every job did before, so no job waits for another
// here. Destroying the executor never waits for a job: an idle thread is ended at once, a busy
// one ends after its job.
class ExecutorEtiquetas {
public:
    ExecutorEtiquetas();
    ~ExecutorEtiquetas();
    ExecutorEtiquetas(const ExecutorEtiquetas&) = delete;
    ExecutorEtiquetas& operator=(const ExecutorEtiquetas&) = delete;

    // Throws std::system_error when a thread is needed and cannot be started.
    void executar(std::function<void()> trabalho);

private:
    struct Estado;
    static void repetir(const std::shared_ptr<Estado>& estado);

    std::shared_ptr<Estado> estado_;
    std::thread thread_;
};

} // namespace korvo::labels
