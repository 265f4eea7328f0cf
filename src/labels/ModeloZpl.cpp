#include "labels/ModeloZpl.h"

#include "host/U_KORVO.h"
#include "platform/AnsiCodec.h"

namespace korvo::labels {

QString ModeloZpl::Preencher(const QString& modelo, const QList<db::ColumnInfo>& colunas,
                             const QList<Variant>& linha) {
    QString texto = modelo;
    for (qsizetype c = 0; c < colunas.size() && c < linha.size(); ++c) {
        const QString& nome = colunas.at(c).name;
        const QString valor = linha.at(c).toText();
        const QString marcador = QStringLiteral("<<") + nome + QStringLiteral(">>");
        if (texto.contains(marcador, Qt::CaseSensitive))
            texto.replace(marcador, valor, Qt::CaseInsensitive);
        const QString marcadorUnicode = QStringLiteral("<<UNICODE ") + nome + QStringLiteral(">>");
        if (texto.contains(marcadorUnicode, Qt::CaseSensitive)) {
            const QString decodificado =
                host::U_KORVO::ConverterHexUnicode(korvo::AnsiCodec::encode(valor));
            texto.replace(marcadorUnicode, decodificado, Qt::CaseInsensitive);
        }
    }
    return texto;
}

} // namespace korvo::labels
