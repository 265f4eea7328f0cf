#pragma once

#include <QHash>
#include <QPair>
#include <QSet>
#include <QString>

namespace korvo::db {
class Database;
}

namespace korvo::station {

class RegistrosProducaoModel;

// The minimum weights of the order items behind the grid's accepted boxes, for the give-away.
// The grid is read again after every box; the limits are asked of the database only when the
// rows show an order and product not seen before (a new order item), so the shift figures cost
// no statement per box. A box's item is its order's item of its product, as the lot step
// takes it.
class LimitesPesoTurno {
public:
    // The limit of each row's order item that sets one, by id_producao_automatica. dia and
    // idLinhaProducao name what the grid shows; a change of either forgets what was known.
    QHash<qint64, double> paraRegistros(db::Database& database, double dia, double idLinhaProducao,
                                        const RegistrosProducaoModel& registros);

private:
    using Item = QPair<QString, QString>; // order, product code
    static bool caixaGuardada(const RegistrosProducaoModel& registros, int linha);
    static Item itemDe(const RegistrosProducaoModel& registros, int linha);
    void consultar(db::Database& database, const RegistrosProducaoModel& registros);

    double dia_ = -1;
    double linha_ = -1;
    QSet<Item> conhecidos_;       // items asked for, with a limit or without
    QHash<Item, double> limites_; // of the items that set one
};

} // namespace korvo::station
