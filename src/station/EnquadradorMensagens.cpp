#include "station/EnquadradorMensagens.h"

#include <algorithm>

namespace korvo::station {

namespace {

// The station string: 25 characters of codes and flags, then the weight's digits and "g".
constexpr qsizetype kInicioPeso = 25;

bool branco(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

} // namespace

EnquadradorMensagens::EnquadradorMensagens(Regras regras) : regras_(regras) {}

QList<EnquadradorMensagens::Mensagem> EnquadradorMensagens::receber(QByteArrayView dados) {
    QList<Mensagem> mensagens;
    for (const char c : dados) {
        if (c == '\r' || c == '\n') {
            if (descartando_)
                descartando_ = false;
            else
                fechar(mensagens);
            continue;
        }
        if (descartando_)
            continue;
        buffer_.append(c);
        if (regras_.fimAposPeso && c == 'g' && fechaPeso()) {
            fechar(mensagens);
        } else if (buffer_.size() > regras_.maxBytes) {
            mensagens.append({buffer_, true});
            buffer_.clear();
            descartando_ = true;
        }
    }
    return mensagens;
}

QList<EnquadradorMensagens::Mensagem> EnquadradorMensagens::encerrar() {
    QList<Mensagem> mensagens;
    descartando_ = false;
    fechar(mensagens);
    return mensagens;
}

void EnquadradorMensagens::fechar(QList<Mensagem>& mensagens) {
    const bool vazia = std::all_of(buffer_.cbegin(), buffer_.cend(), branco);
    if (!vazia)
        mensagens.append({buffer_, false});
    buffer_.clear();
}

// The "g" just added closes a station string when digits, and only digits, stand between the
// string's 25 leading characters and it.
bool EnquadradorMensagens::fechaPeso() const {
    qsizetype inicio = 0;
    while (inicio < buffer_.size() && branco(buffer_.at(inicio)))
        ++inicio;
    const qsizetype peso = inicio + kInicioPeso;
    const qsizetype g = buffer_.size() - 1;
    if (g <= peso)
        return false;
    for (qsizetype i = peso; i < g; ++i)
        if (buffer_.at(i) < '0' || buffer_.at(i) > '9')
            return false;
    return true;
}

} // namespace korvo::station
