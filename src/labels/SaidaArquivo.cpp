#include "labels/SaidaArquivo.h"

#include "labels/LabelsLog.h"

namespace korvo::labels {

SaidaArquivo::SaidaArquivo(const QString& caminho, Codificacao codificacao)
    : arquivo_(caminho), codificacao_(codificacao) {}

bool SaidaArquivo::abrir() {
    // Unbuffered: a device receives every byte before close reports success.
    if (arquivo_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return true;
    qCWarning(lcLabels) << "Printer port" << arquivo_.fileName()
                        << "not opened:" << arquivo_.errorString();
    return false;
}

bool SaidaArquivo::escrever(const QString& texto) {
    const QByteArray bytes = codificar(texto, codificacao_);
    if (arquivo_.write(bytes) == bytes.size())
        return true;
    qCWarning(lcLabels) << "Printer port" << arquivo_.fileName()
                        << "not written:" << arquivo_.errorString();
    return false;
}

bool SaidaArquivo::fechar() {
    arquivo_.close();
    if (arquivo_.error() == QFileDevice::NoError)
        return true;
    qCWarning(lcLabels) << "Printer port" << arquivo_.fileName()
                        << "not closed:" << arquivo_.errorString();
    return false;
}

} // namespace korvo::labels
