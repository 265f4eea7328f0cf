#pragma once

#include <chrono>
#include <memory>

namespace korvo::labels {

// The completion of a label job, shared by the job and whoever started it: it stays valid after
// the job's thread object is gone. Waiting sleeps on a condition; no polling is needed.
class ConclusaoEtiqueta {
public:
    static constexpr std::chrono::milliseconds kSemLimite = std::chrono::milliseconds::max();

    ConclusaoEtiqueta();

    // The job has ended, however it ended.
    bool terminado() const;
    // Waits until the job has ended; false when the limit passed first.
    bool aguardar(std::chrono::milliseconds limite = kSemLimite) const;
    // Waits until the job's thread object has been released as well.
    bool aguardarLiberacao(std::chrono::milliseconds limite = kSemLimite) const;
    // Every label of the job reached its printer: false once the output of one of them failed
    // (a port that refused it, a network printer that timed out or dropped it, a spooler
    // error). Read it after the job has ended.
    bool entregue() const;

    // Asks the job to stop before its next label.
    void solicitarInterrupcao();
    bool interrupcaoSolicitada() const;

    // The job's side.
    void sinalizarFalhaEntrega();
    void sinalizarTermino();
    void sinalizarLiberacao();

private:
    struct Estado;
    std::shared_ptr<Estado> estado_;
};

} // namespace korvo::labels
