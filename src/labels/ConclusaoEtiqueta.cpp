#include "labels/ConclusaoEtiqueta.h"

#include <condition_variable>
#include <mutex>

namespace korvo::labels {

struct ConclusaoEtiqueta::Estado {
    mutable std::mutex mutex;
    mutable std::condition_variable mudou;
    bool terminado = false;
    bool liberado = false;
    bool interromper = false;
    bool falhaEntrega = false;

    template <typename Condicao>
    bool esperar(std::chrono::milliseconds limite, Condicao condicao) const {
        std::unique_lock lock(mutex);
        if (limite == kSemLimite) {
            mudou.wait(lock, condicao);
            return true;
        }
        return mudou.wait_for(lock, limite, condicao);
    }
};

ConclusaoEtiqueta::ConclusaoEtiqueta() : estado_(std::make_shared<Estado>()) {}

bool ConclusaoEtiqueta::terminado() const {
    std::lock_guard lock(estado_->mutex);
    return estado_->terminado;
}

bool ConclusaoEtiqueta::aguardar(std::chrono::milliseconds limite) const {
    const Estado& e = *estado_;
    return e.esperar(limite, [&e] { return e.terminado; });
}

bool ConclusaoEtiqueta::aguardarLiberacao(std::chrono::milliseconds limite) const {
    const Estado& e = *estado_;
    return e.esperar(limite, [&e] { return e.liberado; });
}

bool ConclusaoEtiqueta::entregue() const {
    std::lock_guard lock(estado_->mutex);
    return !estado_->falhaEntrega;
}

void ConclusaoEtiqueta::sinalizarFalhaEntrega() {
    std::lock_guard lock(estado_->mutex);
    estado_->falhaEntrega = true;
}

void ConclusaoEtiqueta::solicitarInterrupcao() {
    std::lock_guard lock(estado_->mutex);
    estado_->interromper = true;
}

bool ConclusaoEtiqueta::interrupcaoSolicitada() const {
    std::lock_guard lock(estado_->mutex);
    return estado_->interromper;
}

void ConclusaoEtiqueta::sinalizarTermino() {
    {
        std::lock_guard lock(estado_->mutex);
        estado_->terminado = true;
    }
    estado_->mudou.notify_all();
}

void ConclusaoEtiqueta::sinalizarLiberacao() {
    {
        std::lock_guard lock(estado_->mutex);
        estado_->liberado = true;
    }
    estado_->mudou.notify_all();
}

} // namespace korvo::labels
