#include "EstacaoTeste.h"

#include "production/ProductionStatements.h"

using korvo::production::ProductionStatements;

namespace {

const char* const kProcessos =
    "SELECT p.id_processo, p.descricao, lp.codigo_almoxarifado, lp.agrupar, lp.imprimir_etiqueta,\n"
    "       (SELECT COUNT(*) FROM korvo_pcp.linha_producao_processo x\n"
    "         WHERE x.id_linha_producao = lp.id_linha_producao AND x.agrupar = lp.agrupar)\n"
    "         possui_processo_irmao\n"
    "  FROM korvo_pcp.processo p\n"
    "  JOIN korvo_pcp.linha_producao_processo lp ON lp.id_processo = p.id_processo\n"
    " WHERE lp.id_linha_producao = :ID_LINHA_PRODUCAO AND p.pesagem_saida = 'M'\n"
    " ORDER BY lp.sequencia";

const char* const kParametrosProducao = "SELECT * FROM korvo_pcp.parametro_balanca\n"
                                        " WHERE codigo_empresa = :CODIGO_EMPRESA\n"
                                        "   AND estacao = :NOME_ESTACAO";

} // namespace

EstacaoTeste::EstacaoTeste(korvo::db::Database& database)
    : empresa_(database, ProductionStatements::LinhaProducao),
      parametros_(database, ProductionStatements::Parametros),
      processo_(database, QString::fromUtf8(kProcessos)),
      parametrosProducao_(database, QString::fromUtf8(kParametrosProducao)) {}

void EstacaoTeste::escolherLinha(int linha) {
    empresa_.setParam(QStringLiteral("id_linha_producao"), linha);
    empresa_.open();
    const korvo::Variant empresa = empresa_.field(QStringLiteral("codigo_empresa")).value();
    parametros_.setParam(QStringLiteral("codigo_empresa"), empresa);
    parametros_.open();
    processo_.setParam(QStringLiteral("ID_LINHA_PRODUCAO"), linha);
    processo_.open();
    parametrosProducao_.setParam(QStringLiteral("CODIGO_EMPRESA"), empresa);
    parametrosProducao_.setParam(QStringLiteral("NOME_ESTACAO"), nomeEstacao());
    parametrosProducao_.open();
}

void EstacaoTeste::Monitoragem(const QString& texto) {
    std::lock_guard lock(mutex_);
    monitor_.append(texto);
}

QStringList EstacaoTeste::monitor() const {
    std::lock_guard lock(mutex_);
    return monitor_;
}
