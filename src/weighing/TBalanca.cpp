#include "weighing/TBalanca.h"

#include "weighing/NumberText.h"
#include "weighing/Rotinas.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace korvo::weighing {

namespace {

// Substring by 1-based position: a position before the start counts as the first character,
// a negative length as none.
QString copiar(const QString& s, qsizetype posicao, qsizetype tamanho) {
    if (posicao < 1)
        posicao = 1;
    if (tamanho <= 0 || posicao > s.size())
        return {};
    return s.mid(posicao - 1, tamanho);
}

void apagarPrimeiro(QString& s, QChar c) {
    const qsizetype at = s.indexOf(c);
    if (at >= 0)
        s.remove(at, 1);
}

QString semQuebrasDeLinha(const QString& s) {
    QString limpa = s;
    limpa.remove(QLatin1Char('\r'));
    limpa.remove(QLatin1Char('\n'));
    return limpa;
}

} // namespace

TBalanca::TBalanca() = default;

void TBalanca::processarString(const Variant& stringBalanca) {
    FStringProcessada = false;
    FPesoLido = false;
    try {
        QString s = stringBalanca.toText();
        if (FTamanhoBuffer > 0) {
            if (s.size() < FTamanhoBuffer) {
                FPeso = FPesoAnterior;
                FPesoEstavel = FPesoEstavelAnterior;
                return;
            }
            s.truncate(FTamanhoBuffer);
        }
        processar(s);
    } catch (...) {
        FPeso = FPesoAnterior;
        FPesoEstavel = FPesoEstavelAnterior;
        FStringProcessada = false;
        FPesoLido = false;
    }
}

void TBalanca::processar(const QString& s) {
    // The previous weight stands in for a field that is no number only inside the parser (its
    // repeat count); FPesoLido keeps it from reaching a box.
    const std::optional<long double> lido = retornaPeso(s);
    FPeso = lido.value_or(FPesoAnterior);
    if (FPeso == FPesoAnterior) {
        // A scale that shows one weight for years must not overflow the count.
        if (QuantidadeVezesPesoVerificado < std::numeric_limits<std::int32_t>::max())
            ++QuantidadeVezesPesoVerificado;
    } else {
        QuantidadeVezesPesoVerificado = 0;
    }

    if (FUtilizaEstabilizacaoBalanca == 1 &&
        retornaCaracterEstabilizacao(s) == FCaracterPesoEstavel)
        FPesoEstavel = true;
    else if (FUtilizaEstabilizacaoBalanca == 0 &&
             QuantidadeVezesPesoVerificado >= FQuantidadeVerificacoesPeso)
        FPesoEstavel = true;
    else
        FPesoEstavel = false;
    if (FUtilizaEstabilizacaoBalanca == 0 && FQuantidadeVerificacoesPeso == 0)
        FPesoEstavel = false;
    if (FUtilizaProtocoloPrt1)
        FPesoEstavel = true;

    FPesoAnterior = FPeso;
    FPesoEstavelAnterior = FPesoEstavel;
    FStringProcessada = true;
    FPesoLido = lido.has_value();
}

std::optional<long double> TBalanca::retornaPeso(const QString& s) const {
    QString campo = copiar(semQuebrasDeLinha(s), FPosicaoInicioPeso, FTamanhoPeso);
    apagarPrimeiro(campo, QLatin1Char(','));
    apagarPrimeiro(campo, QLatin1Char('.'));
    QString verificacao = campo;
    apagarPrimeiro(verificacao, QLatin1Char('.'));
    verificacao.remove(QLatin1Char(' '));
    if (verificacao != Rotinas::SomenteDigitos(campo))
        return std::nullopt;
    const std::optional<long double> valor =
        NumberText::parse(campo, NumberText::localeDecimalSeparator());
    if (!valor)
        return std::nullopt;
    return *valor / retornaDivisorDecimais();
}

QString TBalanca::retornaCaracterEstabilizacao(const QString& s) const {
    return copiar(semQuebrasDeLinha(s), FPosicaoCaracterEstabilizacao, 1);
}

long double TBalanca::retornaDivisorDecimais() const {
    return std::pow(10.0L, static_cast<long double>(FCasasDecimaisPeso));
}

QString TBalanca::geraStringLeitura(const QString& str) {
    try {
        return cortarQuadro(str);
    } catch (...) {
        FStringSerial.clear();
        return {};
    }
}

QString TBalanca::cortarQuadro(const QString& str) {
    const qsizetype n = FTamanhoBuffer != 0 ? FTamanhoBuffer : kTamanhoQuadroPadrao;
    FStringSerial += str;
    if (FStringSerial.size() < n)
        return {};

    QString quadro;
    qsizetype p = 0; // 1-based position of the start character
    for (qsizetype i = 0; i < FStringSerial.size(); ++i) {
        if (FStringSerial.at(i).unicode() == FCaracterInicioString) {
            p = i + 1;
            break;
        }
    }
    if (p > 0) {
        if (FStringSerial.size() - p >= n) {
            quadro = copiar(FStringSerial, p + 1, n);
            FStringSerial.remove(0, std::max<qsizetype>(0, p + n));
        } else {
            FStringSerial.remove(0, p - 1);
        }
    }
    if (FStringSerial.size() > kLimiteBufferSerial)
        FStringSerial = FStringSerial.right(kLimiteBufferSerial);
    return quadro;
}

} // namespace korvo::weighing
