#include "labels/ExecutorEtiquetas.h"

#include <condition_variable>
#include <mutex>

namespace korvo::labels {

struct ExecutorEtiquetas::Estado {
    std::mutex mutex;
    std::condition_variable chegou;
    std::function<void()> pendente;
    bool ocupado = false;
    bool encerrar = false;
};

ExecutorEtiquetas::ExecutorEtiquetas() : estado_(std::make_shared<Estado>()) {}

ExecutorEtiquetas::~ExecutorEtiquetas() {
    bool ocioso;
    {
        std::lock_guard trava(estado_->mutex);
        estado_->encerrar = true;
        ocioso = !estado_->ocupado;
    }
    estado_->chegou.notify_one();
    if (!thread_.joinable())
        return;
    if (ocioso)
        thread_.join();
    else
        thread_.detach();
}

void ExecutorEtiquetas::executar(std::function<void()> trabalho) {
    bool entregue = false;
    {
        std::lock_guard trava(estado_->mutex);
        if (!estado_->ocupado) {
            if (!thread_.joinable())
                thread_ = std::thread(&ExecutorEtiquetas::repetir, estado_);
            estado_->pendente = std::move(trabalho);
            estado_->ocupado = true;
            entregue = true;
        }
    }
    if (entregue)
        estado_->chegou.notify_one();
    else
        std::thread(std::move(trabalho)).detach();
}

void ExecutorEtiquetas::repetir(const std::shared_ptr<Estado>& estado) {
    std::unique_lock trava(estado->mutex);
    for (;;) {
        estado->chegou.wait(trava, [&] { return estado->pendente || estado->encerrar; });
        if (!estado->pendente)
            return;
        std::function<void()> trabalho = std::move(estado->pendente);
        estado->pendente = nullptr;
        trava.unlock();
        trabalho();
        trabalho = nullptr;
        trava.lock();
        estado->ocupado = false;
    }
}

} // namespace korvo::labels
