#pragma once

#include "platform/Variant.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

namespace korvo::db {
class Database;
}

namespace korvo::host {

// The shared database helpers. Each call runs one statement on a query of its own on the
// data module's database, and keeps nothing between calls.
class U_KORVO {
public:
    static QString RetornaNomeEmpresa(double codigoEmpresa);
    // No row, no logo or any failure: no image.
    static std::optional<QImage> RetornaLogotipoEmpresa();
    static QString RetornaUsuario();
    static Variant BuscaValor(const QString& tabela, const QString& coluna,
                              const QString& colunaChave, const Variant& valorChave,
                              const QString& filtro = {});
    static Variant BuscaConfiguracao(const QString& coluna);
    static Variant RetornaEmpresa();
    static double ProximoSequencial(const QString& sequence);
    static double DataHoraServidor();
    static void LimpaClausulaIn(int chave);
    static void InsereClausulaIn(int chave, const Variant& valor);
    static QString RetornaNomeEstacao();
    static void SetarDataUtilizacaoLayout(const QString& databaseName, double idLayout);
    static QString SincronizarParametrosBDE();
    static QString ConverterHexUnicode(const QByteArray& hex);

    // The texts of the dynamic statements, as sent.
    static QString BuscaValorSql(const QString& tabela, const QString& coluna,
                                 const QString& colunaChave, const QString& filtro);

private:
    static db::Database& database();
};

} // namespace korvo::host
