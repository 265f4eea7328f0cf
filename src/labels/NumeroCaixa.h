#pragma once

#include <QString>

namespace korvo::db {
class Database;
}

namespace korvo::labels {

// The box-number rule, shared by the reading cycle (every stored box) and the label job (second
// and later copies of a label).
class NumeroCaixa {
public:
    // The next value of the box-number sequence written with the company's number format of the
    // line, followed by the line's factory code in three digits when the company prints it.
    // codigoFabrica comes in with the code the caller holds and goes out with the line's own
    // (unchanged when the line cannot be read). Never throws: any failure gives an empty number
    // (a sequence value already drawn is then lost).
    static QString GerarNumeroCaixa(db::Database& database, double idLinhaProducao,
                                    QString& codigoFabrica);

    // The platform's numeric picture: "0" a digit always written, "#" a digit written only when
    // significant, the first "." the decimal separator, a "," in the integer part groups
    // thousands, text in quotes and every other character copied; ";" separates the sections for
    // positive, negative and zero values. Separators are the process locale's.
    static QString FormatarNumero(double valor, const QString& mascara);
};

} // namespace korvo::labels
