#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace korvo::labels {

// The print spooler (CUPS). Each thread talks to the scheduler over a connection of its own;
// CUPS_SERVER chooses the scheduler.
class SpoolCups {
public:
    // Installed printers, in the order the spooler lists them.
    static QStringList impressoras();
    // The system's default printer; empty when there is none.
    static QString impressoraPadrao();
    static bool existe(const QString& impressora);

    // A raw job: create it, send its one document, finish the document (which queues the job).
    // criarTrabalho gives the job id, 0 on failure.
    static int criarTrabalho(const QString& impressora, const QString& titulo);
    static bool enviarDocumento(const QString& impressora, int trabalho, const QString& documento,
                                const QByteArray& dados);
    static bool concluirDocumento(const QString& impressora);
    static void cancelarTrabalho(const QString& impressora, int trabalho);

    // The spooler's last error code (an IPP status) and its text, for this thread.
    static int ultimoErro();
    static QString ultimaMensagemErro();
};

} // namespace korvo::labels
