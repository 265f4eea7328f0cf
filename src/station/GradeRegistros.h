#pragma once

#include <QTableView>

class QMenu;

namespace korvo::host {
class GridLocalizer;
}

namespace korvo::station {

// The station window's grid of the day's records with its own texts (the empty-grid text, the
// column menu, the group box caption, the field chooser) taken from the plant's grid
// translation file (traducaodevexpress.ini) when one is loaded, else built in. The column menu
// sorts, hides and fits columns and shows the group box.
class GradeRegistros : public QTableView {
    Q_OBJECT
public:
    explicit GradeRegistros(QWidget* parent = nullptr);

    // Where the texts come from; the built-in texts when none is given.
    void setLocalizador(const host::GridLocalizer* localizador);
    QString texto(const QString& nome) const;

    // The column menu of a column, as the header's context menu shows it.
    QMenu* criarMenuColuna(int coluna, QWidget* pai);
    // The list of hidden columns to show again.
    void mostrarSeletorCampos();

signals:
    // The column menu's "Group By Box" item.
    void alternarCaixaAgrupamento();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const host::GridLocalizer* localizador_ = nullptr;
};

} // namespace korvo::station
