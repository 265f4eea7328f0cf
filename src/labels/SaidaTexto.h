#pragma once

#include <QByteArray>
#include <QString>

namespace korvo::labels {

// A text output to a printer, opened, written and closed once; each step tells whether it worked
// so that the caller can name the step that failed.
class SaidaTexto {
public:
    enum class Codificacao { Utf8, Ansi };

    virtual ~SaidaTexto() = default;
    virtual bool abrir() = 0;
    // The text as given, line ends included.
    virtual bool escrever(const QString& texto) = 0;
    virtual bool fechar() = 0;

    static QByteArray codificar(const QString& texto, Codificacao codificacao);
};

} // namespace korvo::labels
