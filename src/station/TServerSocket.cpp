#include "station/TServerSocket.h"

#include "platform/AnsiCodec.h"

#include <QTcpSocket>

namespace korvo::station {

TServerSocket::TServerSocket(QObject* owner) : QTcpServer(owner) {
    connect(this, &QTcpServer::newConnection, this, &TServerSocket::aceitar);
}

void TServerSocket::aceitar() {
    clientes_.removeIf([](const QPointer<QTcpSocket>& cliente) { return cliente.isNull(); });
    while (QTcpSocket* cliente = nextPendingConnection()) {
        clientes_.append(cliente);
        connect(cliente, &QTcpSocket::readyRead, this,
                [this, cliente] { emit clientRead(AnsiCodec::decode(cliente->readAll())); });
        // A client's socket error raises nothing: a dead link shows as silence.
        connect(cliente, &QTcpSocket::disconnected, cliente, &QObject::deleteLater);
    }
}

int TServerSocket::clientesConectados() const {
    int conectados = 0;
    for (const QPointer<QTcpSocket>& cliente : clientes_)
        if (cliente && cliente->state() == QAbstractSocket::ConnectedState)
            ++conectados;
    return conectados;
}

bool TServerSocket::responder(const QString& texto) {
    for (const QPointer<QTcpSocket>& cliente : clientes_) {
        if (!cliente || cliente->state() != QAbstractSocket::ConnectedState)
            continue;
        cliente->write(AnsiCodec::encode(texto));
        cliente->flush();
        return true;
    }
    return false;
}

} // namespace korvo::station
