/*
 * Extends a table view with a header context menu, a column chooser and a text for the empty grid.
 * A right click on the header builds a fresh menu for the column under the pointer, and its
 * actions work on the view or emit a signal for the group box. Every caption goes through texto()
 * at the moment it is needed, so a localizer set later applies to the next menu, dialog or
 * repaint.
 */
#include "station/GradeRegistros.h"

#include "host/GridLocalizer.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

namespace korvo::station {

GradeRegistros::GradeRegistros(QWidget* parent) : QTableView(parent) {
    horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(horizontalHeader(), &QHeaderView::customContextMenuRequested, this,
            [this](const QPoint& ponto) {
                // logicalIndexAt gives -1 to the right of the last column; the menu then opens
                // with its column actions disabled.
                QMenu* menu = criarMenuColuna(horizontalHeader()->logicalIndexAt(ponto), this);
                // popup() returns at once, so the menu has to delete itself when closed; otherwise
                // each right click would leave one more child on the grid.
                menu->setAttribute(Qt::WA_DeleteOnClose);
                menu->popup(horizontalHeader()->mapToGlobal(ponto));
            });
}

// The pointer is kept without ownership, so the localizer must outlive its use here. The repaint
// renews the empty-grid text.
void GradeRegistros::setLocalizador(const host::GridLocalizer* localizador) {
    localizador_ = localizador;
    viewport()->update();
}

QString GradeRegistros::texto(const QString& nome) const {
    return localizador_ ? localizador_->text(nome) : host::GridLocalizer::builtInText(nome);
}

// The caller decides the menu's lifetime through pai. Actions hold the column by value, so they
// act on the one clicked even if the pointer has moved since.
QMenu* GradeRegistros::criarMenuColuna(int coluna, QWidget* pai) {
    auto* menu = new QMenu(pai);
    menu->setObjectName(QStringLiteral("menuColuna"));
    // The translation key doubles as the action's object name, which stays the same whatever
    // language the caption is in.
    auto acao = [this, menu](const char* nome, auto&& fazer) {
        QAction* a = menu->addAction(texto(QString::fromLatin1(nome)));
        a->setObjectName(QString::fromLatin1(nome));
        connect(a, &QAction::triggered, this, fazer);
        return a;
    };
    const bool temColuna = coluna >= 0;
    acao("cxSGridSortColumnAsc", [this, coluna] {
        sortByColumn(coluna, Qt::AscendingOrder);
    })->setEnabled(temColuna);
    acao("cxSGridSortColumnDesc", [this, coluna] {
        sortByColumn(coluna, Qt::DescendingOrder);
    })->setEnabled(temColuna);
    acao("cxSGridClearSorting", [this] {
        // Column -1 is Qt's convention for no sorting; what order results is up to the model.
        if (model())
            model()->sort(-1);
        horizontalHeader()->setSortIndicatorShown(false);
    });
    menu->addSeparator();
    acao("cxSGridGroupByBox", [this] { emit alternarCaixaAgrupamento(); });
    menu->addSeparator();
    acao("cxSGridRemoveColumn", [this, coluna] { hideColumn(coluna); })->setEnabled(temColuna);
    acao("cxSGridFieldChooser", [this] { mostrarSeletorCampos(); });
    menu->addSeparator();
    acao("cxSGridBestFit", [this, coluna] {
        resizeColumnToContents(coluna);
    })->setEnabled(temColuna);
    acao("cxSGridBestFitAllColumns", [this] { resizeColumnsToContents(); });
    return menu;
}

void GradeRegistros::mostrarSeletorCampos() {
    if (!model())
        return;
    QDialog dialogo(this);
    dialogo.setObjectName(QStringLiteral("F_SeletorCampos"));
    dialogo.setWindowTitle(texto(QStringLiteral("scxGridCustomizationFormCaption")));
    auto* coluna = new QVBoxLayout(&dialogo);
    auto* lista = new QListWidget(&dialogo);
    // One item per logical column, hidden ones included, so that a list row equals its column
    // number when the choice is applied below.
    for (int c = 0; c < model()->columnCount(); ++c) {
        auto* item = new QListWidgetItem(model()->headerData(c, Qt::Horizontal).toString(), lista);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(isColumnHidden(c) ? Qt::Unchecked : Qt::Checked);
    }
    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialogo);
    connect(botoes, &QDialogButtonBox::accepted, &dialogo, &QDialog::accept);
    connect(botoes, &QDialogButtonBox::rejected, &dialogo, &QDialog::reject);
    coluna->addWidget(lista);
    coluna->addWidget(botoes);
    // Checks change nothing until OK: cancelling leaves the columns as they were.
    if (dialogo.exec() != QDialog::Accepted)
        return;
    for (int c = 0; c < lista->count(); ++c)
        setColumnHidden(c, lista->item(c)->checkState() != Qt::Checked);
}

// An empty grid says so in the middle of its area, as the plant's grids do.
void GradeRegistros::paintEvent(QPaintEvent* event) {
    // The base class paints first, so the text lands on top of the empty background.
    QTableView::paintEvent(event);
    if (!model() || model()->rowCount() > 0)
        return;
    QPainter p(viewport());
    p.setPen(palette().color(QPalette::Disabled, QPalette::Text));
    p.drawText(viewport()->rect().adjusted(0, 24, 0, 0), Qt::AlignHCenter | Qt::AlignTop,
               texto(QStringLiteral("scxGridNoDataInfoText")));
}

} // namespace korvo::station
