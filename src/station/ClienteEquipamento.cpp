/*
 * Keeps one outgoing socket connected by reacting to its state changes. manter() makes the first
 * attempt, each fall back to the unconnected state arms a single-shot timer, and that timer makes
 * the next attempt. perdeu_ joins the repeated failures of one outage into a single perdido(),
 * answered by one restabelecido() on success.
 */
#include "station/ClienteEquipamento.h"

#include "weighing/TClientSocket.h"

#include <algorithm>

namespace korvo::station {

ClienteEquipamento::ClienteEquipamento(QObject* owner)
    : QObject(owner), socket_(new weighing::TClientSocket(this)) {
    tentativa_.setSingleShot(true);
    connect(&tentativa_, &QTimer::timeout, this, &ClienteEquipamento::tentar);
    connect(socket_, &QAbstractSocket::stateChanged, this, &ClienteEquipamento::aoMudarEstado);
}

void ClienteEquipamento::configurar(std::shared_ptr<FilaMensagens> fila,
                                    const ConexaoEquipamento::Config& config) {
    // The old framer listens to the same socket, so it goes before the new one is made; otherwise
    // both would take bytes from one stream.
    delete conexao_;
    conexao_ = new ConexaoEquipamento(socket_, 1, std::move(fila), config);
}

void ClienteEquipamento::manter(const QString& host, quint16 porta) {
    socket_->setHost(host);
    socket_->setPort(porta);
    mantendo_ = true;
    pausaMs_ = kPrimeiraPausaMs;
    tentar();
}

void ClienteEquipamento::soltar() {
    mantendo_ = false;
    tentativa_.stop();
}

bool ClienteEquipamento::conectado() const {
    return socket_->active();
}

void ClienteEquipamento::retomarLeitura() {
    if (conexao_)
        conexao_->ler();
}

void ClienteEquipamento::tentar() {
    if (!mantendo_ || socket_->state() != QAbstractSocket::UnconnectedState)
        return;
    socket_->activate();
}

void ClienteEquipamento::aoMudarEstado() {
    const QAbstractSocket::SocketState estado = socket_->state();
    if (estado == QAbstractSocket::ConnectedState) {
        pausaMs_ = kPrimeiraPausaMs;
        if (conexao_)
            conexao_->reiniciar();
        if (perdeu_) {
            perdeu_ = false;
            emit restabelecido();
        }
        return;
    }
    if (estado != QAbstractSocket::UnconnectedState || !mantendo_)
        return;
    if (!perdeu_) {
        perdeu_ = true;
        emit perdido();
    }
    // The pauses run 500, 1000, 2000, 4000 and then 5000 ms, as the doubled 8000 is capped.
    tentativa_.start(pausaMs_);
    pausaMs_ = std::min(pausaMs_ * 2, kMaiorPausaMs);
}

} // namespace korvo::station
