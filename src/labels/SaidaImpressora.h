#pragma once

#include "labels/SaidaTexto.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace korvo::labels {

// Printer output: label texts and finished print files to a port, the printer object or the
// spooler.
class SaidaImpressora {
public:
    // Shows a message to the operator and returns when it was closed.
    using Mensageiro = std::function<void(const QString& texto, int tamanhoFonte, bool somErro)>;

    static constexpr std::chrono::milliseconds kLimiteRede{5000};

    // A label text, followed by one line end, UTF-8 encoded. "GENERIC" (any case) goes raw to the
    // spooler, "TSPRN" (exact case) to the printer object, anything else is a port. A blank text is
    // not sent. Throws FalhaEntrega with the operator's message; false (and no message) when the
    // spooler silently refused a "GENERIC" label.
    static bool EnviarTextoImpressora(const QString& texto, const QString& porta);

    // Raw bytes through the spooler to the first printer whose name contains parteNome (which
    // then stays the process's current printer), else to the current printer. Silent about the
    // spooler's refusals, which only make it return false; throws std::runtime_error only when
    // there is no current printer at all (none matches and there is no default), which the port
    // writers report.
    static bool EnviarTextoSpoolRaw(const QString& parteNome, const QString& texto);

    // A print file joined into one line, to a port (ANSI) or, for "TSPRN" and "PRN", to the
    // printer object. Reports through mensageiro; true when something failed (a "GENERIC" label
    // the spooler silently refused fails without a message).
    static bool EnviarArquivoPorta(const QString& arquivo, const QString& porta,
                                   const Mensageiro& mensageiro);

    // A print file as a spooler job on impressora (empty: the current printer), byte for byte.
    // Reports through mensageiro; 0 when the job was queued, else the spooler's error code.
    static int EnviarArquivoSpool(const QString& arquivo, const QString& impressora,
                                  const Mensageiro& mensageiro);

    // The output behind a port name: the printer object, a network printer or a file or device.
    static std::unique_ptr<SaidaTexto>
    criarSaida(const QString& porta, bool impressoraDoSistema, SaidaTexto::Codificacao codificacao,
               std::chrono::milliseconds limiteRede = kLimiteRede);
};

} // namespace korvo::labels
