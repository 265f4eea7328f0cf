#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace korvo::station {

// Cuts one connection's byte stream into the equipment's messages. A message ends at CR or LF,
// where the rules say so right after the "g" that closes a station string's weight, and when
// the stream pauses or the connection ends (encerrar). Blank messages are dropped. A message
// that grows past the byte limit without ending is handed over as exceeded, and what follows
// it is dropped up to the next end, so memory stays bounded whatever the peer sends.
class EnquadradorMensagens {
public:
    struct Regras {
        int maxBytes = 256;
        // Torfresma: a station string ends at the "g" after its weight's digits.
        bool fimAposPeso = false;
    };
    struct Mensagem {
        QByteArray bytes;
        bool excedida = false; // grew past the limit: the first bytes only
    };

    explicit EnquadradorMensagens(Regras regras);

    // The messages that the bytes complete, in order.
    QList<Mensagem> receber(QByteArrayView dados);
    // The stream paused or ended: what is buffered is a message.
    QList<Mensagem> encerrar();
    // Bytes are buffered or being dropped: a pause would end something.
    bool pendente() const { return !buffer_.isEmpty() || descartando_; }

private:
    void fechar(QList<Mensagem>& mensagens);
    bool fechaPeso() const;

    Regras regras_;
    QByteArray buffer_;
    bool descartando_ = false;
};

} // namespace korvo::station
