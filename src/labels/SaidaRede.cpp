#include "labels/SaidaRede.h"

#include "labels/LabelsLog.h"

#include <QUrl>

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
    socket_.disconnectFromHost();
    if (socket_.state() == QAbstractSocket::UnconnectedState ||
        socket_.waitForDisconnected(static_cast<int>(limite_.count())))
        return true;
    qCWarning(lcLabels) << "Network printer" << endereco_ << "not closed:" << socket_.errorString();
    socket_.abort();
    return false;
}

} // namespace korvo::labels
