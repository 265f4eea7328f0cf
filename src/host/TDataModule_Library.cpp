#include "host/TDataModule_Library.h"

#include "host/HostStatements.h"
#include "odbc/OdbcBackend.h"
#include "platform/OperatorNotifier.h"
#include "platform/PlatformPaths.h"
#include "platform/TextFormat.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSettings>

Q_LOGGING_CATEGORY(lcHost, "korvo.host", QtInfoMsg)

namespace korvo::host {

TDataModule_Library* DataModule_Library = nullptr;

TDataModule_Library::TDataModule_Library(QObject* owner) : QObject(owner) {
    setObjectName(QStringLiteral("DataModule_Library"));
    Database1.setParams(designTimeParams());
    Database1.afterConnect = [this](db::Database& database) { Database1AfterConnect(database); };
    DataModuleCreate();
}

TDataModule_Library::~TDataModule_Library() {
    Database1.close();
}

QStringList TDataModule_Library::designTimeParams() {
    // The account comes from the host's parameters in an installation, never from here.
    return {QStringLiteral("SERVER NAME=KORVO_DES"),
            QStringLiteral("NET PROTOCOL=TNS"),
            QStringLiteral("OPEN MODE=READ/WRITE"),
            QStringLiteral("SCHEMA CACHE SIZE=8"),
            QStringLiteral("LANGDRIVER=BLLT1PT0"),
            QStringLiteral("SQLQRYMODE=SERVER"),
            QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
            QStringLiteral("SCHEMA CACHE TIME=-1"),
            QStringLiteral("MAX ROWS=-1"),
            QStringLiteral("BATCH COUNT=200"),
            QStringLiteral("ENABLE SCHEMA CACHE=FALSE"),
            QStringLiteral("SCHEMA CACHE DIR="),
            QStringLiteral("ENABLE BCD=FALSE"),
            QStringLiteral("ENABLE INTEGERS=FALSE"),
            QStringLiteral("LIST SYNONYMS=NONE"),
            QStringLiteral("ROWSET SIZE=20"),
            QStringLiteral("BLOBS TO CACHE=6144"),
            QStringLiteral("BLOB SIZE=8192"),
            QStringLiteral("USER NAME="),
            QStringLiteral("PASSWORD="),
            QStringLiteral("DEFAULT COMPANY=1")};
}

void TDataModule_Library::DataModuleCreate() {
    const QString file =
        QDir(PlatformPaths::executableFolder()).filePath(QLatin1String(GridLocalizer::kFileName));
    if (!QFileInfo::exists(file))
        return;
    if (cxLocalizer.loadFromFile(file)) {
        cxLocalizer.setLanguageIndex(1);
        cxLocalizer.setActive(true);
    }
}

db::Database& TDataModule_Library::databaseByName(const QString& name) {
    if (name.compare(Database1.databaseName(), Qt::CaseInsensitive) == 0)
        return Database1;
    throw db::DatabaseError(QStringLiteral("Database %1 not found").arg(name));
}

QString TDataModule_Library::rolePassword() {
    const QString fromEnvironment = qEnvironmentVariable("KORVO_ROLE_PASSWORD");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const QSettings settings(PlatformPaths::configurationFile(), QSettings::IniFormat);
    return settings.value(QStringLiteral("Database/RolePassword")).toString();
}

QString TDataModule_Library::setRoleStatement(const QString& password) {
    if (password.contains(QLatin1Char('"')))
        throw db::DatabaseError(QStringLiteral(
            "The role password of KORVO_USER holds a double quotation mark, which Oracle does not "
            "accept in a password: configure another one (KORVO_ROLE_PASSWORD or RolePassword "
            "in korvo.ini)"));
    // Quoted, the password is taken as it is written: blanks, quotes, colons and case.
    return QStringLiteral("SET ROLE KORVO_USER IDENTIFIED BY \"") + password + QLatin1Char('"');
}

bool TDataModule_Library::serverNeedsRole(db::Connection& connection) {
    const auto* odbc = dynamic_cast<const odbc::OdbcBackend*>(&connection.backend());
    return odbc && odbc->dialect() == odbc::OdbcDialect::Oracle;
}

void TDataModule_Library::warnIfNoRolePassword(bool serverNeedsRole, OperatorNotifier& operador) {
    if (!serverNeedsRole || roleWarningGiven_ || !rolePassword().isEmpty())
        return;
    roleWarningGiven_ = true;
    qCWarning(lcHost) << "No role password configured; the role KORVO_USER is not enabled";
    operador.warning(
        tr("ATENÇÃO! Nenhuma senha do papel KORVO_USER está configurada (KORVO_ROLE_PASSWORD ou "
           "RolePassword em korvo.ini). Sem o papel, os comandos da estação falharão por falta "
           "de privilégios."));
}

void TDataModule_Library::Database1AfterConnect(db::Database& database) {
    db::Query query(database);
    const QString password = rolePassword();
    if (password.isEmpty()) {
        qCWarning(lcHost) << "No role password configured; the role KORVO_USER is not enabled";
    } else {
        query.setSql(setRoleStatement(password));
        query.execSql();
    }
    query.setSql(HostStatements::SetNlsParameters);
    query.execSql();
    bool ok = false;
    double empresa =
        TextFormat::parseNumber(database.paramValue(QStringLiteral("DEFAULT COMPANY")), &ok);
    if (!ok)
        empresa = 1;
    query.setSql(HostStatements::SetEmpresa);
    query.setParam(QStringLiteral("empresa"), empresa);
    query.execSql();
}

void TDataModule_Library::SetEmpresa(double codigo_empresa) {
    db::Query query(Database1, HostStatements::SetEmpresa);
    query.setParam(QStringLiteral("empresa"), codigo_empresa);
    query.execSql();
}

} // namespace korvo::host
