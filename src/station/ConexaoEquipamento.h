#pragma once

#include "station/EnquadradorMensagens.h"
#include "station/FilaMensagens.h"

#include <QObject>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <cstdint>
#include <memory>

namespace korvo::station {

// One equipment connection of a link (main thread): it frames what its socket receives into
// messages and queues them for the reading cycle with its own number, so that the answer to a
// message goes back to the connection that sent it. It reads only while the queue has room
// (its socket buffers a bounded amount meanwhile), ends a message when the stream pauses or
// the connection ends, and reports a connection that stays silent for too long. It lives as
// long as its socket.
class ConexaoEquipamento : public QObject {
    Q_OBJECT
public:
    struct Config {
        EnquadradorMensagens::Regras regras;
        int pausaMs = 200;     // a pause this long ends a message
        int inatividadeMs = 0; // silent this long: inativa(); 0 = never
    };

    ConexaoEquipamento(QTcpSocket* socket, std::uint64_t id, std::shared_ptr<FilaMensagens> fila,
                       const Config& config);

    std::uint64_t id() const { return id_; }
    QTcpSocket* socket() const { return socket_; }
    // Reads what the socket holds while the queue has room.
    void ler();
    // The socket connected anew (a link that reconnects): nothing of before is kept.
    void reiniciar();

signals:
    void inativa();

private:
    void aoPausar();
    void aoDesconectar();
    void entregar(const QList<EnquadradorMensagens::Mensagem>& mensagens);

    QPointer<QTcpSocket> socket_;
    std::uint64_t id_;
    std::shared_ptr<FilaMensagens> fila_;
    EnquadradorMensagens enquadrador_;
    QTimer pausa_;
    QTimer inatividade_;
    std::chrono::steady_clock::time_point ultimoByte_{};
};

} // namespace korvo::station
