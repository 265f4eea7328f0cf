/*
 * Turns the listen address into a host, binds the caller's server to it and only then announces
 * the port.
 */
#include "ListeningPort.h"

#include "ReadyFile.h"
#include "SimOutput.h"
#include "platform/Error.h"

#include <QHostAddress>
#include <QTcpServer>

namespace korvo::sim {

void ListeningPort::open(QTcpServer& server, const QString& address, int port,
                         const QString& readyFile) {
    QHostAddress host(address);
    // QHostAddress parses address literals and resolves no names, so localhost is mapped by hand.
    if (address.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        host = QHostAddress(QHostAddress::LocalHost);
    if (host.isNull())
        throw Error(QStringLiteral("--listen takes an IP address, not \"%1\"").arg(address));
    if (!server.listen(host, static_cast<quint16>(port)))
        throw Error(QStringLiteral("cannot listen on %1:%2: %3")
                        .arg(address)
                        .arg(port)
                        .arg(server.errorString()));
    if (port == 0)
        SimOutput::line(QStringLiteral("LISTENING %1").arg(server.serverPort()));
    // The server's own number is written, since port may be 0, and only after listen() succeeded.
    ReadyFile::write(readyFile, QString::number(server.serverPort()));
}

} // namespace korvo::sim
