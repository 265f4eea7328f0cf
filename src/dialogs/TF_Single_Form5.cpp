#include "dialogs/TF_Single_Form5.h"

#include "dialogs/TDBGrid.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QToolButton>

namespace korvo::dialogs {

namespace {

bool isMemo(const QWidget* widget) {
    return qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QTextEdit*>(widget);
}

// Enter in the data-aware grid: the next column, and from the last one back to the first.
void moveToNextColumn(TDBGrid& grid) {
    const QAbstractItemModel* model = grid.model();
    if (!model || model->columnCount() == 0)
        return;
    QModelIndex current = grid.currentIndex();
    const int row = current.isValid() ? current.row() : 0;
    const int column = current.isValid() ? current.column() + 1 : 0;
    grid.setCurrentIndex(model->index(row, column < model->columnCount() ? column : 0));
}

} // namespace

TF_Single_Form5::TF_Single_Form5(QWidget* parent) : TF_Global_Form5(parent) {
    setObjectName(QStringLiteral("F_Single_Form5"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setSizeGripEnabled(true);
    QPalette text = palette();
    text.setColor(QPalette::WindowText, Qt::black);
    setPalette(text);

    B_Sair = addToolButton(QStringLiteral("B_Sair"), tr("&Sair"), tr("Fechar a tela"), 65);
    connect(B_Sair, &QToolButton::clicked, this, &TF_Single_Form5::B_SairClick);

    PopupMenu3 = new QMenu(this);
    Sair1 = PopupMenu3->addAction(tr("&Sair"));
    Sair1->setShortcut(Qt::Key_Escape);
    addAction(Sair1);
    connect(Sair1, &QAction::triggered, this, &TF_Single_Form5::Sair1Click);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu3->popup(mapToGlobal(at)); });

    // Key preview: the form sees every key of its controls first.
    qApp->installEventFilter(this);
    FormCreate();
}

void TF_Single_Form5::B_SairClick() {
    close();
}

void TF_Single_Form5::Sair1Click() {
    B_Sair->click();
}

void TF_Single_Form5::FormCreate() {
    QCoreApplication::processEvents();
}

bool TF_Single_Form5::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && isKeyForThisForm(watched) &&
        FormKeyPress(*static_cast<QKeyEvent*>(event)))
        return true;
    return TF_Global_Form5::eventFilter(watched, event);
}

bool TF_Single_Form5::isKeyForThisForm(QObject* receiver) const {
    const auto* widget = qobject_cast<const QWidget*>(receiver);
    return widget && widget->window() == this;
}

bool TF_Single_Form5::FormKeyPress(QKeyEvent& key) {
    if (key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter)
        return false;
    QWidget* focused = QApplication::focusWidget();
    if (auto* grid = qobject_cast<TDBGrid*>(focused)) {
        moveToNextColumn(*grid);
        return true;
    }
    if (isMemo(focused))
        return false; // a memo types a new line
    focusNextPrevChild(true);
    return true;
}

} // namespace korvo::dialogs
