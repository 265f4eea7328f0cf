#pragma once

#include "station/ConexaoEquipamento.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace korvo::weighing {
class TClientSocket;
}

namespace korvo::station {

// The station's connection to equipment that listens (Aplipack), kept up for the life of the
// cycle: when the equipment is absent or the link drops it connects again and again, waiting
// 0.5 s after the first failure and twice as long after each further one, up to 5 s, while the
// cycle goes on waiting for messages. Its bytes are framed into messages like a listening
// link's. Lives on the main thread.
class ClienteEquipamento : public QObject {
    Q_OBJECT
public:
    static constexpr int kPrimeiraPausaMs = 500;
    static constexpr int kMaiorPausaMs = 5000;

    explicit ClienteEquipamento(QObject* owner = nullptr);

    void configurar(std::shared_ptr<FilaMensagens> fila, const ConexaoEquipamento::Config& config);
    weighing::TClientSocket* socket() const { return socket_; }
    // Starts connecting and keeps the link up from now on.
    void manter(const QString& host, quint16 porta);
    // No more attempts; the connection is closed.
    void soltar();
    bool conectado() const;
    // The queue has room again: the connection reads what it holds.
    void retomarLeitura();

signals:
    // The equipment cannot be reached (once per loss) / is reachable again.
    void perdido();
    void restabelecido();

private:
    void tentar();
    void aoMudarEstado();

    weighing::TClientSocket* socket_;
    QPointer<ConexaoEquipamento> conexao_;
    QTimer tentativa_;
    int pausaMs_ = kPrimeiraPausaMs;
    bool mantendo_ = false;
    bool perdeu_ = false;
};

} // namespace korvo::station
