#pragma once

#include "labels/SaidaTexto.h"

#include <QFile>

namespace korvo::labels {

// A port written like a file: a device (a printer port, a serial line) or a file path.
class SaidaArquivo : public SaidaTexto {
public:
    SaidaArquivo(const QString& caminho, Codificacao codificacao);

    bool abrir() override;
    bool escrever(const QString& texto) override;
    bool fechar() override;

private:
    QString caminho_; // QFile forgets the name of a file it is handed open
    QFile arquivo_;
    Codificacao codificacao_;
    qint64 escritos_ = 0;
};

} // namespace korvo::labels
