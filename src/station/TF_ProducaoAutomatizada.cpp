/*
 * Builds the operator's window for an automated production line and ties it to a
 * StationController, which holds the state and does the work. Operator actions go down to the
 * controller; its signals come back and refresh the progress text, the start button, the grid, the
 * label panel and the shift figures. The first show runs FormShow, which loads the lines, the date
 * and the station and then applies a stored preselection. A close is refused while a cycle runs,
 * unless Encerrar asked for it. The window counts as finished when the controller emits released,
 * which ends ShowModal or deletes a window opened by Show.
 */
#include "station/TF_ProducaoAutomatizada.h"

#include "dialogs/ApplicationExceptions.h"
#include "dialogs/TF_Preview.h"
#include "host/TDataModule_Library.h"
#include "host/U_KORVO.h"
#include "platform/OleDate.h"
#include "production/TabelaErros.h"
#include "station/FigurasTurno.h"
#include "station/GradeRegistros.h"
#include "station/NotificadorJanela.h"
#include "station/PainelEtiqueta.h"
#include "station/PainelTurno.h"
#include "station/RegistrosProducaoModel.h"
#include "station/RelatorioTabelaErros.h"
#include "station/StationController.h"
#include "station/StationLog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QEventLoop>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace korvo::station {

using dialogs::ApplicationExceptions;

namespace {

// Has to match the context written in the QT_TRANSLATE_NOOP entries below: translations are looked
// up by context and text together, and with another context the lookup would give back the source
// text.
constexpr const char* kContexto = "korvo::station::TF_ProducaoAutomatizada";

// What the controller and the cycle report in Portuguese (they are recorded and compared as
// such) and the operator reads in the screen language.
[[maybe_unused]] const char* const kTextosDaEstacao[] = {
    QT_TRANSLATE_NOOP("korvo::station::TF_ProducaoAutomatizada",
                      "Aguardando iniciar o processo..."),
    QT_TRANSLATE_NOOP("korvo::station::TF_ProducaoAutomatizada", "Aguardando a pesagem..."),
    QT_TRANSLATE_NOOP("korvo::station::TF_ProducaoAutomatizada", "Parado"),
    QT_TRANSLATE_NOOP("korvo::station::TF_ProducaoAutomatizada", "ERP Disponível - Aguardando..."),
    QT_TRANSLATE_NOOP("korvo::station::TF_ProducaoAutomatizada",
                      "ERP Disponível - Aguardando Retorno Server Aplipack..."),
    QT_TRANSLATE_NOOP("korvo::station::TF_ProducaoAutomatizada",
                      "ERP Disponível - Aguardando Retorno..."),
    QT_TRANSLATE_NOOP("korvo::station::TF_ProducaoAutomatizada", "Lendo Peso..."),
    QT_TRANSLATE_NOOP("korvo::station::TF_ProducaoAutomatizada", "Executando Processo..."),
    QT_TRANSLATE_NOOP("korvo::station::TF_ProducaoAutomatizada", "Processando Retorno..."),
    QT_TRANSLATE_NOOP("korvo::station::TF_ProducaoAutomatizada", "Produção Automática - Asuan"),
    QT_TRANSLATE_NOOP("korvo::station::TF_ProducaoAutomatizada",
                      "Produção Automática - Conexão Balança/Leitor Serial"),
    // What a network printer says of itself after a failed label (labels::SituacaoZebra).
    QT_TRANSLATE_NOOP("korvo::station::TF_ProducaoAutomatizada", "Impressora sem comunicação"),
    QT_TRANSLATE_NOOP("korvo::station::TF_ProducaoAutomatizada", "Cabeça aberta"),
    QT_TRANSLATE_NOOP("korvo::station::TF_ProducaoAutomatizada", "Impressora sem papel"),
    QT_TRANSLATE_NOOP("korvo::station::TF_ProducaoAutomatizada", "Impressora sem ribbon"),
    QT_TRANSLATE_NOOP("korvo::station::TF_ProducaoAutomatizada", "Impressora pausada"),
    QT_TRANSLATE_NOOP("korvo::station::TF_ProducaoAutomatizada", "Cabeça superaquecida"),
    QT_TRANSLATE_NOOP("korvo::station::TF_ProducaoAutomatizada", "Cabeça fria"),
    QT_TRANSLATE_NOOP("korvo::station::TF_ProducaoAutomatizada",
                      "Memória da impressora corrompida"),
    QT_TRANSLATE_NOOP("korvo::station::TF_ProducaoAutomatizada",
                      "Memória de recepção da impressora cheia"),
};
// Used both to split and to join in traduzir, so a text with no translated part comes back
// unchanged.
const QString kSeparadorSituacoes = QStringLiteral(" - ");

// Compared with the controller's untranslated text to choose the colour of the progress line, and
// shown when the controller has no progress text yet.
const QString kParado = QStringLiteral("Parado");
// The date editor shows nothing for this date: no production date.
const QDate kDataVazia(1899, 12, 30);
// The same navy as the #000080 in the style sheet of the labels in criarTopo; the two are written
// separately, so a change of colour has to be made in both.
const QColor kCorLegendaTexto(0, 0, 128);

// Sizes are in pixels, so the text does not grow with the screen's DPI as point sizes do. The
// second family serves systems where the first is not installed; other attributes of the base font
// are kept.
QFont fontePixels(const QFont& base, int pixels, bool negrito = false) {
    QFont fonte = base;
    fonte.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")});
    fonte.setPixelSize(pixels);
    fonte.setBold(negrito);
    return fonte;
}

// A plain child widget does not paint its Window colour by itself, so without the auto-fill the
// palette change would not be seen.
void pintarFundo(QWidget* widget, const QColor& cor) {
    QPalette paleta = widget->palette();
    paleta.setColor(QPalette::Window, cor);
    widget->setPalette(paleta);
    widget->setAutoFillBackground(true);
}

// Makes one square of the colour legend. The parent owns it, and the caller passes in the colour
// so that the legend can use the very constants of the model.
QFrame* caixaDeCor(QWidget* pai, const QString& nome, const QColor& cor) {
    auto* caixa = new QFrame(pai);
    caixa->setObjectName(nome);
    caixa->setFixedSize(18, 18);
    caixa->setFrameShape(QFrame::Box);
    pintarFundo(caixa, cor);
    return caixa;
}

// The platform's flat button: no frame until pointed at, a hint instead of a caption.
QToolButton* botaoPlano(QWidget* pai, const QString& nome, QStyle::StandardPixmap icone) {
    auto* botao = new QToolButton(pai);
    botao->setObjectName(nome);
    botao->setAutoRaise(true);
    botao->setIcon(pai->style()->standardIcon(icone));
    botao->setIconSize(QSize(32, 32));
    botao->setFixedSize(48, 48);
    return botao;
}

} // namespace

// The start panel is green when a press would start a cycle and red when it would stop one.
const QColor TF_ProducaoAutomatizada::kCorIniciar(0x00, 0x80, 0x00);
const QColor TF_ProducaoAutomatizada::kCorParar(0xCC, 0x00, 0x00);
// Takes precedence over the other two: a panel that cannot be pressed is grey even while a cycle
// runs.
const QColor TF_ProducaoAutomatizada::kCorDesabilitado(0xA0, 0xA0, 0xA4);

// The order of the steps matters. The controller and the model exist before the controls, since
// the grid takes the model and some controls call the controller. The controls exist before
// ligarController and retraduzir, which use them without a null check. The database is held by
// reference and is queried again at each refresh, so it has to outlive the window.
TF_ProducaoAutomatizada::TF_ProducaoAutomatizada(db::Database& database,
                                                 OperatorNotifier* notificador, QWidget* parent)
    : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("F_ProducaoAutomatizada"));
    // A notifier passed in stays the caller's; without one the window makes its own and keeps it
    // in a member, because the controller receives a plain reference.
    if (!notificador) {
        notificadorProprio_ = std::make_unique<NotificadorJanela>(this);
        notificador = notificadorProprio_.get();
    }
    controller_ = std::make_unique<StationController>(database, *notificador);
    modelo_ = new RegistrosProducaoModel(this);
    criarControles();
    ligarController();
    retraduzir();
    // Gives the window its idle frame before it is first shown, so that the native window is
    // created with the right buttons.
    aplicarBordas(false);
    resize(1280, 800);
    // Keys reach the window before its controls (F10 wherever the focus is).
    qApp->installEventFilter(this);
}

// The filter installed on the application needs no removal here, as Qt drops a filter object when
// it is destroyed.
TF_ProducaoAutomatizada::~TF_ProducaoAutomatizada() {
    // The controller goes first: its handlers may still name the widgets.
    controller_.reset();
}

// ---- controls -----------------------------------------------------------------------------------

void TF_ProducaoAutomatizada::criarControles() {
    // Stacks the window from top to bottom. The middle part with the grid is the one item with a
    // stretch factor, so it takes the spare height when the window grows.
    auto* coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(6, 6, 6, 6);
    coluna->setSpacing(6);
    coluna->addWidget(criarTopo());

    edtprogresso = new QLineEdit(this);
    edtprogresso->setObjectName(QStringLiteral("edtprogresso"));
    edtprogresso->setReadOnly(true);
    // A display only: it must not take the keyboard focus from the controls that the operator
    // uses.
    edtprogresso->setFocusPolicy(Qt::NoFocus);
    edtprogresso->setFont(fontePixels(font(), 32, true));
    edtprogresso->setText(kParado);
    // Called by hand because the colour is not tied to the editor's own text signal; the method
    // needs the untranslated text, which the editor does not hold.
    edtprogressoChange(kParado);
    coluna->addWidget(edtprogresso);

    coluna->addWidget(criarGradeEBotoes(), 1);
    coluna->addWidget(criarLog());
    coluna->addWidget(criarLegenda());
}

// Lays captions in row 0 and their editors in row 1, with the start panel across both rows. Column
// 4 holds nothing and has a stretch factor, so it shares the spare width with the line list.
QWidget* TF_ProducaoAutomatizada::criarTopo() {
    auto* topo = new QFrame(this);
    topo->setObjectName(QStringLiteral("pnTopo"));
    auto* grade = new QGridLayout(topo);
    grade->setContentsMargins(0, 0, 0, 0);
    grade->setHorizontalSpacing(12);
    grade->setVerticalSpacing(2);

    const QFont rotulo = fontePixels(font(), 13, true);
    const QFont campo = fontePixels(font(), 20);
    Label1 = new QLabel(topo);
    Label1->setObjectName(QStringLiteral("Label1"));
    DBLookupComboBox1 = new QComboBox(topo);
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    DBLookupComboBox1->setMinimumWidth(420);
    Label2 = new QLabel(topo);
    Label2->setObjectName(QStringLiteral("Label2"));
    cxDateEdit1 = new QDateEdit(topo);
    cxDateEdit1->setObjectName(QStringLiteral("cxDateEdit1"));
    cxDateEdit1->setCalendarPopup(true);
    cxDateEdit1->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    // A date editor shows its special text when the date equals the minimum, so the empty date has
    // to be the minimum.
    cxDateEdit1->setMinimumDate(kDataVazia);
    // A single space rather than an empty string, because an empty special text switches the
    // feature off and the editor would show 30/12/1899.
    cxDateEdit1->setSpecialValueText(QStringLiteral(" "));
    cxDateEdit1->setDate(kDataVazia);
    cxDateEdit1->setMinimumWidth(170);
    Label3 = new QLabel(topo);
    Label3->setObjectName(QStringLiteral("Label3"));
    edtestacao = new QLineEdit(topo);
    edtestacao->setObjectName(QStringLiteral("edtestacao"));
    edtestacao->setReadOnly(true);
    edtestacao->setMinimumWidth(200);
    for (QLabel* label : {Label1, Label2, Label3}) {
        label->setFont(rotulo);
        label->setStyleSheet(QStringLiteral("color: #000080;"));
    }
    for (QWidget* editor : {static_cast<QWidget*>(DBLookupComboBox1),
                            static_cast<QWidget*>(cxDateEdit1), static_cast<QWidget*>(edtestacao)})
        editor->setFont(campo);

    grade->addWidget(Label1, 0, 0);
    grade->addWidget(DBLookupComboBox1, 1, 0);
    grade->addWidget(Label2, 0, 1);
    grade->addWidget(cxDateEdit1, 1, 1);
    grade->addWidget(Label3, 0, 2);
    grade->addWidget(edtestacao, 1, 2);
    grade->addWidget(criarPainelInicio(), 0, 3, 2, 1);
    grade->setColumnStretch(0, 3);
    grade->setColumnStretch(4, 1);

    // The signal also fires when code fills or resets the list. preenchendo_ marks those moments,
    // so that a refill does not reach the controller as a choice of the operator.
    connect(DBLookupComboBox1, &QComboBox::currentIndexChanged, this, [this] {
        if (!preenchendo_)
            ApplicationExceptions::guard(this, [this] { DBLookupComboBox1CloseUp(); });
    });
    // Muted in the same way while mostrarDataProducao writes the controller's own date into the
    // editor.
    connect(cxDateEdit1, &QDateEdit::dateChanged, this, [this] {
        if (!preenchendo_)
            ApplicationExceptions::guard(this, [this] { cxDateEdit1PropertiesEditValueChanged(); });
    });
    return topo;
}

// The colour belongs to the panel and shows through the flat button on it. The panel, not the
// button, is enabled and disabled; its child follows, and other methods ask the panel whether a
// start or stop is allowed.
QWidget* TF_ProducaoAutomatizada::criarPainelInicio() {
    pnInicio = new QFrame(this);
    pnInicio->setObjectName(QStringLiteral("pnInicio"));
    pnInicio->setFixedSize(190, 64);
    pnInicio->setFrameShape(QFrame::Panel);
    pnInicio->setFrameShadow(QFrame::Raised);
    // Grey until the first AtualizarBotaoInicio, which FormShow calls once the controller has
    // loaded its state.
    pintarFundo(pnInicio, kCorDesabilitado);
    auto* camada = new QVBoxLayout(pnInicio);
    camada->setContentsMargins(2, 2, 2, 2);
    btnInicio = new QPushButton(pnInicio);
    btnInicio->setObjectName(QStringLiteral("btnInicio"));
    btnInicio->setFlat(true);
    btnInicio->setCursor(Qt::PointingHandCursor);
    btnInicio->setFont(fontePixels(font(), 20, true));
    btnInicio->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The text is white on the green and red panel; the disabled group needs a colour of its own,
    // used when the panel is disabled and the button with it.
    QPalette paleta = btnInicio->palette();
    paleta.setColor(QPalette::ButtonText, Qt::white);
    paleta.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0xE0, 0xE0, 0xE0));
    btnInicio->setPalette(paleta);
    camada->addWidget(btnInicio);
    connect(btnInicio, &QPushButton::clicked, this,
            ApplicationExceptions::slot(this, &TF_ProducaoAutomatizada::btnInicioClick));
    return pnInicio;
}

QWidget* TF_ProducaoAutomatizada::criarGradeEBotoes() {
    auto* meio = new QWidget(this);
    auto* linha = new QHBoxLayout(meio);
    linha->setContentsMargins(0, 0, 0, 0);

    auto* gradeEAgrupamento = new QVBoxLayout;
    gradeEAgrupamento->setSpacing(0);
    cxGrid1GroupBox = new QLabel(meio);
    cxGrid1GroupBox->setObjectName(QStringLiteral("cxGrid1GroupBox"));
    cxGrid1GroupBox->setFrameShape(QFrame::StyledPanel);
    cxGrid1GroupBox->setMinimumHeight(28);
    cxGrid1GroupBox->hide();
    cxGrid1DBTableView1 = new GradeRegistros(meio);
    cxGrid1DBTableView1->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    // Must come before ligarGrade: setModel gives the view a new selection model, and ligarGrade
    // connects to the one in place. Setting another model later would leave that connection on the
    // old one.
    cxGrid1DBTableView1->setModel(modelo_);
    cxGrid1DBTableView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1DBTableView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1DBTableView1->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGrid1DBTableView1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    cxGrid1DBTableView1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    cxGrid1DBTableView1->setWordWrap(false);
    cxGrid1DBTableView1->verticalHeader()->hide();
    cxGrid1DBTableView1->verticalHeader()->setDefaultSectionSize(22);
    cxGrid1DBTableView1->horizontalHeader()->setHighlightSections(false);
    // Widths are given by position, so section i of the grid has to be entry i of the model's
    // column list.
    const QList<RegistrosProducaoModel::Coluna>& colunas = RegistrosProducaoModel::colunas();
    for (int i = 0; i < colunas.size(); ++i)
        cxGrid1DBTableView1->setColumnWidth(i, colunas.at(i).largura);
    gradeEAgrupamento->addWidget(cxGrid1GroupBox);
    gradeEAgrupamento->addWidget(cxGrid1DBTableView1, 1);
    linha->addLayout(gradeEAgrupamento, 1);
    linha->addWidget(criarColunaDireita());
    // Comes after the model has been set and the group box label created, as it connects to both.
    ligarGrade();

    auto* direita = new QVBoxLayout;
    btnatualizar = botaoPlano(meio, QStringLiteral("btnatualizar"), QStyle::SP_BrowserReload);
    btnTabelaErros =
        botaoPlano(meio, QStringLiteral("btnTabelaErros"), QStyle::SP_FileDialogDetailedView);
    direita->addWidget(btnatualizar);
    direita->addWidget(btnTabelaErros);
    direita->addStretch();
    linha->addLayout(direita);
    connect(btnatualizar, &QToolButton::clicked, this,
            ApplicationExceptions::slot(this, &TF_ProducaoAutomatizada::btnatualizarClick));
    connect(btnTabelaErros, &QToolButton::clicked, this,
            ApplicationExceptions::slot(this, &TF_ProducaoAutomatizada::btnTabelaErrosClick));
    return meio;
}

// The width is fixed, so the grid alone gains or loses when the window is resized. The heights are
// shared 4 to 6: of 800 spare pixels, about 320 go to the label and 480 to the shift figures.
QWidget* TF_ProducaoAutomatizada::criarColunaDireita() {
    auto* coluna = new QWidget(this);
    coluna->setObjectName(QStringLiteral("pnDireita"));
    coluna->setFixedWidth(430);
    auto* camada = new QVBoxLayout(coluna);
    camada->setContentsMargins(0, 0, 0, 0);
    pnEtiqueta = new PainelEtiqueta(coluna);
    pnTurno = new PainelTurno(coluna);
    camada->addWidget(pnEtiqueta, 4);
    camada->addWidget(pnTurno, 6);
    return coluna;
}

// The grid's own texts, its row menu with the reprint (also Ctrl+P) and the preview of the
// selected record.
void TF_ProducaoAutomatizada::ligarGrade() {
    // The library module may be absent, in which case the grid is left without a localizer.
    if (host::DataModule_Library)
        cxGrid1DBTableView1->setLocalizador(&host::DataModule_Library->cxLocalizer);
    connect(cxGrid1DBTableView1, &GradeRegistros::alternarCaixaAgrupamento, this,
            [this] { cxGrid1GroupBox->setVisible(!cxGrid1GroupBox->isVisible()); });
    // One action serves both the row menu and the shortcut, so enabling or disabling it in
    // registroSelecionado governs both at once.
    actReimprimir = new QAction(this);
    actReimprimir->setObjectName(QStringLiteral("actReimprimir"));
    actReimprimir->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    actReimprimir->setShortcutContext(Qt::WindowShortcut);
    actReimprimir->setEnabled(false); // until a row with a label is selected
    // A shortcut works only for an action attached to a widget. The row menu exists just while it
    // is open, so the window holds the action.
    addAction(actReimprimir);
    connect(actReimprimir, &QAction::triggered, this,
            ApplicationExceptions::slot(this, &TF_ProducaoAutomatizada::ReimprimirEtiquetaClick));
    // With this policy a right click arrives as a signal carrying the position, from which the row
    // is found.
    cxGrid1DBTableView1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(cxGrid1DBTableView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& ponto) {
                // A click on the empty area below the rows opens no menu.
                if (!cxGrid1DBTableView1->indexAt(ponto).isValid())
                    return;
                auto* menu = new QMenu(this);
                // popup returns at once, so the menu cannot be a local object; it deletes itself
                // when closed. The action survives, as a menu does not own an action that was made
                // elsewhere.
                menu->setAttribute(Qt::WA_DeleteOnClose);
                menu->addAction(actReimprimir);
                // For a scrolling view the position is relative to the viewport, not to the whole
                // grid, so the viewport has to do the conversion.
                menu->popup(cxGrid1DBTableView1->viewport()->mapToGlobal(ponto));
            });
    connect(cxGrid1DBTableView1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { ApplicationExceptions::guard(this, [this] { registroSelecionado(); }); });
}

// Both the panel and the memo start hidden; cbMonitorarClick shows and hides the two together.
QWidget* TF_ProducaoAutomatizada::criarLog() {
    pnlLog = new QFrame(this);
    pnlLog->setObjectName(QStringLiteral("pnlLog"));
    pnlLog->setFixedHeight(160);
    auto* camada = new QVBoxLayout(pnlLog);
    camada->setContentsMargins(0, 0, 0, 0);
    mmMonitorar = new QPlainTextEdit(pnlLog);
    mmMonitorar->setObjectName(QStringLiteral("mmMonitorar"));
    mmMonitorar->setReadOnly(true);
    camada->addWidget(mmMonitorar);
    mmMonitorar->hide();
    pnlLog->hide();
    return pnlLog;
}

// The two coloured squares take their colours from the model's constants, so the legend and the
// grid cannot drift apart.
QWidget* TF_ProducaoAutomatizada::criarLegenda() {
    pnLegenda = new QFrame(this);
    pnLegenda->setObjectName(QStringLiteral("pnLegenda"));
    auto* linha = new QHBoxLayout(pnLegenda);
    linha->setContentsMargins(2, 2, 2, 2);
    linha->setSpacing(6);
    lbLegendas = new QLabel(pnLegenda);
    lbLegendas->setFont(fontePixels(font(), 13, true));
    pnERROR_9999 = caixaDeCor(pnLegenda, QStringLiteral("pnERROR_9999"),
                              RegistrosProducaoModel::kCorErroGeral);
    lbErrosGerais = new QLabel(pnLegenda);
    pnERROR_0005 = caixaDeCor(pnLegenda, QStringLiteral("pnERROR_0005"),
                              RegistrosProducaoModel::kCorCaixaUsada);
    lbCaixaUsada = new QLabel(pnLegenda);
    lbF10 = new QLabel(pnLegenda);
    lbF10->setFont(fontePixels(font(), 13, true));
    lbPararAsuan = new QLabel(pnLegenda);
    cbReiniciaThread = new QCheckBox(pnLegenda);
    cbReiniciaThread->setObjectName(QStringLiteral("cbReiniciaThread"));
    cbMonitorar = new QCheckBox(pnLegenda);
    cbMonitorar->setObjectName(QStringLiteral("cbMonitorar"));
    for (QLabel* texto : {lbLegendas, lbErrosGerais, lbCaixaUsada, lbF10, lbPararAsuan}) {
        QPalette paleta = texto->palette();
        paleta.setColor(QPalette::WindowText, kCorLegendaTexto);
        texto->setPalette(paleta);
    }
    linha->addWidget(lbLegendas);
    linha->addSpacing(8);
    linha->addWidget(pnERROR_9999);
    linha->addWidget(lbErrosGerais);
    linha->addSpacing(16);
    linha->addWidget(pnERROR_0005);
    linha->addWidget(lbCaixaUsada);
    linha->addSpacing(16);
    linha->addWidget(lbF10);
    linha->addWidget(lbPararAsuan);
    linha->addStretch();
    linha->addWidget(cbReiniciaThread);
    linha->addWidget(cbMonitorar);
    // These four are hidden but have to exist all the same: retraduzir sets their texts, and the
    // connections below use the two check boxes.
    for (QWidget* oculto :
         {static_cast<QWidget*>(lbF10), static_cast<QWidget*>(lbPararAsuan),
          static_cast<QWidget*>(cbReiniciaThread), static_cast<QWidget*>(cbMonitorar)})
        oculto->hide();
    // toggled rather than clicked, so that a change made by code takes the same path as one made
    // by the operator.
    connect(cbMonitorar, &QCheckBox::toggled, this,
            [this] { ApplicationExceptions::guard(this, [this] { cbMonitorarClick(); }); });
    connect(cbReiniciaThread, &QCheckBox::toggled, this,
            [this](bool marcado) { controller_->setReiniciaThread(marcado); });
    return pnLegenda;
}

// Sets every text that depends on the language, once at the end of construction and again at each
// language change. The texts that also depend on the state, such as Iniciar or Parar, are worked
// out from the controller, not from what is shown, so a change of language in the middle of a
// cycle keeps the right one.
void TF_ProducaoAutomatizada::retraduzir() {
    Label1->setText(tr("Linha de Produção"));
    Label2->setText(tr("Data de Produção"));
    Label3->setText(tr("Estação de Trabalho"));
    btnatualizar->setToolTip(tr("Atualiza Informações"));
    btnTabelaErros->setToolTip(tr("Tabela de Erros PLC/ERP"));
    lbLegendas->setText(tr("Legendas:"));
    lbErrosGerais->setText(tr("Erros gerais"));
    lbCaixaUsada->setText(tr("Caixa já utilizada"));
    lbF10->setText(tr("F10"));
    lbPararAsuan->setText(tr("- Parar Automação Asuan"));
    cbReiniciaThread->setText(tr("Reiniciar Processo Automaticamente"));
    cbMonitorar->setText(tr("Monitorar"));
    actReimprimir->setText(tr("Reimprimir etiqueta"));
    cxGrid1GroupBox->setText(QStringLiteral("  ") + cxGrid1DBTableView1->texto(QStringLiteral(
                                                        "scxGridGroupByBoxCaption")));
    pnEtiqueta->retraduzir();
    pnTurno->retraduzir();
    btnInicio->setText(controller_->executando() ? tr("Parar") : tr("Iniciar"));
    // Starts from the controller's untranslated text, since the editor may hold a translation into
    // the previous language. The colour needs no update, as the state behind it is the same.
    edtprogresso->setText(
        traduzir(controller_->edtprogresso().isEmpty() ? kParado : controller_->edtprogresso()));
    // Before the first show the title is left alone; FormShow sets it once the controller has been
    // through its own FormShow.
    if (mostrada_)
        setWindowTitle(traduzir(controller_->caption()));
    modelo_->retraduzir();
}

// A printer's flags come joined ("Cabeça aberta - Impressora sem papel"): each is translated
// when the whole text has no translation of its own.
QString TF_ProducaoAutomatizada::traduzir(const QString& texto) {
    // translate gives back the source text when it finds nothing, so an unchanged result is read
    // as "no translation". The whole text is tried first because some fixed texts contain the
    // separator themselves: "ERP Disponível - Aguardando..." is one entry, while "Cabeça aberta -
    // Impressora sem papel" has none and is translated in two parts.
    const QString traduzido = QCoreApplication::translate(kContexto, texto.toUtf8().constData());
    if (traduzido != texto || !texto.contains(kSeparadorSituacoes))
        return traduzido;
    QStringList partes = texto.split(kSeparadorSituacoes);
    for (QString& parte : partes)
        parte = QCoreApplication::translate(kContexto, parte.toUtf8().constData());
    return partes.join(kSeparadorSituacoes);
}

// ---- the controller -----------------------------------------------------------------------------

void TF_ProducaoAutomatizada::ligarController() {
    // The connections are made once, after the controls exist. The line limit of the memo is kept
    // at 1 or more, because 0 would mean no limit to QPlainTextEdit and the text would grow for as
    // long as the station runs.
    StationController* c = controller_.get();
    connect(c, &StationController::progressoAlterado, this, [this](const QString& texto) {
        edtprogresso->setText(traduzir(texto));
        // Gets the original text, not the translated one, because it compares it with the fixed
        // word for a stopped station.
        edtprogressoChange(texto);
    });
    connect(c, &StationController::estadoAlterado, this,
            [this] { ApplicationExceptions::guard(this, [this] { AtualizarBotaoInicio(); }); });
    connect(c, &StationController::registrosAtualizados, this,
            [this] { ApplicationExceptions::guard(this, [this] { registrosAtualizados(); }); });
    connect(c, &StationController::etiquetaEnviada, this, [this](const QByteArray& etiqueta) {
        // While a record is selected the panel shows that record's label, and a label printed
        // meanwhile must not replace it. Once the selection is gone, registroSelecionado fetches
        // the last label from the controller.
        if (registroMostrado_ < 0)
            pnEtiqueta->mostrar(PainelEtiqueta::Origem::UltimaImpressa, etiqueta);
    });
    // The memo keeps as many lines as the controller.
    mmMonitorar->setMaximumBlockCount(std::max(c->parametros().monitorLines, 1));
    connect(c, &StationController::linhaMonitorada, this,
            [this](const QString& linha) { mmMonitorar->appendPlainText(linha); });
    // Queued, so that aoLiberar runs from the event loop after the controller has returned from
    // the code that emitted the signal, and not in the middle of it.
    connect(c, &StationController::released, this, &TF_ProducaoAutomatizada::aoLiberar,
            Qt::QueuedConnection);
}

// The controller goes first, since the title, the lines, the date and the station shown are all
// read from it. The preselection goes last: it selects a line over the loaded state, and may queue
// a click on a button that must already have its proper state.
void TF_ProducaoAutomatizada::FormShow() {
    controller_->FormShow();
    setWindowTitle(traduzir(controller_->caption()));
    preencherLinhas();
    mostrarDataProducao();
    edtestacao->setText(controller_->edtestacao());
    AtualizarBotaoInicio();
    aplicarPreselecao();
}

// Rebuilds the list from the controller and marks the line that it holds as selected. If an id
// appeared twice, the first entry would be taken; if none matches, the list shows no choice.
void TF_ProducaoAutomatizada::preencherLinhas() {
    preenchendo_ = true;
    DBLookupComboBox1->clear();
    const double escolhida = controller_->linhaSelecionada();
    int atual = -1;
    for (const StationController::LinhaDisponivel& linha : controller_->linhasDisponiveis()) {
        if (linha.id == escolhida && atual < 0)
            atual = DBLookupComboBox1->count();
        // The id travels as the item's data, from where DBLookupComboBox1CloseUp reads it back.
        DBLookupComboBox1->addItem(linha.descricao, linha.id);
    }
    // Needed also when no line matches: a combo box selects its first entry by itself when items
    // are added to an empty list, and -1 undoes that.
    DBLookupComboBox1->setCurrentIndex(atual);
    preenchendo_ = false;
}

// The controller counts days as OLE dates, with 0 for no date. Day 0 is 30/12/1899, the very date
// that the editor shows as blank.
void TF_ProducaoAutomatizada::mostrarDataProducao() {
    preenchendo_ = true;
    const double dia = controller_->dataProducao();
    cxDateEdit1->setDate(dia == 0 ? kDataVazia : OleDate::toDate(dia));
    preenchendo_ = false;
}

// Without a current entry the controller's selection is cleared, so that it does not keep a line
// which the list no longer shows.
void TF_ProducaoAutomatizada::DBLookupComboBox1CloseUp() {
    const int indice = DBLookupComboBox1->currentIndex();
    if (indice < 0) {
        controller_->limparSelecaoLinha();
        return;
    }
    controller_->selecionarLinha(DBLookupComboBox1->itemData(indice).toDouble());
}

// The reverse of mostrarDataProducao: the blank date goes back to the controller as 0.
void TF_ProducaoAutomatizada::cxDateEdit1PropertiesEditValueChanged() {
    const QDate data = cxDateEdit1->date();
    controller_->setDataProducao(data == kDataVazia ? 0 : OleDate::fromDate(data));
}

// Brings the whole window in line with the controller's state: caption, colour, whether the button
// can be pressed, the editors and the window frame. It reads everything afresh, so it can be
// called at any time after the controls exist.
void TF_ProducaoAutomatizada::AtualizarBotaoInicio() {
    const bool executando = controller_->executando();
    const bool habilitado = controller_->inicioHabilitado();
    btnInicio->setText(executando ? tr("Parar") : tr("Iniciar"));
    const QColor cor = !habilitado ? kCorDesabilitado : executando ? kCorParar : kCorIniciar;
    pintarFundo(pnInicio, cor);
    // FormKeyDown and the queued start of a preselection also test this panel, so the one call
    // blocks mouse, F10 and automatic start alike.
    pnInicio->setEnabled(habilitado);
    // The line and the date cannot change under a running cycle.
    DBLookupComboBox1->setEnabled(!executando);
    cxDateEdit1->setEnabled(!executando);
    aplicarBordas(executando);
}

// Reads the colour back from the panel's palette, so it reports what was last painted rather than
// working it out again.
QColor TF_ProducaoAutomatizada::corPainelInicio() const {
    return pnInicio->palette().color(QPalette::Window);
}

// While a cycle runs the window has no system menu (no close, no maximise): it cannot be closed.
void TF_ProducaoAutomatizada::aplicarBordas(bool executando) {
    // CustomizeWindowHint switches off the default buttons, leaving just the ones listed; the
    // title bar itself has to be asked for.
    Qt::WindowFlags bordas = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (!executando)
        bordas |=
            Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint;
    // This runs at each change of state, and most of the checks here may find the frame already as
    // wanted.
    if (windowFlags() == bordas)
        return;
    // Hints change on the native window as it is: no hiding and showing again.
    overrideWindowFlags(bordas);
    // There is no native window before the first show; the flags set on the widget are then used
    // when it is created.
    if (QWindow* janela = windowHandle())
        janela->setFlags(bordas);
}

// Red for a stopped station, black for anything else. Expects the text as the controller reports
// it: a translated "Parado" would not match.
void TF_ProducaoAutomatizada::edtprogressoChange(const QString& texto) {
    QPalette paleta = edtprogresso->palette();
    paleta.setColor(QPalette::Text, texto == kParado ? QColor(Qt::red) : QColor(Qt::black));
    edtprogresso->setPalette(paleta);
}

// ---- the operator's actions ---------------------------------------------------------------------

void TF_ProducaoAutomatizada::btnInicioClick() {
    // One button for both directions: the controller decides between start and stop. The caption
    // and colour change later, when it reports its new state.
    controller_->btnInicioClick();
}

// Returns true when the key was used up. F10 goes through the button's own click, so it does the
// same as the mouse; when the panel is disabled the key is passed on.
bool TF_ProducaoAutomatizada::FormKeyDown(QKeyEvent* key) {
    if (key->key() != Qt::Key_F10 || !pnInicio->isEnabled())
        return false;
    ApplicationExceptions::guard(this, [this] { btnInicio->click(); });
    return true;
}

void TF_ProducaoAutomatizada::TimerThreadTimer() {
    controller_->TimerThreadTimer();
}

void TF_ProducaoAutomatizada::btnatualizarClick() {
    controller_->btnatualizarClick();
}

// The grid keeps the selected record across a refresh; the shift figures follow the rows read.
void TF_ProducaoAutomatizada::registrosAtualizados() {
    // Has to be read before the model is loaded, since the selection belongs to the old rows.
    const double selecionado = idRegistroSelecionado();
    modelo_->carregar(controller_->MainTable());
    // The record is searched for by id because its row number changes when newer records come in
    // above it. With no previous selection, or a record that is no longer in the list, no row is
    // selected.
    const int linha =
        selecionado < 0 ? -1 : modelo_->linhaDoRegistro(static_cast<qint64>(selecionado));
    if (linha >= 0)
        cxGrid1DBTableView1->selectRow(linha);
    // Computed after loading, since the model is the source of both the figures and the records
    // whose weight limits are looked up. The current moment goes in as an OLE date.
    pnTurno->mostrar(FigurasTurno::calcular(
        *modelo_,
        limitesPeso_.paraRegistros(controller_->database(), controller_->dataProducao(),
                                   controller_->linhaSelecionada(), *modelo_),
        OleDate::fromDateTime(QDateTime::currentDateTime())));
}

// Gives -1 when nothing is selected, which callers test as a negative id. The grid allows a single
// selected row, so the first is the only one.
double TF_ProducaoAutomatizada::idRegistroSelecionado() const {
    const QModelIndexList linhas = cxGrid1DBTableView1->selectionModel()->selectedRows();
    if (linhas.isEmpty())
        return -1;
    return modelo_->valor(linhas.first().row(), QStringLiteral("id_producao_automatica"))
        .toDouble();
}

// The selected record's label, made again; without a selection, the last label printed.
void TF_ProducaoAutomatizada::registroSelecionado() {
    // A refresh selects the same record again; without this check its label would be made anew
    // each time. The id is stored before the panel is updated.
    const double id = idRegistroSelecionado();
    if (id == registroMostrado_)
        return;
    registroMostrado_ = id;
    if (id < 0)
        pnEtiqueta->mostrar(PainelEtiqueta::Origem::UltimaImpressa, controller_->ultimaEtiqueta());
    // A row without a label offers no reprint.
    actReimprimir->setEnabled(id >= 0 && pnEtiqueta->mostrarRegistro(*controller_, id));
}

// Beeps both when no record is selected and when the controller reports that the label was not
// reprinted.
void TF_ProducaoAutomatizada::ReimprimirEtiquetaClick() {
    const double id = idRegistroSelecionado();
    if (id < 0 || !controller_->ReimprimirEtiqueta(id))
        QApplication::beep();
}

// The report and the callback that refers to it live in this method, so neither may be used after
// it returns.
void TF_ProducaoAutomatizada::btnTabelaErrosClick() {
    RelatorioTabelaErros ppRListError(production::TabelaErros::linhasTabela());
    ppRListError.beforePrint = [this, &ppRListError] { ppRListErrorBeforePrint(ppRListError); };
    // Owned by the window while shown; released afterwards, also when showing fails.
    const std::unique_ptr<dialogs::TF_Preview> preview =
        std::make_unique<dialogs::TF_Preview>(this);
    preview->Execute(ppRListError);
}

// Loads the logo at most once per report. The tag is set before the attempt, so a load that failed
// is not repeated if the callback runs again.
void TF_ProducaoAutomatizada::ppRListErrorBeforePrint(RelatorioTabelaErros& relatorio) {
    if (!relatorio.logotipoVisivel || relatorio.logotipoTag != 0)
        return;
    relatorio.logotipoTag = 1;
    try {
        relatorio.logotipo = host::U_KORVO::RetornaLogotipoEmpresa();
    } catch (const std::exception& e) {
        // A missing logo does not stop the printing. The message has debug level, which the
        // station's log category leaves out by default.
        qCDebug(lcStation) << "the error table prints without the company logo:" << e.what();
    }
}

// The memo is cleared when monitoring is switched on, so it starts with new lines; switching it
// off hides the text but does not erase it.
void TF_ProducaoAutomatizada::cbMonitorarClick() {
    const bool monitorar = cbMonitorar->isChecked();
    controller_->setMonitorar(monitorar);
    if (monitorar)
        mmMonitorar->clear();
    mmMonitorar->setVisible(monitorar);
    pnlLog->setVisible(monitorar);
}

// ---- showing, closing, keys
// -----------------------------------------------------------------------

void TF_ProducaoAutomatizada::preselecionar(double idLinhaProducao, bool iniciar) {
    // Only stores the request. It has to come before the first show, because FormShow applies it
    // and showEvent runs FormShow once.
    temPreselecao_ = true;
    linhaPreselecionada_ = idLinhaProducao;
    iniciarPreselecao_ = iniciar;
}

void TF_ProducaoAutomatizada::aplicarPreselecao() {
    if (!temPreselecao_)
        return;
    // Cleared before the attempt, so the request is used once, even if the line turns out not to
    // be available.
    temPreselecao_ = false;
    if (!controller_->selecionarLinha(linhaPreselecionada_)) {
        qCWarning(lcStation) << "line" << linhaPreselecionada_
                             << "is not available to this workstation";
        return;
    }
    // The list was filled before this selection, so it is rebuilt to show the new line; the refill
    // does not send the choice back to the controller.
    preencherLinhas();
    // The click waits for the event loop, so the window can finish showing before a cycle starts.
    // Starting is optional: without the flag the line is just selected.
    if (iniciarPreselecao_)
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Tested when the queued call runs, not when it is queued. If a cycle had started
                // in between, the click would stop it.
                if (!controller_->executando() && pnInicio->isEnabled())
                    ApplicationExceptions::guard(this, [this] { btnInicio->click(); });
            },
            Qt::QueuedConnection);
}

// Show events come again when the window is hidden and shown, so the loading is tied to the first.
// The flag is set before FormShow, and from then on retraduzir keeps the title up to date.
void TF_ProducaoAutomatizada::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (mostrada_)
        return;
    mostrada_ = true;
    ApplicationExceptions::guard(this, [this] { FormShow(); });
}

// Maximised also where no window manager does it (a kiosk X server, Xvfb).
void TF_ProducaoAutomatizada::mostrarMaximizada() {
    if (const QScreen* tela = screen())
        setGeometry(tela->availableGeometry());
    showMaximized();
}

// Blocks the caller until the controller has been released, which may come later than the closing
// of the window. The modality is set first, as it has no effect on a window that is already
// visible. The window is not deleted here; that stays with the caller.
void TF_ProducaoAutomatizada::ShowModal() {
    setWindowModality(Qt::ApplicationModal);
    mostrarMaximizada();
    // If the release has already come, its signal will not be repeated and the loop below would
    // wait forever.
    if (liberada_)
        return;
    QEventLoop espera;
    connect(this, &TF_ProducaoAutomatizada::liberada, &espera, &QEventLoop::quit);
    espera.exec(QEventLoop::DialogExec);
}

// Returns at once and makes the window delete itself after its release, so it has to be created
// with new and not used by the caller after that.
void TF_ProducaoAutomatizada::Show() {
    liberarAoFechar_ = true;
    mostrarMaximizada();
}

// Closes the window from code even while a cycle runs; the flag is what lets closeEvent accept.
void TF_ProducaoAutomatizada::Encerrar() {
    encerrando_ = true;
    close();
}

// Closing has two stages: the event is accepted and the window hidden, then the controller's
// FormClose runs. The window is finished only when the released signal brings aoLiberar.
void TF_ProducaoAutomatizada::closeEvent(QCloseEvent* event) {
    // Without its system menu a running station offers the operator no way to close it (nor
    // does a window manager's close key).
    if (controller_->executando() && !encerrando_) {
        event->ignore();
        return;
    }
    event->accept();
    ApplicationExceptions::guard(this, [this] { controller_->FormClose(); });
}

// Acts once, however often the signal comes. The flag is set before emitting, so that anyone
// called from the signal already finds the window released. deleteLater puts off the deletion
// until the event loop, when no method of the window is running.
void TF_ProducaoAutomatizada::aoLiberar() {
    if (liberada_)
        return;
    liberada_ = true;
    emit liberada();
    if (liberarAoFechar_)
        deleteLater();
}

// Qt sends this event when a translator is installed or removed, so the texts change without
// reopening the window.
void TF_ProducaoAutomatizada::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retraduzir();
}

// Being installed on the application, the filter sees the events of all objects, so it first
// narrows them to key presses on widgets. The widget test also makes the cast below valid.
bool TF_ProducaoAutomatizada::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return QWidget::eventFilter(watched, event);
    auto* widget = static_cast<QWidget*>(watched);
    // Leaves keys typed in other windows alone, such as the preview or an open menu, so F10 there
    // does not start or stop the station.
    if (widget->window() != this)
        return QWidget::eventFilter(watched, event);
    auto* tecla = static_cast<QKeyEvent*>(event);
    // Returning true stops the key here, so the focused control does not handle it as well.
    if (FormKeyDown(tecla))
        return true;
    // Delete empties the production date, as the date editor's "Clear" does.
    if (widget == cxDateEdit1 && tecla->key() == Qt::Key_Delete && cxDateEdit1->isEnabled()) {
        // Goes through the editor's date signal, which passes 0 to the controller; no separate
        // call is needed.
        cxDateEdit1->setDate(kDataVazia);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace korvo::station
