#pragma once

#include "station/BibliotecaTags.h"

#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <chrono>

namespace korvo::station {

// An Asuan line's tags on its PLC, through the tag library: the ERP-ready tag (DSR, slot 98),
// the data-ready tag (DTR, slot 99) and the data tags (slots 0 on) registered in one group of
// one connection and, where the library and the server allow it, a subscription on DTR that
// wakes a wait when it changes. Used by one thread at a time (the main thread while the cycle
// is prepared, the cycle's thread afterwards); utilizavel() and cancelar() from any thread.
class ConexaoPlc {
public:
    static constexpr int kSlotDsr = 98;
    static constexpr int kSlotDtr = 99;

    struct Tags {
        QString servidor;
        QString dsr;
        QString dtr;
        QString dados; // "[i]" is appended for data tag i
        int ultimoDado = 31;
    };
    // Where connecting stopped.
    enum class Etapa { Pronta, Servidor, Identificador, Dados };

    // One look at the tags: DTR (and DSR where it costs nothing more), and the data when DTR
    // reads "1", all in one Read request where the library can.
    struct Leitura {
        bool perdida = false; // the connection is lost
        bool dtrLido = false; // DTR came with a good value
        QString dtr;
        bool dsrLido = false;
        QString dsr;
        bool dadosLidos = false; // every data tag came with a good value
        QStringList dados;
    };

    ConexaoPlc();
    ~ConexaoPlc();
    ConexaoPlc(const ConexaoPlc&) = delete;
    ConexaoPlc& operator=(const ConexaoPlc&) = delete;

    BibliotecaTags& biblioteca() { return biblioteca_; }

    // Connects, adds the group, lists the server's items when asked, registers the tags and
    // watches DTR. limiteConexao, when given, bounds each step of connecting: a rebuild must
    // not keep a stopping station waiting on a PLC that does not answer.
    Etapa conectar(const Tags& tags, bool listarItens, std::chrono::milliseconds limiteConexao);
    // Every item, the group, then the connection; a lost one is let go at once.
    void desconectar();
    bool aberta() const { return conexao_ != BibliotecaTags::kSemConexao; }
    bool utilizavel() const;
    // Wakes at once the call blocked on the connection; the connection is lost after it.
    void cancelar();
    int itensRegistrados() const { return registrados_; }

    Leitura ler();
    BibliotecaTags::Resultado escrever(int slot, const QString& valor);

    bool assinada() const { return assinatura_ > 0; }
    // Waits up to limite for DTR to change; true when it did or the connection was lost, false
    // when nothing changed (and at once without a subscription).
    bool aguardarDtr(std::chrono::milliseconds limite);
    // Whether the subscription has last told that DTR is "1". A server that samples DTR may
    // never see the "0" between the station's reset and the PLC's next "1": it then tells no
    // change for the next box.
    bool dtrAvisadoEmUm() const { return assinada() && dtrAvisado_ == QLatin1String("1"); }

private:
    bool registrar(int slot, const QString& tag);
    void lerDados(Leitura& leitura, int primeiro, const QStringList& valores,
                  const QList<bool>& bons) const;

    BibliotecaTags biblioteca_;
    Tags tags_;
    std::atomic<int> conexao_{BibliotecaTags::kSemConexao};
    std::atomic<bool> perdida_{false};
    int grupo_ = -1;
    int assinatura_ = -1;
    QString dtrAvisado_;
    std::array<int, 100> itens_{};
    int registrados_ = 0;
};

} // namespace korvo::station
