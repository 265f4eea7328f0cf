#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

namespace korvo::station {

// Keeps a stopping cycle from waiting on equipment that no longer answers: once the cycle's
// stop is requested, a call to the equipment that has lasted longer than the grace period
// (counted from the stop, or from the call's start when it began later) is cancelled. A PLC
// that froze answers nothing until the tag library's time-out, seconds later; a stop must not
// wait for that. Its thread sleeps until a stop comes.
class VigiaParada {
public:
    VigiaParada(std::function<void()> cancelar, std::chrono::milliseconds graca);
    ~VigiaParada();
    VigiaParada(const VigiaParada&) = delete;
    VigiaParada& operator=(const VigiaParada&) = delete;

    // Watches the cycle's stop token (the first call starts the thread; later calls with the
    // same cycle do nothing).
    void vigiar(std::stop_token parada);

    // A call to the equipment in progress, while the object lives.
    class Chamada {
    public:
        explicit Chamada(VigiaParada& vigia);
        ~Chamada();
        Chamada(const Chamada&) = delete;
        Chamada& operator=(const Chamada&) = delete;

    private:
        VigiaParada& vigia_;
    };
    Chamada chamada() { return Chamada(*this); }

private:
    using Clock = std::chrono::steady_clock;

    void executar(std::stop_token proprio);
    void pararPedido();

    std::function<void()> cancelar_;
    std::chrono::milliseconds graca_;
    std::mutex mutex_;
    std::condition_variable_any mudou_;
    bool parando_ = false;
    Clock::time_point paradaEm_{};
    bool emChamada_ = false;
    std::uint64_t numeroChamada_ = 0;
    Clock::time_point inicioChamada_{};
    std::optional<std::stop_callback<std::function<void()>>> aoParar_;
    std::jthread thread_;
};

} // namespace korvo::station
