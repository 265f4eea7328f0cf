#pragma once

#include <QString>

class QTcpServer;

namespace korvo::sim {

// Opens the simulator's own listening port (Aplipack equipment, network printer).
class ListeningPort {
public:
    // Listens on address:port; port 0 takes a free port and prints "LISTENING <port>". Then
    // writes the ready file (holding the port). Throws korvo::Error when the port is taken.
    static void open(QTcpServer& server, const QString& address, int port,
                     const QString& readyFile);
};

} // namespace korvo::sim
