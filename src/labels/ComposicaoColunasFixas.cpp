#include "labels/ComposicaoColunasFixas.h"

#include "labels/LabelsStatements.h"
#include "labels/LayoutColunasFixas.h"
#include "labels/TabelaParametrosEtiqueta.h"
#include "platform/TextFormat.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"

#include <QHash>

namespace korvo::labels {

namespace {

QStringList parametrosDe(db::Database& database, const QString& sql) {
    QStringList nomes;
    for (const QString& nome : database.connection().parameterNames(sql)) {
        if (!nomes.contains(nome, Qt::CaseInsensitive))
            nomes.append(nome);
    }
    return nomes;
}

} // namespace

ComposicaoColunasFixas::Resultado ComposicaoColunasFixas::compor(db::Database& database,
                                                                 const TEtiqueta& etiqueta,
                                                                 const db::Query& layout,
                                                                 double idLayout) {
    Resultado resultado;
    const QString comando = comandoDados(etiqueta, layout);
    resultado.parametros = parametrosDe(database, comando);
    db::Query dados(database, comando);
    vincular(dados, etiqueta, resultado.parametros);
    dados.open();

    const QStringList expressoes =
        expressoesCampos(database, idLayout, dados, resultado.textoDireto);
    db::Query impressao(database, LayoutColunasFixas::MontarComando(expressoes, comando));
    vincular(impressao, etiqueta, resultado.parametros);
    impressao.open();
    resultado.colunas = impressao.columns();
    for (impressao.first(); !impressao.eof(); impressao.next()) {
        QList<Variant> linha;
        for (qsizetype c = 0; c < resultado.colunas.size(); ++c)
            linha.append(impressao.field(c).value());
        resultado.linhas.append(linha);
    }
    return resultado;
}

void ComposicaoColunasFixas::vincular(db::Query& query, const TEtiqueta& etiqueta,
                                      const QStringList& parametros) {
    for (const QString& nome : parametros) {
        const auto item = TabelaParametrosEtiqueta::Parametro(
            etiqueta, nome, TabelaParametrosEtiqueta::Destino::ColunasFixas);
        if (item)
            query.setParam(nome, item->valorParametro());
    }
}

QString ComposicaoColunasFixas::texto(const Resultado& resultado) {
    if (resultado.textoDireto)
        return LayoutColunasFixas::TextoDireto(resultado.colunas, resultado.linhas);
    return LayoutColunasFixas::Linhas(resultado.colunas, resultado.linhas).join(QString());
}

QString ComposicaoColunasFixas::comandoDados(const TEtiqueta& etiqueta, const db::Query& layout) {
    if (!TextFormat::trim(etiqueta.sqlFixaImpressao).isEmpty())
        return etiqueta.sqlFixaImpressao;
    return layout.field(QStringLiteral("SQL")).asString();
}

QStringList ComposicaoColunasFixas::expressoesCampos(db::Database& database, double idLayout,
                                                     const db::Query& dados, bool& textoDireto) {
    db::Query campos(database, LabelsStatements::CamposLayout);
    campos.setParam(QStringLiteral("id_layout_exp"), idLayout);
    campos.open();
    QStringList expressoes;
    QHash<QString, int> aliases;
    for (campos.first(); !campos.eof(); campos.next()) {
        LayoutColunasFixas::Campo campo;
        campo.ordemRegistro = campos.field(QStringLiteral("ORDEM_REGISTRO")).asFloat();
        campo.fixo = campos.field(QStringLiteral("FIXO")).asInteger();
        campo.tipo = campos.field(QStringLiteral("TIPO")).asString();
        campo.conteudo = campos.field(QStringLiteral("CONTEUDO")).asString();
        campo.formato = campos.field(QStringLiteral("FORMATO")).asString();
        campo.tamanho = campos.field(QStringLiteral("TAMANHO")).value();
        campo.eliminaEspacoVazio = campos.field(QStringLiteral("ELIMINA_ESPACO_VAZIO")).asInteger();
        if (LayoutColunasFixas::ehUnicode(campo))
            textoDireto = true;
        db::ColumnKind tipo = db::ColumnKind::Text;
        if (LayoutColunasFixas::ehValor(campo)) {
            const qsizetype coluna = dados.columnIndex(campo.conteudo);
            if (coluna < 0)
                throw db::DatabaseError(QStringLiteral("Field '%1' not found").arg(campo.conteudo),
                                        dados.sql());
            tipo = dados.columns().at(coluna).kind;
        }
        const QString expressao = LayoutColunasFixas::MontarCampoLayout(campo, tipo);
        if (!expressao.isEmpty())
            expressoes.append(LayoutColunasFixas::TornarAliasUnico(expressao, aliases));
    }
    return expressoes;
}

} // namespace korvo::labels
