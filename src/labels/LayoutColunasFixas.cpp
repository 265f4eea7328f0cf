#include "labels/LayoutColunasFixas.h"

#include "host/U_KORVO.h"
#include "platform/AnsiCodec.h"
#include "platform/Error.h"
#include "platform/TextFormat.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cmath>

namespace korvo::labels {

namespace {

const QString kNlsNumerico = QStringLiteral(", 'NLS_NUMERIC_CHARACTERS='',.''')");
constexpr int kRenomeacoes = 11;

// A number written into the statement: '.' as decimal separator whatever the locale, so that a
// width can never add an argument.
QString numeroSql(const Variant& valor) {
    if (valor.isNullOrUnassigned())
        return {};
    return QString::number(valor.toDouble(), 'g', 15);
}

// The record order as part of an alias: letters and digits only.
QString ordemAlias(double ordem) {
    static const QRegularExpression naoAlfanumerico(QStringLiteral("[^0-9A-Za-z]"));
    if (ordem == std::trunc(ordem) && std::fabs(ordem) < 1e15)
        return QString::number(static_cast<qint64>(std::fabs(ordem)));
    return QString::number(ordem, 'g', 15).remove(naoAlfanumerico);
}

QString nomeSeguroArquivo(const QString& numeroCaixa) {
    static const QRegularExpression inseguro(QStringLiteral("[/\\\\:*?\"<>|\\x00-\\x1f]"));
    QString nome = numeroCaixa;
    nome.replace(inseguro, QStringLiteral("_"));
    nome.replace(QStringLiteral(".."), QStringLiteral("__"));
    return nome;
}

QString pastaArquivos() {
    QString temp = QDir::tempPath();
    if (temp.isEmpty())
        temp = QDir::rootPath() + QStringLiteral("tmp");
    const QString pasta = QDir(temp).filePath(QStringLiteral("KORVO"));
    QDir().mkpath(pasta);
    return pasta + QLatin1Char('/');
}

} // namespace

bool LayoutColunasFixas::ehValor(const Campo& campo) {
    return campo.tipo == QLatin1String("V") || campo.tipo == QLatin1String("U");
}

bool LayoutColunasFixas::ehUnicode(const Campo& campo) {
    return campo.tipo == QLatin1String("U");
}

QString LayoutColunasFixas::LiteralSql(const QString& texto) {
    QString literal = texto;
    literal.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + literal + QLatin1Char('\'');
}

QString LayoutColunasFixas::IdentificadorSql(const QString& nome) {
    QString identificador = nome;
    identificador.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + identificador + QLatin1Char('"');
}

QString LayoutColunasFixas::MontarCampoLayout(const Campo& campo, db::ColumnKind tipoColuna) {
    const QString c = IdentificadorSql(campo.conteudo);
    const QString cLiteral = LiteralSql(campo.conteudo);
    const QString f = LiteralSql(campo.formato);
    const QString t = numeroSql(campo.tamanho);
    const QString alias = QStringLiteral(" AS X") + ordemAlias(campo.ordemRegistro);
    const QString s = ehUnicode(campo) ? QStringLiteral("UNICODE") : QString();
    const bool fixo = campo.fixo == 1;
    const bool elimina = campo.eliminaEspacoVazio == 1;

    if (!ehValor(campo)) {
        if (elimina)
            return QStringLiteral(" TRIM(") + cLiteral + QLatin1Char(')') + alias;
        if (fixo)
            return QStringLiteral(" RPAD(") + cLiteral + QStringLiteral(", ") + t +
                   QLatin1Char(')') + alias;
        return cLiteral + alias;
    }
    switch (tipoColuna) {
    case db::ColumnKind::Numeric: {
        const QString numero =
            QStringLiteral("TO_CHAR(") + c + QStringLiteral(", ") + f + kNlsNumerico;
        if (fixo && !elimina)
            return QStringLiteral(" RPAD(TRIM(") + numero + QStringLiteral("), ") + t +
                   QLatin1Char(')') + alias + s;
        if (fixo)
            return QStringLiteral(" TRIM(") + numero + QLatin1Char(')') + alias + s;
        if (elimina)
            return QStringLiteral(" TRIM( ") + numero + QLatin1Char(')') + alias + s;
        return QLatin1Char(' ') + numero + alias + s;
    }
    case db::ColumnKind::DateTime: {
        const QString data =
            QStringLiteral("TO_CHAR(") + c + QStringLiteral(" , ") + f + QLatin1Char(')');
        if (fixo && !elimina)
            return QStringLiteral(" RPAD(") + data + QStringLiteral(", ") + t + QLatin1Char(')') +
                   alias + s;
        if (fixo)
            return QStringLiteral(" TRIM(") + data + QLatin1Char(')') + alias + s;
        if (elimina)
            return QStringLiteral(" TRIM( ") + data + QLatin1Char(')') + alias + s;
        return QLatin1Char(' ') + data + alias + s;
    }
    case db::ColumnKind::Text:
        if (elimina)
            return QStringLiteral(" TRIM(") + c + QLatin1Char(')') + alias + s;
        if (fixo)
            return QStringLiteral(" RPAD(") + c + QStringLiteral(", ") + t + QLatin1Char(')') +
                   alias + s;
        return QLatin1Char(' ') + c + alias + s;
    case db::ColumnKind::Other:
        break;
    }
    return {};
}

QString LayoutColunasFixas::TornarAliasUnico(const QString& expressao,
                                             QHash<QString, int>& vistos) {
    const qsizetype as = expressao.lastIndexOf(QStringLiteral(" AS "));
    const QString alias = expressao.mid(as + 4);
    const int vezes = vistos.value(alias, 0);
    vistos.insert(alias, vezes + 1);
    return vezes == 0 ? expressao : expressao + QLatin1Char('_') + QString::number(vezes);
}

QString LayoutColunasFixas::MontarComando(const QStringList& expressoes,
                                          const QString& comandoDados) {
    if (expressoes.isEmpty())
        return QStringLiteral("SELECT NULL LINHA FROM (") + comandoDados + QLatin1Char(')');
    return QStringLiteral("SELECT ") + expressoes.join(QStringLiteral(", \r")) +
           QStringLiteral("   FROM (") + comandoDados + QLatin1Char(')');
}

QString LayoutColunasFixas::ChaveRegistro(const QString& coluna) {
    const qsizetype sublinhado = coluna.indexOf(QLatin1Char('_'));
    return sublinhado < 0 ? coluna : coluna.left(sublinhado);
}

QStringList LayoutColunasFixas::Linhas(const QList<db::ColumnInfo>& colunas,
                                       const QList<QList<Variant>>& linhas) {
    QStringList saida;
    for (const QList<Variant>& linha : linhas) {
        QString chave;
        QString texto;
        for (qsizetype c = 0; c < colunas.size() && c < linha.size(); ++c) {
            const QString chaveColuna = ChaveRegistro(colunas.at(c).name);
            if (c > 0 && chaveColuna != chave) {
                saida.append(TextFormat::trim(texto));
                texto.clear();
            }
            chave = chaveColuna;
            texto += linha.at(c).toText();
        }
        if (!colunas.isEmpty())
            saida.append(TextFormat::trim(texto));
    }
    return saida;
}

QString LayoutColunasFixas::TextoDireto(const QList<db::ColumnInfo>& colunas,
                                        const QList<QList<Variant>>& linhas) {
    QString texto;
    for (const QList<Variant>& linha : linhas) {
        for (qsizetype c = 0; c < colunas.size() && c < linha.size(); ++c) {
            const QString valor = linha.at(c).toText();
            if (colunas.at(c).name.contains(QLatin1String("UNICODE")))
                texto += host::U_KORVO::ConverterHexUnicode(korvo::AnsiCodec::encode(valor));
            else
                texto += valor;
        }
    }
    return texto;
}

QString LayoutColunasFixas::ArquivoImpressao(const QString& numeroCaixa) {
    const QString base =
        pastaArquivos() + QStringLiteral("etiqueta_") + nomeSeguroArquivo(numeroCaixa);
    QString nome = base;
    int renomeacoes = 0;
    while (QFile::exists(nome)) {
        if (renomeacoes == kRenomeacoes)
            throw Error(QStringLiteral("Operation aborted"));
        ++renomeacoes;
        nome = base + QDateTime::currentDateTime().toString(QStringLiteral("ddMMyy_HH_mm_ss"));
    }
    return nome;
}

void LayoutColunasFixas::GravarArquivo(const QString& caminho, const QStringList& linhas) {
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Error(QStringLiteral("Cannot create file \"") + caminho + QStringLiteral("\". ") +
                    arquivo.errorString());
    for (const QString& linha : linhas) {
        const QByteArray bytes = korvo::AnsiCodec::encode(linha + QStringLiteral("\r\n"));
        if (arquivo.write(bytes) != bytes.size())
            throw Error(arquivo.errorString());
    }
    arquivo.close();
    if (arquivo.error() != QFileDevice::NoError)
        throw Error(arquivo.errorString());
}

} // namespace korvo::labels
