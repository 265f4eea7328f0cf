#pragma once

#include "labels/TParametrosEtiqueta.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace korvo::db {
class Query;
}

namespace korvo::labels {

// The values offered to one new-format layout, and the printing of that layout. The list owns
// its items.
class TParametrosEtiquetaList {
public:
    TParametrosEtiquetaList();
    ~TParametrosEtiquetaList();
    TParametrosEtiquetaList(const TParametrosEtiquetaList&) = delete;
    TParametrosEtiquetaList& operator=(const TParametrosEtiquetaList&) = delete;

    // Appends the item and returns its index.
    int Add(std::unique_ptr<TParametrosEtiqueta> item);
    PParametrosEtiqueta Get(int index) const;
    int Count() const { return static_cast<int>(itens_.size()); }
    // The first item whose name equals nome, both upper-cased by the locale; nullptr when none.
    PParametrosEtiqueta GetParam(const QString& nome) const;

    // Loads the new-format layout idLayout, runs its data statement (sql, when not empty,
    // replaces it) with the list's values and prints one filled template per result row on porta,
    // recording the layout's use once per printed row. resolucao, when not empty, replaces the
    // station's printer resolution ("1" 203 dpi, "2" 300 dpi, "3" 600 dpi). Returns true after the
    // last row; every failure is raised as Error with the operator's message (FalhaEntrega when
    // the printer did not take a label); false when the spooler silently refused one. aoEnviar,
    // when given, sees each label text that went out.
    bool ImprimirLayout(const QString& porta, const QString& sql, const QString& resolucao,
                        double idLayout,
                        const std::function<void(const QString& texto)>& aoEnviar = {});
    // The same labels filled but not printed, and no use recorded: what the printer would get.
    QStringList MontarLayout(const QString& sql, const QString& resolucao, double idLayout) const;

private:
    static QString ResolucaoEstacao();
    static QString Modelo(const db::Query& layout, const QString& resolucao, const QString& id);
    void VincularParametros(db::Query& dados, const QString& id) const;

    std::vector<std::unique_ptr<TParametrosEtiqueta>> itens_;
};

} // namespace korvo::labels
