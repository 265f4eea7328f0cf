/*
 * Gives each grid row the minimum weight of its order item, keyed by record id. The cache survives
 * between calls while day and line stay the same, so a refresh that shows only known items needs
 * no database access. When a stored box brings an unknown item, one query refills the cache before
 * the result is built from it.
 */
#include "station/LimitesPesoTurno.h"

#include "platform/db/Query.h"
#include "station/RegistrosProducaoModel.h"
#include "station/StationStatements.h"

namespace korvo::station {

using namespace Qt::Literals::StringLiterals;

QHash<qint64, double> LimitesPesoTurno::paraRegistros(db::Database& database, double dia,
                                                      double idLinhaProducao,
                                                      const RegistrosProducaoModel& registros) {
    if (dia != dia_ || idLinhaProducao != linha_) {
        dia_ = dia;
        linha_ = idLinhaProducao;
        conhecidos_.clear();
        limites_.clear();
    }
    for (int r = 0; r < registros.totalRegistros(); ++r) {
        // The first unknown item is enough to stop the scan, because the one query covers the
        // whole grid.
        if (caixaGuardada(registros, r) && !conhecidos_.contains(itemDe(registros, r))) {
            consultar(database, registros);
            break;
        }
    }
    QHash<qint64, double> porRegistro;
    for (int r = 0; r < registros.totalRegistros(); ++r) {
        // The lookup goes by item, not by record: three rows of one order and product with a
        // cached 5.0 all get 5.0. Rows without a limit are left out of the result instead of being
        // given zero.
        const auto limite = limites_.constFind(itemDe(registros, r));
        if (limite != limites_.constEnd())
            porRegistro.insert(registros.valor(r, u"id_producao_automatica"_s).toInt64(), *limite);
    }
    return porRegistro;
}

// A refused box has no item of its own to weigh against.
bool LimitesPesoTurno::caixaGuardada(const RegistrosProducaoModel& registros, int linha) {
    return !registros.valor(linha, u"numero_caixa"_s).isNullOrUnassigned();
}

LimitesPesoTurno::Item LimitesPesoTurno::itemDe(const RegistrosProducaoModel& registros,
                                                int linha) {
    return {registros.valor(linha, u"op"_s).toText(),
            registros.valor(linha, u"codigo_produto"_s).toText()};
}

// One statement for the day's stored boxes of the line; every item of a stored box the grid
// shows is known after it, those without a limit as such.
void LimitesPesoTurno::consultar(db::Database& database, const RegistrosProducaoModel& registros) {
    db::Query q(database, StationStatements::LimitesPesoDia);
    q.setParam(u"data_criacao"_s, Variant::dateTime(dia_));
    q.setParam(u"id_linha_producao"_s, linha_);
    q.open();
    QHash<qint64, double> porRegistro;
    for (q.first(); !q.eof(); q.next())
        porRegistro.insert(q.field(u"id_producao_automatica"_s).value().toInt64(),
                           q.field(u"limite_minimo_peso"_s).asFloat());
    for (int r = 0; r < registros.totalRegistros(); ++r) {
        if (!caixaGuardada(registros, r))
            continue;
        const Item item = itemDe(registros, r);
        // Marked as known before the limit is looked up; otherwise an item without one would cause
        // a query at every refresh.
        conhecidos_.insert(item);
        const auto limite =
            porRegistro.constFind(registros.valor(r, u"id_producao_automatica"_s).toInt64());
        if (limite != porRegistro.constEnd())
            limites_.insert(item, *limite);
    }
}

} // namespace korvo::station
