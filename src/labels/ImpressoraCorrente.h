#pragma once

#include <QString>

#include <mutex>

namespace korvo::labels {

// The process's current printer, shared by every user of printing in the process: the system's
// default until a selection changes it. Text-line printing goes to it, or to a PDF file when an
// output file is set (print to file).
class ImpressoraCorrente {
public:
    static QString nome();
    // An empty name goes back to the system's default.
    static void selecionar(const QString& nome);
    static QString arquivoSaida();
    static void definirArquivoSaida(const QString& caminho);

private:
    static ImpressoraCorrente& instancia();

    std::mutex mutex_;
    QString nome_;
    QString arquivoSaida_;
};

} // namespace korvo::labels
