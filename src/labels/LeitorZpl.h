#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace korvo::labels {

// One command of a ZPL print file: its prefix ('^' or '~'), its two-letter name in upper case
// (for ^A the second letter is the font) and the bytes up to the next command.
struct ComandoZpl {
    char prefixo = '^';
    QByteArray nome;
    QByteArray argumentos;

    QString rotulo() const { return QString::fromLatin1(QByteArray(1, prefixo) + nome); }
};

// Cuts the raw bytes of a print file into commands: those up to the end of its first label
// (^XZ), with what is unusual about the file's framing.
class LeitorZpl {
public:
    struct Leitura {
        QList<ComandoZpl> comandos;
        QStringList avisos;
    };
    static Leitura primeiraEtiqueta(const QByteArray& zpl);
};

} // namespace korvo::labels
