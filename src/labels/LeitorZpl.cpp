#include "labels/LeitorZpl.h"

#include <cctype>

namespace korvo::labels {

namespace {

bool prefixo(char c) {
    return c == '^' || c == '~';
}

// The printer ignores line breaks anywhere in a format, field data included.
QByteArray semQuebras(QByteArray bytes) {
    bytes.removeIf([](char c) { return c == '\r' || c == '\n'; });
    return bytes;
}

} // namespace

LeitorZpl::Leitura LeitorZpl::primeiraEtiqueta(const QByteArray& zpl) {
    Leitura leitura;
    bool inicio = false;
    bool fim = false;
    qsizetype i = 0;
    while (i < zpl.size() && !fim) {
        while (i < zpl.size() && !prefixo(zpl.at(i)))
            ++i;
        if (i + 2 >= zpl.size())
            break;
        ComandoZpl comando;
        comando.prefixo = zpl.at(i);
        comando.nome = zpl.mid(i + 1, 2).toUpper();
        qsizetype fimArgumentos = i + 3;
        while (fimArgumentos < zpl.size() && !prefixo(zpl.at(fimArgumentos)))
            ++fimArgumentos;
        comando.argumentos = semQuebras(zpl.mid(i + 3, fimArgumentos - i - 3));
        i = fimArgumentos;
        if (comando.nome.contains('\r') || comando.nome.contains('\n'))
            continue;
        if (comando.prefixo == '^' && comando.nome == "XA")
            inicio = true;
        fim = comando.prefixo == '^' && comando.nome == "XZ";
        leitura.comandos.append(comando);
    }
    if (!inicio)
        leitura.avisos.append(QStringLiteral("Arquivo sem ^XA: lido desde o início."));
    if (!fim)
        leitura.avisos.append(QStringLiteral("Etiqueta sem ^XZ: lida até o fim do arquivo."));
    else if (zpl.indexOf("^XA", i) >= 0 || zpl.indexOf("^xa", i) >= 0)
        leitura.avisos.append(
            QStringLiteral("O arquivo tem mais de uma etiqueta: só a primeira é desenhada."));
    return leitura;
}

} // namespace korvo::labels
