#pragma once

#include <QLibrary>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace korvo::station {

// The PLC tag client library ("WTClient"), loaded at run time and reached through its functions
// resolved by name. The calls that talk to the server are made under one process-wide lock, so
// two of them never run at once. The calls added to the family later (one Read request for
// several items, subscriptions, the connection's state, cancel, the time-out) are optional: a
// library without them is used through the older calls, read by read and polled.
class BibliotecaTags {
public:
    static constexpr int kSemConexao = -1;

    // What a call met.
    enum class Resultado {
        Ok,
        Valor,   // the server gave a bad value, or one that is no tag value
        Conexao, // the connection is lost (closed, timed out, cancelled)
        Falha,   // anything else (unknown handle, refused)
    };

    BibliotecaTags();
    ~BibliotecaTags();
    BibliotecaTags(const BibliotecaTags&) = delete;
    BibliotecaTags& operator=(const BibliotecaTags&) = delete;

    // The library's file name on this platform.
    static QString nomeArquivo();
    // Loads the library from the first of the folders that holds it and resolves its functions.
    // False with erro() set: the file is missing ("Ocorreu uma falha na carga …"), cannot be
    // loaded (the system's text) or lacks one of the older calls.
    bool carregar(const QStringList& pastas);
    const QString& erro() const { return erro_; }

    // Connects to the tag server; kSemConexao when it does not answer.
    int ConectarServidorOPC(const QString& servidor);
    int AdicionarGrupo(int conexao);
    // The names of the server's items, read once after connecting (nothing uses them).
    QStringList ListarItens(int conexao);
    // The item's handle; a negative value when the tag cannot be registered.
    int AdicionarItemOPC(int conexao, int grupo, const QString& tag);
    // The item's value as text.
    Resultado LerItemOPC(int conexao, int grupo, int item, QString& valor);
    // Several items in one Read request (their values belong together); without that call in
    // the library, one read after the other. valores and bons get one entry per item.
    Resultado LerItensOPC(int conexao, int grupo, const QList<int>& itens, QStringList& valores,
                          QList<bool>& bons);
    bool leEmUmPedido() const;
    Resultado EscreverItemOPC(int conexao, int grupo, int item, const QString& valor);
    void RemoverItemOPC(int conexao, int grupo, int item);
    void RemoverGrupo(int conexao, int grupo);
    void DesconectarOPC(int conexao);

    // Whether the library counts the connection as lost; false when it cannot tell.
    bool conexaoPerdida(int conexao) const;
    // Wakes every call blocked on the connection and marks it lost; never blocks, any thread.
    void CancelarOPC(int conexao);

    // A watch on the item's value; a negative handle when the library or the server has none.
    int AdicionarAssinaturaOPC(int conexao, int grupo, int item, int intervaloMs);
    // Waits up to limiteMs for a change of the watched value (no lock: other calls go on): Ok
    // for a change (to a bad value too), Falha when nothing changed in time, Conexao when the
    // connection is lost, Valor when the watch is gone.
    // valor gets the new value (empty when bad).
    Resultado AguardarAssinaturaOPC(int conexao, int assinatura, int limiteMs, QString& valor);
    void RemoverAssinaturaOPC(int conexao, int assinatura);

    // Sets the time-out of the library's later requests; the previous one, or 0 when the
    // library cannot be told.
    int DefinirTempoLimite(int milissegundos);

    // A tag name as the library takes it: one byte per character (its low byte), at most
    // 100 characters.
    static QByteArray nomeTag(const QString& tag);

private:
    template <typename F> F resolver(const char* nome);
    Resultado resultado(int32_t status, int conexao) const;

    QLibrary biblioteca_;
    QString erro_;
    struct Funcoes;
    Funcoes* f_ = nullptr;
};

} // namespace korvo::station
