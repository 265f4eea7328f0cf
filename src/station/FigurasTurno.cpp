/*
 * Computes the shift figures in one pass over the grid's records. Each record falls into one of
 * three groups: accepted by its exact message, stored without a label because it still has a box
 * number, or refused. The day's totals take every record, while the hour's totals and the
 * per-minute lists take only those dated within the 60 minutes before agora. Per-product and
 * per-code sums build up in maps and become the result lists after the loop.
 */
#include "station/FigurasTurno.h"

#include "platform/TextFormat.h"
#include "station/RegistrosProducaoModel.h"

#include <QMap>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace korvo::station {

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kAceita = u"Gerado Lote Entrada"_s;
// One minute as a fraction of a day, the unit of data_criacao and agora.
constexpr double kMinuto = 1.0 / (24 * 60);
constexpr qsizetype kTamanhoCodigo = 10; // "ERROR_0005"

// The code a record's message begins with; empty when it carries none.
QString codigoDe(const QString& mensagem) {
    const QString texto = TextFormat::trim(mensagem);
    return texto.startsWith(u"ERROR_"_s) ? texto.left(kTamanhoCodigo) : QString();
}

struct Acumulado {
    QString descricao;
    int caixas = 0;
    double peso = 0;
    int comLimite = 0;
    double sobrepeso = 0;
    double limites = 0;
};

} // namespace

// Stored boxes without a label are left out: 30 accepted and 6 refused give 36 / 60 = 0.6.
double FigurasTurno::caixasPorMinuto() const {
    return (ultimaHora.aceitas + ultimaHora.recusadas) / static_cast<double>(kMinutos);
}

FigurasTurno FigurasTurno::calcular(const RegistrosProducaoModel& registros,
                                    const QHash<qint64, double>& limites, double agora) {
    FigurasTurno f;
    f.aceitasPorMinuto = QList<int>(kMinutos, 0);
    f.recusadasPorMinuto = QList<int>(kMinutos, 0);
    const double inicioHora = agora - kMinutos * kMinuto;
    QMap<QString, Recusa> recusas;
    QMap<QString, Acumulado> produtos;
    QSet<QString> semEtiquetaDia;
    QSet<QString> semEtiquetaHora;

    for (int r = 0; r < registros.totalRegistros(); ++r) {
        const double quando = registros.valor(r, u"data_criacao"_s).toDateTimeDays();
        // The window is half open: a record dated exactly agora is outside it and counts for the
        // day alone.
        const bool naHora = quando >= inicioHora && quando < agora;
        // A record 10.5 minutes after inicioHora goes to slot 10. The clamp keeps a rounding error
        // at the window's end from indexing slot 60. The -1 is never used as an index, since each
        // use is guarded by naHora.
        const int minuto =
            naHora ? std::clamp(static_cast<int>((quando - inicioHora) / kMinuto), 0, kMinutos - 1)
                   : -1;
        const QString mensagem = registros.valor(r, u"mensagem"_s).toText();
        const Variant caixa = registros.valor(r, u"numero_caixa"_s);
        if (TextFormat::trim(mensagem) == kAceita) {
            ++f.dia.aceitas;
            if (naHora) {
                ++f.ultimaHora.aceitas;
                ++f.aceitasPorMinuto[minuto];
            }
            Acumulado& p = produtos[registros.valor(r, u"codigo_produto"_s).toText()];
            p.descricao = registros.valor(r, u"descproduto"_s).toText();
            const double peso = registros.valor(r, u"peso_liquido"_s).toDouble();
            ++p.caixas;
            p.peso += peso;
            const auto limite =
                limites.constFind(registros.valor(r, u"id_producao_automatica"_s).toInt64());
            // Boxes without a limit count in caixas and peso but stay out of the give-away, so
            // they do not dilute the percentage.
            if (limite != limites.constEnd()) {
                ++p.comLimite;
                p.limites += *limite;
                // An underweight box adds 0, so it cannot offset another's excess: net weights
                // 10.4 and 9.8 against limits of 10 give 0.4, not 0.2.
                p.sobrepeso += std::max(0.0, peso - *limite);
            }
            continue;
        }
        // A stored box whose label failed keeps its number: it is no refused box.
        if (!caixa.isNullOrUnassigned()) {
            // A set, because several records with the same box number count as one box.
            semEtiquetaDia.insert(caixa.toText());
            if (naHora)
                semEtiquetaHora.insert(caixa.toText());
            continue;
        }
        const QString codigo = codigoDe(mensagem);
        Recusa& recusa = recusas[codigo];
        recusa.codigo = codigo;
        ++recusa.dia;
        ++f.dia.recusadas;
        if (naHora) {
            ++recusa.ultimaHora;
            ++f.ultimaHora.recusadas;
            ++f.recusadasPorMinuto[minuto];
        }
    }
    f.dia.semEtiqueta = static_cast<int>(semEtiquetaDia.size());
    f.ultimaHora.semEtiqueta = static_cast<int>(semEtiquetaHora.size());
    f.recusas = recusas.values();
    // The map yields the codes in ascending order and the stable sort keeps that order among equal
    // counts.
    std::stable_sort(f.recusas.begin(), f.recusas.end(),
                     [](const Recusa& a, const Recusa& b) { return a.dia > b.dia; });
    for (auto it = produtos.cbegin(); it != produtos.cend(); ++it) {
        const Acumulado& a = it.value();
        // caixas is at least 1 here, since an entry is created only when a box is accepted. With
        // 0.4 kg over limits summing to 20 kg, the percentage is 2.
        f.produtos.append({it.key(), a.descricao, a.caixas, a.peso / a.caixas, a.comLimite,
                           a.sobrepeso, a.limites > 0 ? a.sobrepeso / a.limites * 100 : 0});
    }
    return f;
}

} // namespace korvo::station
