#pragma once

#include <QLibrary>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace korvo::station {

// The PLC tag client library ("WTClient"), loaded at run time and reached through its functions
// resolved by name. The cycle reads tags on its thread while the main thread writes the
// handshake tags, so every call into the library is made under one process-wide lock.
class BibliotecaTags {
public:
    static constexpr int kSemConexao = -1;

    BibliotecaTags();
    ~BibliotecaTags();
    BibliotecaTags(const BibliotecaTags&) = delete;
    BibliotecaTags& operator=(const BibliotecaTags&) = delete;

    // The library's file name on this platform.
    static QString nomeArquivo();
    // Loads the library from the first of the folders that holds it and resolves its functions.
    // False with erro() set: the file is missing ("Ocorreu uma falha na carga …"), cannot be
    // loaded (the system's text) or lacks a function.
    bool carregar(const QStringList& pastas);
    const QString& erro() const { return erro_; }

    // Connects to the tag server; kSemConexao when it does not answer.
    int ConectarServidorOPC(const QString& servidor);
    int AdicionarGrupo(int conexao);
    // The names of the server's items, read once after connecting (nothing uses them).
    QStringList ListarItens(int conexao);
    // The item's handle; a negative value when the tag cannot be registered.
    int AdicionarItemOPC(int conexao, int grupo, const QString& tag);
    // The item's value as text; false when the read failed.
    bool LerItemOPC(int conexao, int grupo, int item, QString& valor);
    bool EscreverItemOPC(int conexao, int grupo, int item, const QString& valor);
    void RemoverItemOPC(int conexao, int grupo, int item);
    void RemoverGrupo(int conexao, int grupo);
    void DesconectarOPC(int conexao);

    // A tag name as the library takes it: one byte per character (its low byte), at most
    // 100 characters.
    static QByteArray nomeTag(const QString& tag);

private:
    template <typename F> F resolver(const char* nome);

    QLibrary biblioteca_;
    QString erro_;
    struct Funcoes;
    Funcoes* f_ = nullptr;
};

} // namespace korvo::station
