#include "labels/ArgumentosZpl.h"

#include <algorithm>
#include <cctype>

namespace korvo::labels {

namespace {

// Digits with an optional sign; a longer run of digits saturates instead of overflowing.
bool lerInteiro(const QByteArray& texto, long long& valor) {
    qsizetype i = 0;
    bool negativo = false;
    if (i < texto.size() && (texto.at(i) == '-' || texto.at(i) == '+'))
        negativo = texto.at(i++) == '-';
    if (i == texto.size())
        return false;
    long long v = 0;
    for (; i < texto.size(); ++i) {
        const char c = texto.at(i);
        if (c < '0' || c > '9')
            return false;
        v = std::min<long long>(v * 10 + (c - '0'), 1'000'000'000LL);
    }
    valor = negativo ? -v : v;
    return true;
}

} // namespace

ArgumentosZpl::ArgumentosZpl(const QByteArray& argumentos) {
    for (const QByteArray& parte : argumentos.split(','))
        partes_.append(parte.trimmed());
}

bool ArgumentosZpl::tem(int indice) const {
    return indice >= 0 && indice < partes_.size() && !partes_.at(indice).isEmpty();
}

int ArgumentosZpl::inteiro(int indice, int padrao, int minimo, int maximo) const {
    long long valor = 0;
    if (!tem(indice) || !lerInteiro(partes_.at(indice), valor))
        return padrao;
    return static_cast<int>(std::clamp<long long>(valor, minimo, maximo));
}

double ArgumentosZpl::real(int indice, double padrao, double minimo, double maximo) const {
    bool ok = false;
    const double valor = tem(indice) ? partes_.at(indice).toDouble(&ok) : 0.0;
    if (!ok || valor != valor)
        return padrao;
    return std::clamp(valor, minimo, maximo);
}

char ArgumentosZpl::letra(int indice, char padrao) const {
    if (!tem(indice))
        return padrao;
    return static_cast<char>(std::toupper(static_cast<unsigned char>(partes_.at(indice).at(0))));
}

bool ArgumentosZpl::sim(int indice, bool padrao) const {
    const char c = letra(indice, padrao ? 'Y' : 'N');
    return c == 'Y' ? true : c == 'N' ? false : padrao;
}

} // namespace korvo::labels
