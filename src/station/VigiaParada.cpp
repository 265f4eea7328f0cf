#include "station/VigiaParada.h"

#include <algorithm>

namespace korvo::station {

VigiaParada::VigiaParada(std::function<void()> cancelar, std::chrono::milliseconds graca)
    : cancelar_(std::move(cancelar)), graca_(graca) {}

VigiaParada::~VigiaParada() {
    // The callback goes before the thread: a stop requested now finds nothing to wake.
    aoParar_.reset();
    thread_ = {};
}

void VigiaParada::vigiar(std::stop_token parada) {
    if (thread_.joinable())
        return;
    thread_ = std::jthread([this](std::stop_token proprio) { executar(proprio); });
    aoParar_.emplace(std::move(parada), [this] { pararPedido(); });
}

// Runs on the thread that requests the stop: it only notes the time and wakes the watch.
void VigiaParada::pararPedido() {
    {
        const std::lock_guard trava(mutex_);
        if (parando_)
            return;
        parando_ = true;
        paradaEm_ = Clock::now();
    }
    mudou_.notify_all();
}

void VigiaParada::executar(std::stop_token proprio) {
    std::unique_lock trava(mutex_);
    while (!proprio.stop_requested()) {
        if (!parando_ || !emChamada_) {
            mudou_.wait(trava, proprio, [this] { return parando_ && emChamada_; });
            continue;
        }
        const std::uint64_t chamada = numeroChamada_;
        const auto terminou = [this, chamada] { return !emChamada_ || numeroChamada_ != chamada; };
        const Clock::time_point limite = std::max(paradaEm_, inicioChamada_) + graca_;
        if (mudou_.wait_until(trava, proprio, limite, terminou) || proprio.stop_requested())
            continue;
        trava.unlock();
        cancelar_();
        trava.lock();
        mudou_.wait(trava, proprio, terminou);
    }
}

VigiaParada::Chamada::Chamada(VigiaParada& vigia) : vigia_(vigia) {
    bool avisar = false;
    {
        const std::lock_guard trava(vigia_.mutex_);
        vigia_.emChamada_ = true;
        ++vigia_.numeroChamada_;
        vigia_.inicioChamada_ = Clock::now();
        avisar = vigia_.parando_;
    }
    if (avisar)
        vigia_.mudou_.notify_all();
}

VigiaParada::Chamada::~Chamada() {
    bool avisar = false;
    {
        const std::lock_guard trava(vigia_.mutex_);
        vigia_.emChamada_ = false;
        avisar = vigia_.parando_;
    }
    if (avisar)
        vigia_.mudou_.notify_all();
}

} // namespace korvo::station
