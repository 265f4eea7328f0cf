/*
 * Reads a line's pre-labels from the plant database. Both public queries share one SELECT and one
 * stock-entry condition, used negated or plain. The private select turns the rows into PreLabel
 * values by position, so the column order in the SQL must match the indexes read there.
 */
#include "BoxSource.h"

#include "platform/db/Connection.h"

#include <cmath>

namespace korvo::sim {

namespace {

const QString kSelectPreLabels =
    QStringLiteral("SELECT pe.id_pre_etiqueta, pe.id_alfa, p.codigo_produto, p.peso_bruto "
                   "FROM korvo_pcp.pre_etiqueta pe, korvo_ven.produto p "
                   "WHERE p.sequencial_produto = pe.sequencial_produto "
                   "AND pe.id_linha_producao = :linha ");

const QString kHasStockEntry = QStringLiteral(
    "EXISTS (SELECT 1 FROM korvo_pcp.producao_automatica pa "
    "WHERE pa.id_pre_etiqueta = pe.id_pre_etiqueta AND pa.id_lote_entrada IS NOT NULL) ");

} // namespace

BoxSource::BoxSource(db::Connection& connection, qint64 line)
    : connection_(connection), line_(line) {}

QList<PreLabel> BoxSource::unusedPreLabels() {
    // NVL matters for a null amostra: with no collection date the comparison would be unknown, and
    // NOT of that would drop the row.
    return select(kSelectPreLabels + QStringLiteral("AND NOT ") + kHasStockEntry +
                  QStringLiteral("AND NOT (NVL(pe.amostra, 'N') = 'S' AND "
                                 "pe.data_coleta_amostra IS NULL) "
                                 "AND p.peso_bruto > 0 "
                                 "ORDER BY pe.id_pre_etiqueta"));
}

QList<PreLabel> BoxSource::stockedPreLabels() {
    return select(kSelectPreLabels + QStringLiteral("AND ") + kHasStockEntry +
                  QStringLiteral("ORDER BY pe.id_pre_etiqueta"));
}

QList<PreLabel> BoxSource::select(const QString& sql) {
    db::ParamValues params;
    params.set(QStringLiteral("linha"), static_cast<std::int64_t>(line_));
    const db::StatementResult result = connection_.run(sql, params);
    QList<PreLabel> labels;
    for (const QList<Variant>& row : result.rows) {
        PreLabel label;
        label.id = row.at(0).toInt64();
        label.idAlfa = row.at(1).isNull() ? QString() : row.at(1).toText();
        label.productCode = row.at(2).toInt64();
        // Rounded, not cut: 1.005 times 1000 comes to just under 1005 as a double, and a plain
        // cast would give 1004.
        label.grossGrams = std::llround(row.at(3).toDouble() * 1000.0);
        labels.append(label);
    }
    return labels;
}

} // namespace korvo::sim
