#pragma once

#include "labels/SaidaTexto.h"

#include <QTcpSocket>

#include <chrono>

namespace korvo::labels {

// A network label printer ("tcp://host:port", the Zebra raw port 9100): the bytes go unchanged
// over one connection per output.
class SaidaRede : public SaidaTexto {
public:
    SaidaRede(const QString& endereco, Codificacao codificacao, std::chrono::milliseconds limite);

    bool abrir() override;
    bool escrever(const QString& texto) override;
    // Done once the printer has closed its side in turn; false when it reset the connection or
    // did not close within the limit.
    bool fechar() override;

private:
    bool aguardarFechamentoDaImpressora();

    QString endereco_;
    Codificacao codificacao_;
    std::chrono::milliseconds limite_;
    QTcpSocket socket_;
};

} // namespace korvo::labels
