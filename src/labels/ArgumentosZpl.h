#pragma once

#include <QByteArray>
#include <QList>

namespace korvo::labels {

// The comma-separated parameters of one ZPL command. A parameter that is missing, empty or not
// a number gives the command's default, as the printer does; numbers outside a parameter's range
// are brought into it, so that no later size or loop depends on a hostile value.
class ArgumentosZpl {
public:
    explicit ArgumentosZpl(const QByteArray& argumentos);

    bool tem(int indice) const;
    int inteiro(int indice, int padrao, int minimo, int maximo) const;
    double real(int indice, double padrao, double minimo, double maximo) const;
    // The parameter's first character in upper case, or the default.
    char letra(int indice, char padrao) const;
    // Y/N parameters.
    bool sim(int indice, bool padrao) const;

private:
    QList<QByteArray> partes_;
};

} // namespace korvo::labels
