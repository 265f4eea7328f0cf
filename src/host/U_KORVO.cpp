#include "host/U_KORVO.h"

#include "host/HostStatements.h"
#include "host/TDataModule_Library.h"
#include "platform/Error.h"
#include "platform/TextFormat.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"

#include <QSysInfo>

namespace korvo::host {

db::Database& U_KORVO::database() {
    if (!DataModule_Library)
        throw db::DatabaseError(QStringLiteral("Database Data_Base is not available"));
    return DataModule_Library->Database1;
}

QString U_KORVO::RetornaNomeEmpresa(double codigoEmpresa) {
    if (codigoEmpresa <= 0)
        return QStringLiteral("<Todas>");
    db::Query query(database(), HostStatements::RetornaNomeEmpresa);
    query.setParam(QStringLiteral("empresa"), codigoEmpresa);
    query.open();
    return query.field(QStringLiteral("NOME")).asString().toUpper();
}

std::optional<QImage> U_KORVO::RetornaLogotipoEmpresa() {
    try {
        db::Query query(database(), HostStatements::RetornaLogotipoEmpresa);
        query.open();
        const db::Field logo = query.field(QStringLiteral("LOGOTIPO"));
        if (query.isEmpty() || logo.isNull())
            return std::nullopt;
        QImage image;
        if (!image.loadFromData(logo.value().toBytes()))
            return std::nullopt;
        return image;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

QString U_KORVO::RetornaUsuario() {
    db::Query query(database(), HostStatements::RetornaUsuario);
    query.open();
    return query.field(QStringLiteral("USER")).asString();
}

QString U_KORVO::BuscaValorSql(const QString& tabela, const QString& coluna,
                               const QString& colunaChave, const QString& filtro) {
    QString sql = QStringLiteral("SELECT ") + coluna + QStringLiteral(" FROM ") + tabela +
                  QStringLiteral(" WHERE ") + colunaChave + QStringLiteral(" = :1");
    if (!filtro.isEmpty())
        sql += QStringLiteral("\nAND (") + filtro + QLatin1Char(')');
    return sql;
}

Variant U_KORVO::BuscaValor(const QString& tabela, const QString& coluna,
                            const QString& colunaChave, const Variant& valorChave,
                            const QString& filtro) {
    db::Query query(database(), BuscaValorSql(tabela, coluna, colunaChave, filtro));
    query.setParam(QStringLiteral("1"), valorChave.toText());
    query.open();
    if (query.isEmpty())
        return Variant::null();
    return query.field(qsizetype{0}).value();
}

Variant U_KORVO::BuscaConfiguracao(const QString& coluna) {
    db::Query query(database(), QStringLiteral("SELECT ") + coluna +
                                    QStringLiteral(" FROM KORVO.CONFIG_KORVO"));
    query.open();
    if (query.isEmpty())
        return Variant::null();
    return query.field(coluna).value();
}

Variant U_KORVO::RetornaEmpresa() {
    db::Query query(database(), HostStatements::RetornaEmpresa);
    query.open();
    const db::Field empresa = query.field(QStringLiteral("EMPRESA"));
    if (empresa.isNull())
        return Variant::null();
    return Variant(empresa.asInteger());
}

double U_KORVO::ProximoSequencial(const QString& sequence) {
    const QString name = TextFormat::trim(sequence);
    try {
        db::Query query(database(), QStringLiteral("SELECT ") + name +
                                        QStringLiteral(".NEXTVAL SEQUENCIAL FROM DUAL"));
        query.open();
        return query.field(QStringLiteral("SEQUENCIAL")).asFloat();
    } catch (const std::exception&) {
        throw Error(QStringLiteral("Sequence ") + name + QStringLiteral(" não existe!"));
    }
}

double U_KORVO::DataHoraServidor() {
    db::Query query(database(), HostStatements::DataHoraServidor);
    query.open();
    return query.field(QStringLiteral("Data")).asDateTime();
}

void U_KORVO::LimpaClausulaIn(int chave) {
    db::Query query(database(), HostStatements::LimpaClausulaIn);
    query.setParam(QStringLiteral("Chave"), chave);
    query.execSql();
}

void U_KORVO::InsereClausulaIn(int chave, const Variant& valor) {
    const db::SqlStatement* statement = nullptr;
    switch (valor.kind()) {
    case Variant::Kind::SmallInt:
    case Variant::Kind::Integer:
    case Variant::Kind::Double:
    case Variant::Kind::Currency:
        statement = &HostStatements::InsereClausulaInNumero;
        break;
    case Variant::Kind::DateTime:
        statement = &HostStatements::InsereClausulaInData;
        break;
    case Variant::Kind::Text:
        statement = &HostStatements::InsereClausulaInCaracter;
        break;
    default:
        // 64-bit integers, Booleans, Null and the rest have no column of their own.
        throw Error(QStringLiteral("Tipo de dado inválido!"));
    }
    db::Query query(database(), *statement);
    query.setParam(QStringLiteral("CHAVE"), chave);
    query.setParam(QStringLiteral("DADOS"), valor.toText());
    query.execSql();
}

QString U_KORVO::RetornaNomeEstacao() {
    const QString client = qEnvironmentVariable("ClientName");
    const QString trimmed = TextFormat::trim(client);
    const bool unusable = trimmed.isEmpty() || trimmed == QLatin1String("Console") ||
                          trimmed == QLatin1String("MS Sans Serif") || trimmed.size() < 4 ||
                          client.contains(QLatin1Char('?')) || client.contains(QChar(0x00FF));
    if (unusable)
        return QSysInfo::machineHostName().left(15).toUpper();
    return client.toUpper();
}

void U_KORVO::SetarDataUtilizacaoLayout(const QString& databaseName, double idLayout) {
    if (!DataModule_Library)
        throw db::DatabaseError(QStringLiteral("Database %1 not found").arg(databaseName));
    db::Query query(DataModule_Library->databaseByName(databaseName),
                    HostStatements::SetarDataUtilizacaoLayout);
    query.setParam(QStringLiteral("ID_LAYOUT_EXP"), idLayout);
    query.execSql();
}

QString U_KORVO::SincronizarParametrosBDE() {
    db::Query query(database(), HostStatements::LeParametrosBde);
    query.open();
    QStringList lines;
    for (query.first(); !query.eof(); query.next()) {
        QString name = query.field(QStringLiteral("name")).asString();
        name.remove(QStringLiteral("*BDE*"));
        lines.append(name + QLatin1Char('=') + query.field(QStringLiteral("c_value")).asString());
    }
    query.setSql(HostStatements::ApagaParametrosBde);
    query.execSql();
    return lines.isEmpty() ? QString() : lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString U_KORVO::ConverterHexUnicode(const QByteArray& hex) {
    auto digit = [](char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    QByteArray bytes(hex.size() / 2, '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const int high = digit(hex.at(2 * i));
        const int low = digit(hex.at(2 * i + 1));
        // Decoding stops at the first character that is not a hexadecimal digit; the rest is zero.
        if (high < 0 || low < 0)
            break;
        bytes[i] = static_cast<char>(high * 16 + low);
    }
    QString text;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        const auto unit = static_cast<char16_t>(static_cast<unsigned char>(bytes.at(i)) |
                                                (static_cast<unsigned char>(bytes.at(i + 1)) << 8));
        text.append(QChar(unit));
    }
    return text;
}

} // namespace korvo::host
