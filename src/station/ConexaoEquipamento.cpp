#include "station/ConexaoEquipamento.h"

#include "platform/AnsiCodec.h"

#include <QTcpSocket>

namespace korvo::station {

namespace {
// Bytes read from the socket at a time, and what it may hold while the queue is full.
constexpr qint64 kBloco = 4096;
constexpr qint64 kBufferSocket = 64 * 1024;
} // namespace

ConexaoEquipamento::ConexaoEquipamento(QTcpSocket* socket, std::uint64_t id,
                                       std::shared_ptr<FilaMensagens> fila, const Config& config)
    : QObject(socket), socket_(socket), id_(id), fila_(std::move(fila)),
      enquadrador_(config.regras) {
    socket->setReadBufferSize(kBufferSocket);
    pausa_.setSingleShot(true);
    pausa_.setInterval(config.pausaMs);
    connect(&pausa_, &QTimer::timeout, this, &ConexaoEquipamento::aoPausar);
    inatividade_.setSingleShot(true);
    if (config.inatividadeMs > 0) {
        inatividade_.setInterval(config.inatividadeMs);
        connect(&inatividade_, &QTimer::timeout, this, &ConexaoEquipamento::inativa);
        inatividade_.start();
    }
    connect(socket, &QTcpSocket::readyRead, this, &ConexaoEquipamento::ler);
    connect(socket, &QTcpSocket::disconnected, this, &ConexaoEquipamento::aoDesconectar);
}

void ConexaoEquipamento::ler() {
    if (!socket_)
        return;
    bool recebeu = false;
    while (!fila_->cheia() && socket_->bytesAvailable() > 0) {
        const QByteArray dados = socket_->read(kBloco);
        if (dados.isEmpty())
            break;
        recebeu = true;
        ultimoByte_ = std::chrono::steady_clock::now();
        entregar(enquadrador_.receber(dados));
    }
    if (!recebeu)
        return;
    if (enquadrador_.pendente())
        pausa_.start();
    else
        pausa_.stop();
    if (inatividade_.interval() > 0)
        inatividade_.start();
}

void ConexaoEquipamento::reiniciar() {
    pausa_.stop();
    enquadrador_.encerrar();
    if (inatividade_.interval() > 0)
        inatividade_.start();
}

void ConexaoEquipamento::aoPausar() {
    // Bytes held back by a full queue are not a pause of the sender.
    if (socket_ && socket_->bytesAvailable() > 0)
        return;
    entregar(enquadrador_.encerrar());
}

// What came before the end is read to the last byte; a message cut by the end is still one.
void ConexaoEquipamento::aoDesconectar() {
    pausa_.stop();
    inatividade_.stop();
    if (socket_ && socket_->bytesAvailable() > 0) {
        ultimoByte_ = std::chrono::steady_clock::now();
        entregar(enquadrador_.receber(socket_->readAll()));
    }
    entregar(enquadrador_.encerrar());
}

void ConexaoEquipamento::entregar(const QList<EnquadradorMensagens::Mensagem>& mensagens) {
    for (const EnquadradorMensagens::Mensagem& m : mensagens)
        fila_->colocar({AnsiCodec::decode(m.bytes), id_, m.excedida, ultimoByte_});
}

} // namespace korvo::station
