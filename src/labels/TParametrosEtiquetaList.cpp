#include "labels/TParametrosEtiquetaList.h"

#include "host/TDataModule_Library.h"
#include "host/U_KORVO.h"
#include "labels/LabelsStatements.h"
#include "labels/ModeloZpl.h"
#include "labels/SaidaImpressora.h"
#include "platform/Error.h"
#include "platform/TextFormat.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"

#include <QLocale>

namespace korvo::labels {

namespace {

const QString kDataBase = QStringLiteral("Data_Base");

db::Database& dataBase() {
    if (!host::DataModule_Library)
        throw db::DatabaseError(QStringLiteral("Database Data_Base is not available"));
    return host::DataModule_Library->databaseByName(kDataBase);
}

QString porVerificar(const QString& inicio, const QString& id, const QString& fim) {
    return inicio + id + fim;
}

QList<Variant> linhaAtual(const db::Query& query) {
    QList<Variant> linha;
    linha.reserve(query.columns().size());
    for (qsizetype c = 0; c < query.columns().size(); ++c)
        linha.append(query.field(c).value());
    return linha;
}

} // namespace

TParametrosEtiquetaList::TParametrosEtiquetaList() = default;
TParametrosEtiquetaList::~TParametrosEtiquetaList() = default;

int TParametrosEtiquetaList::Add(std::unique_ptr<TParametrosEtiqueta> item) {
    itens_.push_back(std::move(item));
    return Count() - 1;
}

PParametrosEtiqueta TParametrosEtiquetaList::Get(int index) const {
    return itens_.at(static_cast<std::size_t>(index)).get();
}

PParametrosEtiqueta TParametrosEtiquetaList::GetParam(const QString& nome) const {
    const QLocale locale;
    const QString procurado = locale.toUpper(nome);
    for (const auto& item : itens_) {
        if (locale.toUpper(item->nome) == procurado)
            return item.get();
    }
    return nullptr;
}

QString TParametrosEtiquetaList::ResolucaoEstacao() {
    db::Query query(dataBase(), LabelsStatements::ResolucaoImpressoraZebra);
    query.setParam(QStringLiteral("codigo_empresa"),
                   Variant(static_cast<int>(host::U_KORVO::RetornaEmpresa().toInt64())));
    query.setParam(QStringLiteral("estacao"), host::U_KORVO::RetornaNomeEstacao());
    query.open();
    if (query.isEmpty())
        return QStringLiteral("1");
    return query.field(QStringLiteral("RESOLUCAO_IMPRESSORA_ZEBRA")).asString();
}

QString TParametrosEtiquetaList::Modelo(const db::Query& layout, const QString& resolucao,
                                        const QString& id) {
    QString coluna;
    QString dpi;
    if (resolucao == QLatin1String("1")) {
        coluna = QStringLiteral("LAYOUT_ETIQUETA");
        dpi = QStringLiteral("203");
    } else if (resolucao == QLatin1String("2")) {
        coluna = QStringLiteral("LAYOUT_ETIQUETA_300dpi");
        dpi = QStringLiteral("300");
    } else if (resolucao == QLatin1String("3")) {
        coluna = QStringLiteral("LAYOUT_ETIQUETA_600dpi");
        dpi = QStringLiteral("600");
    } else {
        return {};
    }
    const QString modelo = layout.field(coluna).asString();
    if (TextFormat::trim(modelo).isEmpty())
        throw Error(porVerificar(QStringLiteral("O campo Código ZPL ") + dpi +
                                     QStringLiteral(" dpi do Layout Etiqueta ("),
                                 id, QStringLiteral(") está vazio. Por favor verifique.")));
    return modelo;
}

void TParametrosEtiquetaList::VincularParametros(db::Query& dados, const QString& id) const {
    const QStringList nomes = dataBase().connection().parameterNames(dados.sql());
    for (const QString& nome : nomes) {
        if (!GetParam(nome.toUpper()))
            throw Error(QStringLiteral("Parâmetro (") + nome +
                        QStringLiteral(") informado no SQL do Layout de Etiqueta (") + id +
                        QStringLiteral(") não previsto na Rotina de Impressão"));
    }
    for (const QString& nome : nomes)
        dados.setParam(nome, GetParam(nome.toUpper())->valorParametro());
}

QStringList TParametrosEtiquetaList::MontarLayout(const QString& sql, const QString& resolucao,
                                                  double idLayout) const {
    const QString id = TextFormat::formatGeneral(idLayout);
    const QString codigo = resolucao.isEmpty() ? ResolucaoEstacao() : resolucao;

    db::Query layout(dataBase(), LabelsStatements::LayoutEtiquetaZpl);
    layout.setParam(QStringLiteral("ID_LAYOUT_EXP"), idLayout);
    layout.open();
    if (layout.isEmpty())
        throw Error(porVerificar(QStringLiteral("Layout Etiqueta ("), id,
                                 QStringLiteral(") não localizado. Por favor verifique.")));
    const QString sqlLayout = layout.field(QStringLiteral("SQL")).asString();
    if (TextFormat::trim(sqlLayout).isEmpty())
        throw Error(porVerificar(QStringLiteral("O campo Comando SQL do Layout Etiqueta ("), id,
                                 QStringLiteral(") está vazio. Por favor verifique.")));
    const QString modelo = Modelo(layout, codigo, id);

    db::Query dados(dataBase(), sql.isEmpty() ? sqlLayout : sql);
    VincularParametros(dados, id);
    dados.open();
    QStringList textos;
    for (dados.first(); !dados.eof(); dados.next())
        textos.append(ModeloZpl::Preencher(modelo, dados.columns(), linhaAtual(dados)));
    return textos;
}

bool TParametrosEtiquetaList::ImprimirLayout(const QString& porta, const QString& sql,
                                             const QString& resolucao, double idLayout,
                                             const std::function<void(const QString&)>& aoEnviar) {
    for (const QString& texto : MontarLayout(sql, resolucao, idLayout)) {
        if (!SaidaImpressora::EnviarTextoImpressora(texto, porta))
            return false;
        if (aoEnviar)
            aoEnviar(texto);
        host::U_KORVO::SetarDataUtilizacaoLayout(kDataBase, idLayout);
    }
    return true;
}

} // namespace korvo::labels
