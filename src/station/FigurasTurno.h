#pragma once

#include <QHash>
#include <QList>
#include <QString>

namespace korvo::station {

class RegistrosProducaoModel;

// The day's and the last hour's figures of the chosen line, from the records the grid has just
// read (and, for the give-away, the order items' minimum weights): boxes per minute, accepted and
// refused boxes, boxes stored without their label, refusals by code, mean net weight and
// give-away per product.
class FigurasTurno {
public:
    static constexpr int kMinutos = 60;

    struct Contagem {
        int aceitas = 0;
        int recusadas = 0;
        int semEtiqueta = 0; // stored boxes whose label did not reach the printer
    };
    struct Recusa {
        QString codigo; // "ERROR_0005"; empty for a refusal recorded without a code
        int dia = 0;
        int ultimaHora = 0;
    };
    struct Produto {
        QString codigo;
        QString descricao;
        int caixas = 0;
        double pesoMedio = 0;    // kg, mean net weight of the accepted boxes
        int caixasComLimite = 0; // boxes whose order item sets a minimum weight
        double sobrepeso = 0;    // kg given away above that minimum, summed
        double percentual = 0;   // the give-away over the minimum weights, in %
    };

    Contagem dia;
    Contagem ultimaHora;
    // Boxes handled in each of the last 60 minutes, oldest first.
    QList<int> aceitasPorMinuto;
    QList<int> recusadasPorMinuto;
    QList<Recusa> recusas;   // most frequent first
    QList<Produto> produtos; // by product code

    // Boxes per minute over the last hour.
    double caixasPorMinuto() const;

    // agora: the moment the last hour ends, in days since 30/12/1899. limites: the minimum
    // weight of the order item of each accepted record, by id_producao_automatica.
    static FigurasTurno calcular(const RegistrosProducaoModel& registros,
                                 const QHash<qint64, double>& limites, double agora);
};

} // namespace korvo::station
