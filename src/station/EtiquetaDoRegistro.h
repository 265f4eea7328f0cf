#pragma once

#include "labels/TEtiqueta.h"

#include <QString>

namespace korvo::db {
class Database;
}

namespace korvo::production {
class EstacaoProducao;
}

namespace korvo::station {

// The label of one of the day's records, made again: a stored box's label as the reading cycle
// printed it (same box number, same layout and values, marked as a reprint), or a refused
// record's error label where its line prints error labels. Reprint and preview both start here.
class EtiquetaDoRegistro {
public:
    enum class Tipo { Nenhuma, Caixa, Erro };
    struct Resultado {
        Tipo tipo = Tipo::Nenhuma;
        labels::TEtiqueta etiqueta;
        // The box number (Caixa) or the record's id (Erro), as the monitor log names it.
        QString identificacao;
    };

    // Reads the record idProducaoAutomatica with its box and line; Nenhuma when it is gone, when
    // its box has no number, or when it is a refusal on a line that prints no error labels.
    static Resultado ler(db::Database& database, production::EstacaoProducao& estacao,
                         double idProducaoAutomatica);

    // The error label of a refused record (its id as text): the record the cycle hands to the
    // label job, on the station's printer, with the given layout and language (14 when 0).
    static labels::TEtiqueta etiquetaDeErro(const production::EstacaoProducao& estacao, int qtd,
                                            const QString& numeroCaixa, double idioma,
                                            double idLayout);
};

} // namespace korvo::station
