#pragma once

#include <QPointer>
#include <QTcpServer>

class QTcpSocket;

namespace korvo::station {

// The station's listening socket for equipment that connects to it (Torfresma): it keeps its
// clients in the order they connected, hands each chunk a client sends to whoever listens,
// and answers the first client still connected. Lives on the main thread.
class TServerSocket : public QTcpServer {
    Q_OBJECT
public:
    explicit TServerSocket(QObject* owner = nullptr);

    // Writes the text as Windows-1252 bytes, no terminator, to the first connected client;
    // false when no client is connected.
    bool responder(const QString& texto);
    int clientesConectados() const;

signals:
    // Every chunk a client sent, decoded from Windows-1252, untrimmed.
    void clientRead(const QString& texto);

private:
    void aceitar();
    QList<QPointer<QTcpSocket>> clientes_;
};

} // namespace korvo::station
