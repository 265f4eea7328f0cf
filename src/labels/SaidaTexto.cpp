#include "labels/SaidaTexto.h"

#include "platform/AnsiCodec.h"

namespace korvo::labels {

QByteArray SaidaTexto::codificar(const QString& texto, Codificacao codificacao) {
    return codificacao == Codificacao::Utf8 ? texto.toUtf8() : korvo::AnsiCodec::encode(texto);
}

} // namespace korvo::labels
