#include "weighing/TClientSocket.h"

namespace korvo::weighing {

TClientSocket::TClientSocket(QObject* owner) : QTcpSocket(owner) {}

void TClientSocket::activate() {
    connectToHost(host_, port_);
}

void TClientSocket::deactivate() {
    abort();
}

} // namespace korvo::weighing
