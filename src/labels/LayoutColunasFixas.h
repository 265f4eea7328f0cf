#pragma once

#include "platform/Variant.h"
#include "platform/db/Backend.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace korvo::labels {

// Fixed-column layouts: each field of the layout becomes one select-list expression computed by
// the database over the layout's data statement; each record becomes one line of the print file.
class LayoutColunasFixas {
public:
    // One row of the layout's field list.
    struct Campo {
        double ordemRegistro = 0;
        int fixo = 0;
        QString tipo;
        QString conteudo;
        QString formato;
        Variant tamanho;
        int eliminaEspacoVazio = 0;
    };

    static bool ehValor(const Campo& campo);
    static bool ehUnicode(const Campo& campo);

    // The expression of one field, ending in its alias ("X" + record order, plus "UNICODE" for a
    // Unicode value). A value field names a data column of kind tipoColuna; one of a kind that
    // cannot be printed gives no expression (empty). Field contents become SQL literals and
    // quoted identifiers, so no layout data can change the statement around them.
    static QString MontarCampoLayout(const Campo& campo, db::ColumnKind tipoColuna);
    // Gives a repeated alias a running number ("X3", "X3_1", "X3_2", ...), which keeps the
    // record key of every column.
    static QString TornarAliasUnico(const QString& expressao, QHash<QString, int>& vistos);
    // The wrapper select over the data statement.
    static QString MontarComando(const QStringList& expressoes, const QString& comandoDados);

    // The record a result column belongs to: its name up to the first "_".
    static QString ChaveRegistro(const QString& coluna);
    // File mode: one line per record and row, the record's values joined and trimmed.
    static QStringList Linhas(const QList<db::ColumnInfo>& colunas,
                              const QList<QList<Variant>>& linhas);
    // Direct text mode: every value of every row in order; Unicode columns decoded.
    static QString TextoDireto(const QList<db::ColumnInfo>& colunas,
                               const QList<QList<Variant>>& linhas);

    // The print file of a box number in the temporary folder's "KORVO" sub-folder (created when
    // missing); a name already taken gets the current date and time appended. Throws Error when
    // the name is still taken after 11 renamings.
    static QString ArquivoImpressao(const QString& numeroCaixa);
    // Lines in the ANSI code page, each ended by CR LF. Throws Error when the file cannot be
    // written.
    static void GravarArquivo(const QString& caminho, const QStringList& linhas);

    static QString LiteralSql(const QString& texto);
    static QString IdentificadorSql(const QString& nome);
};

} // namespace korvo::labels
