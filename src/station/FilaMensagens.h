#pragma once

#include <QString>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>

namespace korvo::station {

// One complete message from an equipment connection.
struct MensagemRecebida {
    QString texto;             // as received, decoded from Windows-1252, untrimmed
    std::uint64_t conexao = 0; // the connection that sent it: its answer goes there
    bool excedida = false;     // grew past the byte limit (the first bytes only)
    std::chrono::steady_clock::time_point chegada{};
};

// The messages of a link's connections in arrival order, none ever replaced: the connections
// (main thread) put, the reading cycle takes one by one. Once it holds its capacity the
// connections stop reading, so a peer that sends faster than boxes are handled is held back
// by TCP instead of filling memory; taking a message then lets them read again.
class FilaMensagens {
public:
    explicit FilaMensagens(std::size_t capacidade = 64);

    void colocar(MensagemRecebida mensagem);
    bool cheia() const;
    std::size_t tamanho() const;
    // The oldest message; waits for one. Empty when the stop was requested.
    std::optional<MensagemRecebida> retirar(std::stop_token parada);
    // Called (on the taking thread) whenever a take leaves room after the queue was full.
    void aoLiberarEspaco(std::function<void()> aviso);
    // Drops every message (the link went away).
    void esvaziar();

private:
    const std::size_t capacidade_;
    mutable std::mutex mutex_;
    std::condition_variable_any condicao_;
    std::deque<MensagemRecebida> mensagens_;
    std::function<void()> aviso_;
    bool estavaCheia_ = false;
};

} // namespace korvo::station
