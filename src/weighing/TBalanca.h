#pragma once

#include "platform/Variant.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace korvo::weighing {

// Turns what a scale sends into a weight and a stability flag. The string layout is written
// into the public fields before the first string; results are read from them. Weights are in
// the scale's own unit. Used by one thread at a time; no operation raises.
class TBalanca {
public:
    static constexpr int kTamanhoQuadroPadrao = 25;
    static constexpr int kLimiteBufferSerial = 200;

    TBalanca();

    std::int16_t FPosicaoCaracterEstabilizacao = 0; // 1-based
    QString FCaracterPesoEstavel;
    std::int16_t FPosicaoInicioPeso = 0; // 1-based
    std::int16_t FTamanhoPeso = 0;
    std::int16_t FCasasDecimaisPeso = 0;
    // 1: the stability character decides; 0: repeated equal weights decide.
    std::int16_t FUtilizaEstabilizacaoBalanca = 0;
    std::int16_t FQuantidadeVerificacoesPeso = 0;
    long double FPesoAnterior = 0;
    long double FPesoAnteriorChecagem = 0;
    long double FPeso = 0;
    bool FPesoEstavel = false;
    bool FStringProcessada = false;
    // Whether the last string held a weight of its own. A string whose weight field is no clean
    // number, or that was refused, leaves FPeso at the previous weight for the stability
    // count only; a box's weight is taken only when this is set.
    bool FPesoLido = false;
    bool FPesoEstavelAnterior = false;
    bool FUtilizaProtocoloPrt1 = false;
    std::int16_t FProtocoloCapturaPeso = 0;
    QString FStringSerial; // the TCP stream not yet cut into frames
    std::int32_t FCaracterInicioString = 0;
    double FUltimaLeituraBalanca = 0; // date-time of the last TCP read
    // Exact string length, 0 = any; also the frame length over TCP (0 = 25).
    std::int16_t FTamanhoBuffer = 0;
    std::int16_t FFormaEnvioPeso = 0;
    std::int16_t FPosicaoInicioIndicadorPesagem = 0;
    std::int16_t FTamanhoIndicadorPesagem = 0;
    std::int32_t QuantidadeVezesPesoVerificado = 0;
    std::int32_t QuantidadeChecagemPeso = 0;
    QString vSeqPesagemAnterior;

    // Processes one scale string: FPeso, FPesoEstavel and FStringProcessada tell the outcome.
    void processarString(const Variant& stringBalanca);
    // Appends a chunk of the TCP stream; returns the next complete frame, or empty.
    QString geraStringLeitura(const QString& str);

private:
    void processar(const QString& s);
    std::optional<long double> retornaPeso(const QString& s) const;
    QString retornaCaracterEstabilizacao(const QString& s) const;
    long double retornaDivisorDecimais() const;
    QString cortarQuadro(const QString& str);
};

} // namespace korvo::weighing
