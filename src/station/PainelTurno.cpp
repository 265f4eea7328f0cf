/*
 * Shows one set of shift figures as three tables, a rate line and a chart. mostrar keeps a copy of
 * the figures, passes the per-minute series to the chart and refills the tables from the copy.
 * That copy lets retraduzir rebuild the translated cells without new figures; the constructor ends
 * with it too, so captions and count rows exist before the first mostrar. The helpers at the top
 * give the tables the same look and format their cells.
 */
#include "station/PainelTurno.h"

#include "station/GraficoCaixasMinuto.h"

#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QTableWidget>
#include <QVBoxLayout>

namespace korvo::station {

namespace {

// Builds a table for reading only: no editing, selection or keyboard focus, so it never takes the
// focus from the rest of the window.
QTableWidget* tabela(QWidget* pai, const QString& nome, int colunas) {
    auto* t = new QTableWidget(0, colunas, pai);
    t->setObjectName(nome);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionMode(QAbstractItemView::NoSelection);
    t->setFocusPolicy(Qt::NoFocus);
    t->verticalHeader()->hide();
    // The hidden vertical header still sets the row height.
    t->verticalHeader()->setDefaultSectionSize(18);
    t->horizontalHeader()->setStretchLastSection(false);
    // This call sets the mode of all columns, so it must come before the stretch of column 0,
    // which it would otherwise overwrite. Column 0 then takes the width the others leave.
    t->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    t->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    t->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return t;
}

// The item has no owner until setItem hands it to a table, which deletes it when it is replaced or
// its row is removed.
QTableWidgetItem* celula(const QString& texto, bool numero) {
    auto* item = new QTableWidgetItem(texto);
    item->setTextAlignment((numero ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    return item;
}

// Grams stay visible and the separators follow the default locale: 12.5 reads "12,500" in
// Portuguese.
QString quilos(double valor) {
    return QLocale().toString(valor, 'f', 3);
}

} // namespace

PainelTurno::PainelTurno(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("pnTurno"));
    setFrameShape(QFrame::StyledPanel);
    auto* coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(4, 4, 4, 4);
    coluna->setSpacing(3);
    lbTitulo_ = titulo(QStringLiteral("lbTurno"));
    tbContagem = tabela(this, QStringLiteral("tbContagem"), 3);
    tbContagem->setRowCount(3);
    // Room for the header and the three fixed rows: four lines of 19 pixels plus 4 give 80. The
    // other two tables share the height that is left.
    tbContagem->setFixedHeight(4 * 19 + 4);
    lbCaixasMinuto = new QLabel(this);
    lbCaixasMinuto->setObjectName(QStringLiteral("lbCaixasMinuto"));
    grafico = new GraficoCaixasMinuto(this);
    lbRecusas_ = titulo(QStringLiteral("lbRecusas"));
    tbRecusas = tabela(this, QStringLiteral("tbRecusas"), 3);
    lbProdutos_ = titulo(QStringLiteral("lbProdutos"));
    tbProdutos = tabela(this, QStringLiteral("tbProdutos"), 5);
    coluna->addWidget(lbTitulo_);
    coluna->addWidget(tbContagem);
    coluna->addWidget(lbCaixasMinuto);
    coluna->addWidget(grafico);
    coluna->addWidget(lbRecusas_);
    coluna->addWidget(tbRecusas, 1);
    coluna->addWidget(lbProdutos_);
    coluna->addWidget(tbProdutos, 1);
    retraduzir();
}

QLabel* PainelTurno::titulo(const QString& nome) {
    auto* rotulo = new QLabel(this);
    rotulo->setObjectName(nome);
    QFont negrito = rotulo->font();
    negrito.setBold(true);
    rotulo->setFont(negrito);
    rotulo->setStyleSheet(QStringLiteral("color: #000080;"));
    return rotulo;
}

void PainelTurno::mostrar(const FigurasTurno& figuras) {
    figuras_ = figuras;
    grafico->mostrar(figuras.aceitasPorMinuto, figuras.recusadasPorMinuto);
    preencherContagem();
    preencherRecusas();
    preencherProdutos();
}

// Headings are set here and not in the constructor, so that a change of language reaches them.
void PainelTurno::retraduzir() {
    lbTitulo_->setText(tr("Números do turno"));
    lbRecusas_->setText(tr("Recusas por código"));
    lbProdutos_->setText(tr("Peso médio e sobrepeso por produto (dia)"));
    tbContagem->setHorizontalHeaderLabels({QString(), tr("Dia"), tr("Última hora")});
    tbRecusas->setHorizontalHeaderLabels({tr("Código"), tr("Dia"), tr("Última hora")});
    tbProdutos->setHorizontalHeaderLabels(
        {tr("Produto"), tr("Caixas"), tr("Peso médio"), tr("Sobrepeso kg"), tr("Sobrepeso %")});
    // These two hold translated words in their cells (the row names, the rate line, "Sem código").
    // The product rows hold only codes, descriptions and numbers, so they need no refill.
    preencherContagem();
    preencherRecusas();
}

// The three arrays run in parallel: index i is the same row in each. A new row needs an entry in
// all of them, a higher loop limit and a higher row count in the constructor, which also fixes the
// height.
void PainelTurno::preencherContagem() {
    const QString nomes[] = {tr("Aceitas"), tr("Recusadas"), tr("Sem etiqueta")};
    const int dia[] = {figuras_.dia.aceitas, figuras_.dia.recusadas, figuras_.dia.semEtiqueta};
    const int hora[] = {figuras_.ultimaHora.aceitas, figuras_.ultimaHora.recusadas,
                        figuras_.ultimaHora.semEtiqueta};
    for (int i = 0; i < 3; ++i) {
        tbContagem->setItem(i, 0, celula(nomes[i], false));
        tbContagem->setItem(i, 1, celula(QString::number(dia[i]), true));
        tbContagem->setItem(i, 2, celula(QString::number(hora[i]), true));
    }
    lbCaixasMinuto->setText(tr("Caixas por minuto (última hora): %1")
                                .arg(QLocale().toString(figuras_.caixasPorMinuto(), 'f', 2)));
}

void PainelTurno::preencherRecusas() {
    tbRecusas->setRowCount(static_cast<int>(figuras_.recusas.size()));
    for (int i = 0; i < figuras_.recusas.size(); ++i) {
        const FigurasTurno::Recusa& r = figuras_.recusas.at(i);
        tbRecusas->setItem(i, 0, celula(r.codigo.isEmpty() ? tr("Sem código") : r.codigo, false));
        tbRecusas->setItem(i, 1, celula(QString::number(r.dia), true));
        tbRecusas->setItem(i, 2, celula(QString::number(r.ultimaHora), true));
    }
}

void PainelTurno::preencherProdutos() {
    tbProdutos->setRowCount(static_cast<int>(figuras_.produtos.size()));
    for (int i = 0; i < figuras_.produtos.size(); ++i) {
        const FigurasTurno::Produto& p = figuras_.produtos.at(i);
        auto* produto = celula(p.codigo + QStringLiteral(" ") + p.descricao, false);
        // The stretched column may cut a long description short; the tooltip gives it whole.
        produto->setToolTip(p.descricao);
        tbProdutos->setItem(i, 0, produto);
        tbProdutos->setItem(i, 1, celula(QString::number(p.caixas), true));
        tbProdutos->setItem(i, 2, celula(quilos(p.pesoMedio), true));
        // Without any box counted in caixasComLimite there is no give-away to state, so both
        // columns show "-" and not a misleading zero. A product with 40 boxes and none of them
        // counted there still shows its 40 and its mean weight.
        const bool comLimite = p.caixasComLimite > 0;
        tbProdutos->setItem(i, 3,
                            celula(comLimite ? quilos(p.sobrepeso) : QStringLiteral("-"), true));
        tbProdutos->setItem(
            i, 4,
            celula(comLimite ? QLocale().toString(p.percentual, 'f', 1) : QStringLiteral("-"),
                   true));
    }
}

} // namespace korvo::station
