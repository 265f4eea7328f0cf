#include "labels/MontagemEtiqueta.h"

#include "host/TDataModule_Library.h"
#include "labels/ComposicaoColunasFixas.h"
#include "labels/LabelsStatements.h"
#include "labels/TParametrosEtiquetaList.h"
#include "labels/TabelaParametrosEtiqueta.h"
#include "platform/AnsiCodec.h"
#include "platform/Error.h"
#include "platform/TextFormat.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"

namespace korvo::labels {

namespace {

db::Database& database(const TEtiqueta& etiqueta) {
    const QString alias = TextFormat::trim(etiqueta.dataBaseName);
    const QString nome = alias.isEmpty() ? QStringLiteral("data_base") : alias;
    if (!host::DataModule_Library)
        throw db::DatabaseError(QStringLiteral("Database %1 not found").arg(nome));
    return host::DataModule_Library->databaseByName(nome);
}

} // namespace

QByteArray MontagemEtiqueta::montar(const TEtiqueta& etiqueta) {
    db::Database& banco = database(etiqueta);
    const double idLayout = etiqueta.idLayoutImpressao;
    const QString id = TextFormat::formatGeneral(idLayout);
    db::Query layout(banco, LabelsStatements::LayoutExp);
    layout.setParam(QStringLiteral("ID_LAYOUT"), idLayout);
    layout.open();
    if (layout.isEmpty())
        throw Error(QStringLiteral("Verifique a existência do Layout Informado(") + id +
                    QStringLiteral(")!"));

    if (layout.field(QStringLiteral("NOVO_LAYOUT")).asInteger() == 1) {
        TParametrosEtiquetaList lista;
        TabelaParametrosEtiqueta::PreencherLista(
            lista, etiqueta,
            banco.connection().parameterNames(layout.field(QStringLiteral("SQL")).asString()));
        const QStringList textos =
            lista.MontarLayout(etiqueta.sqlFixaImpressao, QString(), idLayout);
        return textos.isEmpty() ? QByteArray() : textos.first().toUtf8();
    }
    if (layout.field(QStringLiteral("ATIVO")).asInteger() == 0)
        throw Error(QStringLiteral("O Layout Informado(") + id +
                    QStringLiteral(") encontra-se inativo! Por favor, verifique!"));
    const ComposicaoColunasFixas::Resultado composicao =
        ComposicaoColunasFixas::compor(banco, etiqueta, layout, idLayout);
    const QString texto = ComposicaoColunasFixas::texto(composicao);
    // Direct text goes out in UTF-8, a print file in the ANSI code page.
    return composicao.textoDireto ? texto.toUtf8() : AnsiCodec::encode(texto);
}

} // namespace korvo::labels
