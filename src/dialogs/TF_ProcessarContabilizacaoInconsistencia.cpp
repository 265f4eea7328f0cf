#include "dialogs/TF_ProcessarContabilizacaoInconsistencia.h"

#include "dialogs/ApplicationExceptions.h"
#include "dialogs/DialogsStatements.h"
#include "host/TDataModule_Library.h"
#include "host/U_KORVO.h"
#include "platform/Error.h"
#include "platform/OleDate.h"

#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvo::dialogs {

namespace {

db::Database& dataBase() {
    if (!host::DataModule_Library)
        throw Error(QStringLiteral("The library's data module does not exist"));
    return host::DataModule_Library->Database1;
}

QString serverDate() {
    return OleDate::toDate(host::U_KORVO::DataHoraServidor())
        .toString(QStringLiteral("dd/MM/yyyy"));
}

QList<DataSetModel::Column> gridColumns() {
    using C = DataSetModel::Column;
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    return {
        C{QStringLiteral("CODIGO_EMPRESA"), TF_ProcessarContabilizacaoInconsistencia::tr("Empresa"),
          right},
        C{QStringLiteral("DATA"), TF_ProcessarContabilizacaoInconsistencia::tr("Data"), left},
        C{QStringLiteral("CHAVE"), TF_ProcessarContabilizacaoInconsistencia::tr("Chave"), right},
        C{QStringLiteral("ESPECIE"), TF_ProcessarContabilizacaoInconsistencia::tr("Espécie"), left},
        C{QStringLiteral("DOCUMENTO"), TF_ProcessarContabilizacaoInconsistencia::tr("Documento"),
          left},
        C{QStringLiteral("DESCRICAO"), TF_ProcessarContabilizacaoInconsistencia::tr("Descrição"),
          left},
    };
}

} // namespace

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget* parent)
    : TF_Single_Form5(parent), Q_Inconsistencia(dataBase(), DialogsStatements::Inconsistencia),
      DS_Inconsistencia(new DataSetModel(gridColumns(), this)), Relatorio(*DS_Inconsistencia) {
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    setWindowTitle(tr("Inconsistências Contábeis"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(885, 560);

    ToolButton1 = ToolBar1->addSeparator();
    B_Imprime =
        addToolButton(QStringLiteral("B_Imprime"), tr("&Imprime"), tr("Imprimir o relatório"));
    connect(B_Imprime, &QToolButton::clicked, this,
            ApplicationExceptions::slot(this,
                                        &TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick));
    createGrid();
    Relatorio.beforePrint = [this] { RelatorioBeforePrint(); };
    openQuery();
    FormCreate();
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia() {
    // Hiding the closing window moves the grid's header: the total must not follow it any more.
    disconnect(cxGrid1->horizontalHeader(), nullptr, this, nullptr);
}

void TF_ProcessarContabilizacaoInconsistencia::createGrid() {
    cxGrid1 = new QTableView(clientArea());
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setModel(DS_Inconsistencia);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->setAlternatingRowColors(true);
    cxGrid1->setWordWrap(false);
    cxGrid1->verticalHeader()->hide();
    cxGrid1->verticalHeader()->setDefaultSectionSize(cxGrid1->fontMetrics().height() + 6);
    cxGrid1->horizontalHeader()->setStretchLastSection(true);
    cxGrid1->setStyleSheet(QStringLiteral(
        "QTableView { gridline-color: #c5d3e8; alternate-background-color: #eef3fb; }"
        "QHeaderView::section { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
        "stop:0 #f7fafe, stop:1 #c4d6f0); border: 1px solid #9eb6dc; padding: 2px; }"));
    const int widths[] = {70, 80, 80, 70, 110};
    for (int column = 0; column < int(std::size(widths)); ++column)
        cxGrid1->setColumnWidth(column, widths[column]);
    clientLayout()->addWidget(cxGrid1, 1);

    // The footer of the grid: the row count under the first column.
    auto* footer = new QWidget(clientArea());
    footer->setFixedHeight(20);
    setWhiteBackground(footer);
    cxGrid1Total = new QLabel(footer);
    cxGrid1Total->setObjectName(QStringLiteral("cxGrid1Total"));
    cxGrid1Total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    clientLayout()->addWidget(footer);
    connect(cxGrid1->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this] { placeTotal(); });
    connect(cxGrid1->horizontalHeader(), &QHeaderView::geometriesChanged, this,
            [this] { placeTotal(); });
    connect(DS_Inconsistencia, &QAbstractItemModel::modelReset, this, [this] {
        cxGrid1Total->setText(tr("Total:") + QLocale().toString(DS_Inconsistencia->rowCount()));
    });
}

void TF_ProcessarContabilizacaoInconsistencia::placeTotal() {
    const QHeaderView* header = cxGrid1->horizontalHeader();
    const int left = cxGrid1->frameWidth() + header->sectionViewportPosition(0);
    cxGrid1Total->setGeometry(left, 0, header->sectionSize(0) - 3, 20);
}

void TF_ProcessarContabilizacaoInconsistencia::openQuery() {
    Q_Inconsistencia.open();
    DS_Inconsistencia->load(Q_Inconsistencia);
}

void TF_ProcessarContabilizacaoInconsistencia::reopenQuery() {
    Q_Inconsistencia.close();
    openQuery();
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate() {
    sEmpresaContabil =
        host::U_KORVO::RetornaNomeEmpresa(host::U_KORVO::RetornaEmpresa().toDouble());
    sPeriodoContabil = serverDate() + QStringLiteral(" a ") + serverDate();
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick() {
    Relatorio.printOnPrinter(this);
}

void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint() {
    Relatorio.pplbEmpresa = sEmpresaContabil;
    Relatorio.pplbPeriodo = sPeriodoContabil;
}

} // namespace korvo::dialogs
