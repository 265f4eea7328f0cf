#pragma once

#include <QList>
#include <QString>

namespace korvo::production {

// The codes with which the station refuses a box, in the order of the error table.
enum class CodigoErro {
    ERROR_0001,
    ERROR_0002,
    ERROR_0003,
    ERROR_0004,
    ERROR_0005,
    ERROR_0006,
    ERROR_0007,
    ERROR_0008,
    ERROR_0009,
    ERROR_0010,
    ERROR_0011,
    ERROR_0012,
    ERROR_0013,
    ERROR_0014,
    ERROR_0015,
    ERROR_0016,
    ERROR_0017,
    ERROR_0018,
    ERROR_0019,
    ERROR_0020,
    ERROR_0021,
    ERROR_0022,
    ERROR_0023,
    ERROR_0024,
    ERROR_0025,
    ERROR_0026,
    ERROR_0027,
    ERROR_9992,
    ERROR_9993,
    ERROR_9994,
    ERROR_9995,
    ERROR_9996,
    ERROR_9997,
    ERROR_9998,
    ERROR_9999
};

// One code: the text recorded in the station log, and how the error table shows it.
struct ErroProducao {
    CodigoErro codigo;
    QString nome;      // "ERROR_0001"
    QString texto;     // recorded message; the fixed part for the composed ones
    QString descricao; // description in the error table
    QString label1;    // sample columns of the error table
    QString label2;
    bool naTabela; // listed by the error table
};

// The one place of the box errors: everything that refuses a box takes its text from here, and
// the window's error table lists its rows from here.
class TabelaErros {
public:
    // Every code, in the table's order.
    static const QList<ErroProducao>& erros();
    static const ErroProducao& erro(CodigoErro codigo);
    static QString texto(CodigoErro codigo) { return erro(codigo).texto; }

    // The rows of the window's error table (ERROR_0001 to ERROR_0022, then ERROR_9992 to
    // ERROR_9999).
    static QList<ErroProducao> linhasTabela();

    // The composed texts: the reader's text after the layout error, and the order that must
    // be finished first with the weight it still lacks ("#,##0.00" in the process locale).
    static QString textoErro0019(const QString& leitura);
    static QString textoErro0022(const QString& ordemProducao, double restante);
};

} // namespace korvo::production
