#pragma once

#include "labels/SaidaTexto.h"

#include <QPainter>
#include <QPrinter>

#include <memory>

namespace korvo::labels {

// Text lines printed on the process's current printer: a page starts on opening and ends on
// closing; a line that does not fit starts a new page.
class SaidaImpressoraTexto : public SaidaTexto {
public:
    SaidaImpressoraTexto();
    ~SaidaImpressoraTexto() override;

    bool abrir() override;
    bool escrever(const QString& texto) override;
    bool fechar() override;

private:
    void escreverLinha(const QString& linha);

    std::unique_ptr<QPrinter> impressora_;
    QPainter pintor_;
    QString pendente_;
    int topo_ = 0;
};

} // namespace korvo::labels
