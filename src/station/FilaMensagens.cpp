/*
 * Hands messages from the connections to the reading cycle under one mutex, with a condition
 * variable for the waiting taker. The capacity is a threshold for the senders, who ask cheia():
 * colocar itself stores a message even beyond it. estavaCheia_ remembers that the threshold was
 * reached, so that the take that brings the size back below it gives one notice.
 */
#include "station/FilaMensagens.h"

namespace korvo::station {

FilaMensagens::FilaMensagens(std::size_t capacidade) : capacidade_(capacidade) {}

void FilaMensagens::colocar(MensagemRecebida mensagem) {
    {
        std::lock_guard lock(mutex_);
        mensagens_.push_back(std::move(mensagem));
        if (mensagens_.size() >= capacidade_)
            estavaCheia_ = true;
    }
    condicao_.notify_all();
}

bool FilaMensagens::cheia() const {
    std::lock_guard lock(mutex_);
    return mensagens_.size() >= capacidade_;
}

std::size_t FilaMensagens::tamanho() const {
    std::lock_guard lock(mutex_);
    return mensagens_.size();
}

std::optional<MensagemRecebida> FilaMensagens::retirar(std::stop_token parada) {
    std::function<void()> aviso;
    std::optional<MensagemRecebida> mensagem;
    {
        std::unique_lock lock(mutex_);
        // A stop ends the wait without a message, whatever is still queued.
        if (parada.stop_requested() ||
            !condicao_.wait(lock, parada, [this] { return !mensagens_.empty(); }))
            return std::nullopt;
        mensagem = std::move(mensagens_.front());
        mensagens_.pop_front();
        if (estavaCheia_ && mensagens_.size() < capacidade_) {
            estavaCheia_ = false;
            aviso = aviso_;
        }
    }
    // Called after the lock is released, on a copy, so the callback may use this queue without
    // deadlocking on the mutex.
    if (aviso)
        aviso();
    return mensagem;
}

void FilaMensagens::aoLiberarEspaco(std::function<void()> aviso) {
    std::lock_guard lock(mutex_);
    aviso_ = std::move(aviso);
}

void FilaMensagens::esvaziar() {
    std::lock_guard lock(mutex_);
    mensagens_.clear();
    estavaCheia_ = false;
}

} // namespace korvo::station
