#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace korvo::labels {

// What a Zebra printer says about itself when asked "~HS" (host status): three strings, each
// STX ... ETX CR LF, of comma-separated fields. The flags a plant meets are kept; the rest
// (communication settings, label length, counters) is read past.
class SituacaoZebra {
public:
    bool semPapel = false;          // string 1, field 2
    bool pausada = false;           // string 1, field 3
    bool bufferCheio = false;       // string 1, field 6
    bool memoriaCorrompida = false; // string 1, field 10
    bool temperaturaBaixa = false;  // string 1, field 11
    bool temperaturaAlta = false;   // string 1, field 12
    bool cabecaAberta = false;      // string 2, field 3 (head up)
    bool semRibbon = false;         // string 2, field 4

    static constexpr std::chrono::milliseconds kLimite{2000};
    // The answer when the printer does not answer at all.
    static const QString kSemResposta;

    // The first two strings of an answer; none when the bytes are not a ~HS answer.
    static std::optional<SituacaoZebra> interpretar(const QByteArray& resposta);
    // Asks the network printer at endereco ("tcp://host:port") on a connection of its own; none
    // when it cannot be reached or does not answer within the limit. Blocks the calling thread.
    static std::optional<SituacaoZebra> consultar(const QString& endereco,
                                                  std::chrono::milliseconds limite = kLimite);

    // The operator's words for every flag raised, most pressing first; empty when the printer
    // reports nothing wrong. Recorded texts: Portuguese.
    QStringList avisos() const;
    bool operator==(const SituacaoZebra&) const = default;
};

} // namespace korvo::labels
