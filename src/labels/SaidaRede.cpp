#include "labels/SaidaRede.h"

#include "labels/LabelsLog.h"

#include <QDeadlineTimer>
#include <QUrl>

#include <cerrno>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>

namespace korvo::labels {

SaidaRede::SaidaRede(const QString& endereco, Codificacao codificacao,
                     std::chrono::milliseconds limite)
    : endereco_(endereco), codificacao_(codificacao), limite_(limite) {}

bool SaidaRede::abrir() {
    const QUrl url(endereco_);
    if (!url.isValid() || url.host().isEmpty() || url.port() <= 0) {
        qCWarning(lcLabels) << "Network printer address not understood:" << endereco_;
        return false;
    }
    socket_.connectToHost(url.host(), static_cast<quint16>(url.port()));
    if (socket_.waitForConnected(static_cast<int>(limite_.count())))
        return true;
    qCWarning(lcLabels) << "Network printer" << endereco_
                        << "not reached:" << socket_.errorString();
    socket_.abort();
    return false;
}

bool SaidaRede::escrever(const QString& texto) {
    const QByteArray bytes = codificar(texto, codificacao_);
    if (socket_.write(bytes) != bytes.size())
        return false;
    while (socket_.bytesToWrite() > 0) {
        if (!socket_.waitForBytesWritten(static_cast<int>(limite_.count()))) {
            qCWarning(lcLabels) << "Network printer" << endereco_
                                << "did not take the label:" << socket_.errorString();
            return false;
        }
    }
    return true;
}

bool SaidaRede::fechar() {
    if (socket_.state() == QAbstractSocket::UnconnectedState)
        return true;
    if (socket_.bytesToWrite() == 0) {
        const bool aceito = aguardarFechamentoDaImpressora();
        socket_.abort();
        return aceito;
    }
    socket_.disconnectFromHost();
    if (socket_.state() == QAbstractSocket::UnconnectedState ||
        socket_.waitForDisconnected(static_cast<int>(limite_.count())))
        return true;
    qCWarning(lcLabels) << "Network printer" << endereco_ << "not closed:" << socket_.errorString();
    socket_.abort();
    return false;
}

// Bytes handed to the socket are not yet a printed label: a printer that closes its side after
// ours has read them all, one that resets the connection dropped what it had not read, and one
// that does neither within the limit has not confirmed the label.
bool SaidaRede::aguardarFechamentoDaImpressora() {
    const int descritor = static_cast<int>(socket_.socketDescriptor());
    if (::shutdown(descritor, SHUT_WR) != 0) {
        qCWarning(lcLabels) << "Network printer" << endereco_
                            << "not closed:" << std::strerror(errno);
        return false;
    }
    const QDeadlineTimer prazo(limite_);
    char resposta[512]; // whatever the printer says back is not used
    for (;;) {
        pollfd espera{descritor, POLLIN, 0};
        const int pronto = ::poll(&espera, 1, static_cast<int>(prazo.remainingTime()));
        if (pronto < 0 && errno == EINTR)
            continue;
        if (pronto == 0) {
            qCWarning(lcLabels) << "Network printer" << endereco_
                                << "did not close the connection in time";
            return false;
        }
        const ssize_t lidos = pronto > 0 ? ::recv(descritor, resposta, sizeof resposta, 0) : -1;
        if (lidos == 0)
            return true;
        if (lidos < 0 && errno != EINTR && errno != EAGAIN) {
            qCWarning(lcLabels) << "Network printer" << endereco_
                                << "dropped the connection:" << std::strerror(errno);
            return false;
        }
    }
}

} // namespace korvo::labels
