#pragma once

#include "station/ConexaoEquipamento.h"

#include <QHash>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>

namespace korvo::station {

// The station's listening socket for equipment that connects to it (Torfresma). Every client
// gets its own connection object, which frames its bytes into messages and queues them with
// the client's number; an answer goes to the client with that number. When addresses are
// given, only they may connect: any other peer is closed at once. A client silent for too long
// is closed. Lives on the main thread.
class TServerSocket : public QTcpServer {
    Q_OBJECT
public:
    explicit TServerSocket(QObject* owner = nullptr);

    // Where messages go and how they are framed; permitidos empty: any peer.
    void configurar(std::shared_ptr<FilaMensagens> fila, const ConexaoEquipamento::Config& config,
                    const QList<QHostAddress>& permitidos);
    // Writes the text as Windows-1252 bytes, no terminator, to the client; false when that
    // client is no longer connected.
    bool responder(std::uint64_t cliente, const QString& texto);
    int clientesConectados() const;
    // The queue has room again: every client reads what it holds.
    void retomarLeitura();

signals:
    // A peer that may not connect was closed (once a minute per address).
    void conexaoRecusada(const QString& endereco);
    // A client that sent nothing for too long was closed.
    void clienteInativo(const QString& endereco);

private:
    void aceitar();
    bool permitido(const QHostAddress& endereco) const;
    void recusar(QTcpSocket* cliente);

    std::shared_ptr<FilaMensagens> fila_;
    ConexaoEquipamento::Config config_;
    QList<QHostAddress> permitidos_;
    std::map<std::uint64_t, QPointer<ConexaoEquipamento>> clientes_;
    std::uint64_t proximo_ = 1;
    QHash<QString, std::chrono::steady_clock::time_point> recusados_;
};

} // namespace korvo::station
