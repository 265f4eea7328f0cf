#include "labels/ImpressoraCorrente.h"

#include "labels/SpoolCups.h"

namespace korvo::labels {

ImpressoraCorrente& ImpressoraCorrente::instancia() {
    static ImpressoraCorrente impressora;
    return impressora;
}

QString ImpressoraCorrente::nome() {
    ImpressoraCorrente& self = instancia();
    {
        std::lock_guard lock(self.mutex_);
        if (!self.nome_.isEmpty())
            return self.nome_;
    }
    return SpoolCups::impressoraPadrao();
}

void ImpressoraCorrente::selecionar(const QString& nome) {
    ImpressoraCorrente& self = instancia();
    std::lock_guard lock(self.mutex_);
    self.nome_ = nome;
}

QString ImpressoraCorrente::arquivoSaida() {
    ImpressoraCorrente& self = instancia();
    std::lock_guard lock(self.mutex_);
    return self.arquivoSaida_;
}

void ImpressoraCorrente::definirArquivoSaida(const QString& caminho) {
    ImpressoraCorrente& self = instancia();
    std::lock_guard lock(self.mutex_);
    self.arquivoSaida_ = caminho;
}

} // namespace korvo::labels
