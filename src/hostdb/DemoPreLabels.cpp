#include "hostdb/DemoPreLabels.h"

#include "platform/Error.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"

#include <QList>

namespace korvo::hostdb {

namespace {

// Products of the line's pre-labels that an automated box may carry (no sample to collect).
const QString kProdutos =
    QStringLiteral("SELECT DISTINCT sequencial_produto FROM korvo_pcp.pre_etiqueta "
                   "WHERE id_linha_producao = :linha AND sequencial_produto IS NOT NULL "
                   "AND NVL(amostra, 'N') <> 'S' ORDER BY sequencial_produto");
const QString kMaiorId =
    QStringLiteral("SELECT NVL(MAX(id_pre_etiqueta), 0) ULTIMO FROM korvo_pcp.pre_etiqueta");
const QString kInserir = QStringLiteral(
    "INSERT INTO korvo_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, id_linha_producao, "
    "sequencial_produto, amostra, amostra_automatica, ultima_etiqueta_lote, data_criacao) "
    "VALUES (:id, :alfa, :linha, :produto, 'N', 0, 0, SYSDATE)");

// Seven characters, unique for every id up to 36^6: "N" and the id in base 36.
QString idAlfa(qint64 id) {
    return QStringLiteral("N") + QString::number(id, 36).toUpper().rightJustified(6, u'0');
}

} // namespace

qint64 DemoPreLabels::create(db::Connection& connection, qint64 line, int count) {
    db::ParamValues daLinha;
    daLinha.set(QStringLiteral("linha"), static_cast<std::int64_t>(line));
    QList<Variant> produtos;
    for (const QList<Variant>& row : connection.run(kProdutos, daLinha).rows)
        produtos.append(row.at(0));
    if (produtos.isEmpty())
        throw Error(QStringLiteral("line %1 has no pre-label to copy a product from").arg(line));
    // The ids follow the highest one: stations on the same database may add theirs at the same
    // time, each in one transaction that holds the database until its ids are written.
    db::Transaction transacao(connection);
    const qint64 primeiro = connection.run(kMaiorId, {}).rows.at(0).at(0).toInt64() + 1;
    for (int i = 0; i < count; ++i) {
        const qint64 id = primeiro + i;
        db::ParamValues valores = daLinha;
        valores.set(QStringLiteral("id"), static_cast<std::int64_t>(id));
        valores.set(QStringLiteral("alfa"), idAlfa(id));
        valores.set(QStringLiteral("produto"), produtos.at(i % produtos.size()));
        connection.run(kInserir, valores);
    }
    transacao.commit();
    return primeiro;
}

} // namespace korvo::hostdb
