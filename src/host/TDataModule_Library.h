#pragma once

// src/host: what the subsystems below the station share. The library's data module
// (TDataModule_Library, this header) and its database component, the shared database helpers
// (U_KORVO) with their statements, the screen-language dispatcher and the grid's localizer.
// It includes platform/ (and may include wtclient/, hostdb/, odbc/), never a folder above it:
// no dialogs/, station/ or plugin/. The entry points that wire windows and dialogs together live
// in src/plugin.

#include "host/GridLocalizer.h"
#include "host/LanguageDispatcher.h"
#include "platform/db/Database.h"

#include <QObject>

namespace korvo {
class OperatorNotifier;
}

namespace korvo::host {

// The library's data module: the database component every query runs on, the language of the
// screens and the grid's translation.
class TDataModule_Library : public QObject {
    Q_OBJECT
public:
    explicit TDataModule_Library(QObject* owner = nullptr);
    ~TDataModule_Library() override;

    db::Database Database1{QStringLiteral("Data_Base")};
    LanguageDispatcher siLangDispatcher_Main;
    GridLocalizer cxLocalizer;

    static QStringList designTimeParams();

    // The database component named name (case does not matter). Throws DatabaseError.
    db::Database& databaseByName(const QString& name);

    // Sets the session's company on the database.
    void SetEmpresa(double codigo_empresa);

    // The role password of the installation: the environment variable KORVO_ROLE_PASSWORD,
    // else RolePassword in the [Database] section of korvo.ini beside the executable.
    static QString rolePassword();
    // The statement that enables the role with a password, quoted as Oracle takes any password
    // but one holding a double quotation mark, which it refuses (DatabaseError, the password
    // not shown).
    static QString setRoleStatement(const QString& password);

    // Whether the connection's server enforces the role's privileges: the plant's Oracle
    // reached over ODBC (an embedded or SQLite database has no roles).
    static bool serverNeedsRole(db::Connection& connection);
    // At DBSync: a server that needs the role while no role password is configured makes every
    // later statement fail on privileges; the operator is told once in the library's life.
    void warnIfNoRolePassword(bool serverNeedsRole, OperatorNotifier& operador);

private:
    void DataModuleCreate();
    void Database1AfterConnect(db::Database& database);

    bool roleWarningGiven_ = false;
};

// The library's global data module (created at load, freed by LibExit).
extern TDataModule_Library* DataModule_Library;

} // namespace korvo::host
