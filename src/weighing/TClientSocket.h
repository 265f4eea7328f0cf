#pragma once

#include <QTcpSocket>

namespace korvo::weighing {

// The station's TCP client: Qt's client socket with the address it is told to connect to, so
// that it can be named in a warning also when the connection never came up.
class TClientSocket : public QTcpSocket {
    Q_OBJECT
public:
    explicit TClientSocket(QObject* owner = nullptr);

    const QString& host() const { return host_; }
    void setHost(const QString& host) { host_ = host; }
    quint16 port() const { return port_; }
    void setPort(quint16 port) { port_ = port; }

    // Starts connecting to host and port; the connection comes up while events are processed.
    void activate();
    // Drops the connection, if any, at once.
    void deactivate();
    bool active() const { return state() == QAbstractSocket::ConnectedState; }

private:
    QString host_;
    quint16 port_ = 0;
};

} // namespace korvo::weighing
