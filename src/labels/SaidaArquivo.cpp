#include "labels/SaidaArquivo.h"

#include "labels/LabelsLog.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace korvo::labels {

SaidaArquivo::SaidaArquivo(const QString& caminho, Codificacao codificacao)
    : caminho_(caminho), codificacao_(codificacao) {}

bool SaidaArquivo::abrir() {
    // A file is cut to the label on close rather than emptied here (QFile empties a file opened
    // write-only): ext4 flushes a file emptied and rewritten as soon as it is closed, a cost
    // every label would pay. Unbuffered: a device receives every byte before close reports
    // success.
    escritos_ = 0;
    const int fd =
        ::open(QFile::encodeName(caminho_).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd >= 0 && arquivo_.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered,
                                 QFileDevice::AutoCloseHandle))
        return true;
    const QString erro =
        fd < 0 ? QString::fromLocal8Bit(std::strerror(errno)) : arquivo_.errorString();
    if (fd >= 0)
        ::close(fd);
    qCWarning(lcLabels) << "Printer port" << caminho_ << "not opened:" << erro;
    return false;
}

bool SaidaArquivo::escrever(const QString& texto) {
    const QByteArray bytes = codificar(texto, codificacao_);
    if (arquivo_.write(bytes) == bytes.size()) {
        escritos_ += bytes.size();
        return true;
    }
    qCWarning(lcLabels) << "Printer port" << caminho_ << "not written:" << arquivo_.errorString();
    return false;
}

bool SaidaArquivo::fechar() {
    if (!arquivo_.isSequential() && arquivo_.size() != escritos_ && !arquivo_.resize(escritos_)) {
        qCWarning(lcLabels) << "Printer port" << caminho_
                            << "not cut to the label:" << arquivo_.errorString();
        arquivo_.close();
        return false;
    }
    arquivo_.close();
    if (arquivo_.error() == QFileDevice::NoError)
        return true;
    qCWarning(lcLabels) << "Printer port" << caminho_ << "not closed:" << arquivo_.errorString();
    return false;
}

} // namespace korvo::labels
