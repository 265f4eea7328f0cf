/*
 * Accepts equipment connections and ties each one to a number that incoming messages carry and
 * answers are addressed to. An accepted peer is registered in a map and read at once, and its
 * entry goes when the socket disconnects. A refused peer never enters the map.
 */
#include "station/TServerSocket.h"

#include "platform/AnsiCodec.h"

#include <QTcpSocket>

namespace korvo::station {

namespace {
constexpr std::chrono::minutes kIntervaloAvisoRecusa{1};

// An IPv4 peer of a dual-stack listener reads as itself, not as "::ffff:a.b.c.d".
QString texto(const QHostAddress& endereco) {
    bool ipv4 = false;
    // A failed conversion also returns 0, which is a valid address value, so the flag decides.
    const quint32 v4 = endereco.toIPv4Address(&ipv4);
    return ipv4 ? QHostAddress(v4).toString() : endereco.toString();
}
} // namespace

TServerSocket::TServerSocket(QObject* owner)
    : QTcpServer(owner), fila_(std::make_shared<FilaMensagens>()) {
    connect(this, &QTcpServer::newConnection, this, &TServerSocket::aceitar);
}

// Only connections accepted afterwards are built with these values, and the address list is not
// applied again to clients already connected.
void TServerSocket::configurar(std::shared_ptr<FilaMensagens> fila,
                               const ConexaoEquipamento::Config& config,
                               const QList<QHostAddress>& permitidos) {
    fila_ = std::move(fila);
    config_ = config;
    permitidos_ = permitidos;
}

void TServerSocket::aceitar() {
    while (QTcpSocket* cliente = nextPendingConnection()) {
        if (!permitido(cliente->peerAddress())) {
            recusar(cliente);
            continue;
        }
        cliente->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // Numbers are not reused, so a late answer to a client that left fails instead of reaching
        // a newer one.
        const std::uint64_t id = proximo_++;
        auto* conexao = new ConexaoEquipamento(cliente, id, fila_, config_);
        clientes_[id] = conexao;
        connect(conexao, &ConexaoEquipamento::inativa, cliente, [this, cliente] {
            // The address is read before abort, which clears it.
            emit clienteInativo(texto(cliente->peerAddress()));
            cliente->abort();
        });
        // A client's socket error raises nothing: a dead link shows as silence.
        connect(cliente, &QTcpSocket::disconnected, this, [this, cliente, id] {
            clientes_.erase(id);
            cliente->deleteLater();
        });
        // Bytes may have arrived before the connection object existed, so they are read now.
        conexao->ler();
    }
}

bool TServerSocket::permitido(const QHostAddress& endereco) const {
    if (permitidos_.isEmpty())
        return true;
    for (const QHostAddress& p : permitidos_)
        if (p.isEqual(endereco, QHostAddress::TolerantConversion))
            return true;
    return false;
}

void TServerSocket::recusar(QTcpSocket* cliente) {
    const QString endereco = texto(cliente->peerAddress());
    cliente->abort();
    cliente->deleteLater();
    const auto agora = std::chrono::steady_clock::now();
    const auto anterior = recusados_.constFind(endereco);
    // A suppressed refusal does not renew the time: refusals at 0, 40 and 70 seconds are announced
    // at 0 and 70.
    if (anterior != recusados_.constEnd() && agora - *anterior < kIntervaloAvisoRecusa)
        return;
    recusados_.insert(endereco, agora);
    emit conexaoRecusada(endereco);
}

int TServerSocket::clientesConectados() const {
    int conectados = 0;
    for (const auto& [id, conexao] : clientes_)
        if (conexao && conexao->socket()->state() == QAbstractSocket::ConnectedState)
            ++conectados;
    return conectados;
}

// True means the bytes were handed to the socket, not that the client received them.
bool TServerSocket::responder(std::uint64_t cliente, const QString& texto) {
    const auto it = clientes_.find(cliente);
    if (it == clientes_.end() || !it->second)
        return false;
    QTcpSocket* socket = it->second->socket();
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return false;
    socket->write(AnsiCodec::encode(texto));
    socket->flush();
    return true;
}

void TServerSocket::retomarLeitura() {
    for (const auto& [id, conexao] : clientes_)
        if (conexao)
            conexao->ler();
}

} // namespace korvo::station
