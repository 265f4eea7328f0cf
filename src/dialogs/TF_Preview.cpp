#include "dialogs/TF_Preview.h"

#include "dialogs/ApplicationExceptions.h"
#include "dialogs/BandedReport.h"
#include "dialogs/TNumEdit.h"

#include <QAction>
#include <QComboBox>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace korvo::dialogs {

namespace {

constexpr int kToolBarHeight = 55;
const QSize kToolBarButton(87, 50);
constexpr int kStatusBarHeight = 15;
constexpr int kPageStepsPerKey = 10;
constexpr int kTolerance = 1; // pixels lost when the page is mapped to the view

// The zoom list: what each item sets on the viewer (a factor of 0 means a fitting mode).
struct ZoomItem {
    const char* caption;
    QPrintPreviewWidget::ZoomMode mode;
    qreal factor;
};
const ZoomItem kZoomItems[] = {
    {QT_TRANSLATE_NOOP("korvo::dialogs::TF_Preview", "Largura da Página"),
     QPrintPreviewWidget::FitToWidth, 0},
    {QT_TRANSLATE_NOOP("korvo::dialogs::TF_Preview", "Página Inteira"),
     QPrintPreviewWidget::FitInView, 0},
    {QT_TRANSLATE_NOOP("korvo::dialogs::TF_Preview", "Tamanho Normal"),
     QPrintPreviewWidget::CustomZoom, 1.0},
    {"10%", QPrintPreviewWidget::CustomZoom, 0.10},
    {"25%", QPrintPreviewWidget::CustomZoom, 0.25},
    {"50%", QPrintPreviewWidget::CustomZoom, 0.50},
    {"75%", QPrintPreviewWidget::CustomZoom, 0.75},
    {"100%", QPrintPreviewWidget::CustomZoom, 1.00},
    {"150%", QPrintPreviewWidget::CustomZoom, 1.50},
};

// A small printer, for the print button.
QIcon printerIcon() {
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(60, 60, 60), 1.5));
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(9, 3, 14, 10)); // paper in
    painter.setBrush(QColor(170, 180, 195));
    painter.drawRoundedRect(QRectF(3, 12, 26, 12), 2, 2); // body
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(9, 20, 14, 9)); // paper out
    painter.setPen(QPen(QColor(0, 0, 128), 1));
    painter.drawLine(QPointF(11, 23.5), QPointF(21, 23.5));
    painter.drawLine(QPointF(11, 26), QPointF(18, 26));
    return QIcon(picture);
}

bool isKey(const QKeyEvent& key, Qt::Key code) {
    return key.key() == code;
}

// Ctrl alone: Ctrl with another modifier counts as no Ctrl.
bool onlyControl(const QKeyEvent& key) {
    return (key.modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

} // namespace

TF_Preview::TF_Preview(QWidget* parent)
    : QDialog(parent), printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    setObjectName(QStringLiteral("F_Preview"));
    setWindowTitle(tr("Visualização"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(createToolBar());
    createViewer();
    layout->addWidget(ppViewer1, 1);

    auto* statusBar = new QWidget(this);
    statusBar->setFixedHeight(kStatusBarHeight);
    auto* statusLayout = new QHBoxLayout(statusBar);
    statusLayout->setContentsMargins(4, 0, 4, 0);
    L_Status = new QLabel(QStringLiteral("..."), statusBar);
    L_Status->setObjectName(QStringLiteral("L_Status"));
    QFont bold = L_Status->font();
    bold.setBold(true);
    L_Status->setFont(bold);
    statusLayout->addWidget(L_Status);
    layout->addWidget(statusBar);
    createPopupMenu();
}

TF_Preview::~TF_Preview() {
    delete ppViewer1; // before the printer it previews on
}

QWidget* TF_Preview::createToolBar() {
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setFixedHeight(kToolBarHeight);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(2, 2, 2, 2);

    B_Sair = new QToolButton(bar);
    B_Sair->setObjectName(QStringLiteral("B_Sair"));
    B_Sair->setText(tr("&Sair"));
    B_Sair->setToolTip(tr("Fechar a janela"));
    B_Sair->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    B_Imprime = new QToolButton(bar);
    B_Imprime->setObjectName(QStringLiteral("B_Imprime"));
    B_Imprime->setText(tr("&Imprime"));
    B_Imprime->setToolTip(tr("Imprimir o relatório"));
    B_Imprime->setIcon(QIcon::fromTheme(QStringLiteral("document-print"), printerIcon()));
    for (QToolButton* button : {B_Sair, B_Imprime}) {
        button->setAutoRaise(true);
        button->setFixedSize(kToolBarButton);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        row->addWidget(button);
    }
    connect(B_Sair, &QToolButton::clicked, this, &TF_Preview::B_SairClick);
    connect(B_Imprime, &QToolButton::clicked, this,
            ApplicationExceptions::slot(this, &TF_Preview::B_ImprimeClick));
    row->addWidget(createPagination());
    row->addWidget(createZoom());
    row->addStretch(1);
    return bar;
}

QToolButton* TF_Preview::createPageButton(const QString& name, int icon, const QString& hint) {
    auto* button = new QToolButton(GroupBoxPaginacao);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setToolTip(hint);
    button->setIcon(style()->standardIcon(QStyle::StandardPixmap(icon)));
    return button;
}

QGroupBox* TF_Preview::createPagination() {
    GroupBoxPaginacao = new QGroupBox(tr("Paginação"), this);
    auto* row = new QHBoxLayout(GroupBoxPaginacao);
    row->setContentsMargins(4, 0, 4, 2);
    SpeedButton3 = createPageButton(QStringLiteral("SpeedButton3"), QStyle::SP_MediaSkipBackward,
                                    tr("Primeira página"));
    SpeedButton4 = createPageButton(QStringLiteral("SpeedButton4"), QStyle::SP_MediaSeekBackward,
                                    tr("Página anterior"));
    NumEdit1 = new TNumEdit(GroupBoxPaginacao);
    NumEdit1->setObjectName(QStringLiteral("NumEdit1"));
    NumEdit1->setDecimals(0);
    NumEdit1->setShowSeparator(true);
    NumEdit1->setTextAlignment(Qt::AlignHCenter);
    NumEdit1->setValue(1);
    NumEdit1->setToolTip(tr("Ir para a página ..."));
    NumEdit1->setFixedWidth(60);
    NumEdit1->installEventFilter(this);
    SpeedButton5 = createPageButton(QStringLiteral("SpeedButton5"), QStyle::SP_MediaSeekForward,
                                    tr("Próxima página"));
    SpeedButton6 = createPageButton(QStringLiteral("SpeedButton6"), QStyle::SP_MediaSkipForward,
                                    tr("Última página"));
    for (QWidget* control : std::initializer_list<QWidget*>{SpeedButton3, SpeedButton4, NumEdit1,
                                                            SpeedButton5, SpeedButton6})
        row->addWidget(control);
    connect(SpeedButton3, &QToolButton::clicked, this, &TF_Preview::SpeedButton3Click);
    connect(SpeedButton4, &QToolButton::clicked, this, &TF_Preview::SpeedButton4Click);
    connect(SpeedButton5, &QToolButton::clicked, this, &TF_Preview::SpeedButton5Click);
    connect(SpeedButton6, &QToolButton::clicked, this, &TF_Preview::SpeedButton6Click);
    return GroupBoxPaginacao;
}

QGroupBox* TF_Preview::createZoom() {
    GroupBoxZoom = new QGroupBox(tr("Zoom"), this);
    auto* row = new QHBoxLayout(GroupBoxZoom);
    row->setContentsMargins(4, 0, 4, 2);
    AdrockComboBox1 = new QComboBox(GroupBoxZoom);
    AdrockComboBox1->setObjectName(QStringLiteral("AdrockComboBox1"));
    AdrockComboBox1->setToolTip(tr("Zoom"));
    for (const ZoomItem& item : kZoomItems)
        AdrockComboBox1->addItem(tr(item.caption));
    row->addWidget(AdrockComboBox1);
    connect(AdrockComboBox1, &QComboBox::activated, this, &TF_Preview::AdrockComboBox1Change);
    return GroupBoxZoom;
}

void TF_Preview::createViewer() {
    ppViewer1 = new QPrintPreviewWidget(printer_.get(), this);
    ppViewer1->setObjectName(QStringLiteral("ppViewer1"));
    ppViewer1->setViewMode(QPrintPreviewWidget::SinglePageView);
    ppViewer1->setZoomMode(QPrintPreviewWidget::FitToWidth);
    if (QGraphicsView* area = pageArea())
        area->setBackgroundBrush(palette().shadow());
    connect(ppViewer1, &QPrintPreviewWidget::paintRequested, this, &TF_Preview::paintPages);
    connect(ppViewer1, &QPrintPreviewWidget::previewChanged, this, [this] {
        ppViewer1PageChange();
        ppViewer1StatusChange();
    });
}

void TF_Preview::createPopupMenu() {
    PopupMenu1 = new QMenu(this);
    Imprime1 = PopupMenu1->addAction(tr("Imprime"));
    Imprime1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    PopupMenu1->addSeparator();
    Irparapgina1 = PopupMenu1->addAction(tr("Ir para página ..."));
    Irparapgina1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    Zoom1 = PopupMenu1->addAction(tr("Zoom"));
    Zoom1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    PopupMenu1->addSeparator();
    Sair1 = PopupMenu1->addAction(tr("Sair"));
    Sair1->setShortcut(Qt::Key_Escape);
    addActions({Imprime1, Irparapgina1, Zoom1, Sair1});
    connect(Imprime1, &QAction::triggered, this, &TF_Preview::Imprime1Click);
    connect(Irparapgina1, &QAction::triggered, this, &TF_Preview::Irparapgina1Click);
    connect(Zoom1, &QAction::triggered, this, &TF_Preview::Zoom1Click);
    connect(Sair1, &QAction::triggered, this, &TF_Preview::Sair1Click);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(mapToGlobal(at)); });
}

void TF_Preview::Execute(BandedReport& report) {
    report_ = &report;
    setWindowState(windowState() | Qt::WindowMaximized);
    ppViewer1->updatePreview();
    exec();
    report_ = nullptr;
}

void TF_Preview::paintPages(QPrinter* printer) {
    if (!report_)
        return;
    printer->setDocName(report_->title());
    ApplicationExceptions::guard(this, [&] { report_->print(*printer); });
}

void TF_Preview::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TF_Preview::FormShow() {
    Executed = false;
    // The viewer already starts at the page width: the list only shows it.
    AdrockComboBox1->setCurrentIndex(0);
}

void TF_Preview::SpeedButton3Click() {
    goToPage(1);
}

void TF_Preview::SpeedButton4Click() {
    goToPage(currentPage() - 1);
}

void TF_Preview::SpeedButton5Click() {
    goToPage(currentPage() + 1);
}

void TF_Preview::SpeedButton6Click() {
    goToPage(pageCount());
}

void TF_Preview::B_ImprimeClick() {
    if (report_)
        report_->printOnPrinter(this);
}

void TF_Preview::B_SairClick() {
    close();
}

void TF_Preview::Imprime1Click() {
    B_Imprime->click();
}

void TF_Preview::Sair1Click() {
    B_Sair->click();
}

void TF_Preview::Irparapgina1Click() {
    NumEdit1->setFocus(Qt::ShortcutFocusReason);
}

void TF_Preview::Zoom1Click() {
    AdrockComboBox1->setFocus(Qt::ShortcutFocusReason);
}

void TF_Preview::AdrockComboBox1Change() {
    const int index = AdrockComboBox1->currentIndex();
    if (index >= 0 && index < int(std::size(kZoomItems))) {
        const ZoomItem& item = kZoomItems[index];
        if (item.mode == QPrintPreviewWidget::CustomZoom)
            ppViewer1->setZoomFactor(item.factor);
        else
            ppViewer1->setZoomMode(item.mode);
    }
    NumEdit1->setFocus(Qt::OtherFocusReason);
}

void TF_Preview::NumEdit1Enter() {
    if (Executed || !isVisible())
        return;
    ppViewer1->updatePreview();
    Executed = true;
}

void TF_Preview::NumEdit1Exit() {
    goToPage(int(NumEdit1->value()));
}

void TF_Preview::ppViewer1PageChange() {
    NumEdit1->setValue(currentPage());
}

void TF_Preview::ppViewer1StatusChange() {
    L_Status->setText(tr("Página %1 de %2").arg(currentPage()).arg(pageCount()));
}

bool TF_Preview::eventFilter(QObject* watched, QEvent* event) {
    if (watched == NumEdit1) {
        switch (event->type()) {
        case QEvent::FocusIn:
            NumEdit1Enter();
            break;
        case QEvent::FocusOut:
            NumEdit1Exit();
            break;
        case QEvent::KeyPress:
            if (NumEdit1KeyDown(static_cast<QKeyEvent*>(event)))
                return true;
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool TF_Preview::NumEdit1KeyDown(QKeyEvent* key) {
    if (isKey(*key, Qt::Key_Return) || isKey(*key, Qt::Key_Enter))
        NumEdit1Exit();
    else if (isKey(*key, Qt::Key_PageUp))
        pageUp();
    else if (isKey(*key, Qt::Key_PageDown))
        pageDown();
    else if (isKey(*key, Qt::Key_Home))
        onlyControl(*key) ? goToPage(1) : showPageTop(currentPage());
    else if (isKey(*key, Qt::Key_End))
        onlyControl(*key) ? goToPage(pageCount()) : showPageBottom(currentPage());
    else if (isKey(*key, Qt::Key_Up))
        step(verticalBar(), -1);
    else if (isKey(*key, Qt::Key_Down))
        step(verticalBar(), 1);
    else if (isKey(*key, Qt::Key_Left))
        step(pageArea() ? pageArea()->horizontalScrollBar() : nullptr, -1);
    else if (isKey(*key, Qt::Key_Right))
        step(pageArea() ? pageArea()->horizontalScrollBar() : nullptr, 1);
    else
        return false;
    return true;
}

// Page Up at the top of a page shows the previous one from its bottom (the first page stays
// the first); anywhere else it scrolls up. Page Down mirrors it.
void TF_Preview::pageUp() {
    if (atPageTop())
        showPageBottom(qMax(1, currentPage() - 1));
    else
        step(verticalBar(), -kPageStepsPerKey);
}

void TF_Preview::pageDown() {
    if (atPageBottom())
        showPageTop(qMin(pageCount(), currentPage() + 1));
    else
        step(verticalBar(), kPageStepsPerKey);
}

void TF_Preview::step(QScrollBar* bar, int steps) {
    if (bar)
        bar->setValue(bar->value() + steps * bar->singleStep());
}

QGraphicsView* TF_Preview::pageArea() const {
    return ppViewer1->findChild<QGraphicsView*>();
}

QScrollBar* TF_Preview::verticalBar() const {
    QGraphicsView* area = pageArea();
    return area ? area->verticalScrollBar() : nullptr;
}

int TF_Preview::currentPage() const {
    return ppViewer1->currentPage();
}

int TF_Preview::pageCount() const {
    return ppViewer1->pageCount();
}

// A page of the viewer with the dead space around it, in the coordinates of its scene.
QRectF TF_Preview::pageSceneRect(int page) const {
    QGraphicsView* area = pageArea();
    if (!area || !area->scene())
        return {};
    QList<QRectF> pages;
    for (const QGraphicsItem* item : area->scene()->items())
        if (!item->parentItem())
            pages.append(item->sceneBoundingRect());
    std::sort(pages.begin(), pages.end(),
              [](const QRectF& a, const QRectF& b) { return a.top() < b.top(); });
    return page >= 1 && page <= pages.size() ? pages.at(page - 1) : QRectF();
}

// The scroll position that puts a height of the scene at the top of the page area.
int TF_Preview::scrollPositionOf(qreal sceneY) const {
    const QGraphicsView* area = pageArea();
    const QScrollBar* bar = verticalBar();
    const qreal viewportTop = area->mapToScene(QPoint(0, 0)).y();
    const int position = qRound(bar->value() + (sceneY - viewportTop) * area->transform().m22());
    return qBound(bar->minimum(), position, bar->maximum());
}

int TF_Preview::pageTopPosition(int page) const {
    if (!verticalBar())
        return 0;
    return scrollPositionOf(pageSceneRect(page).top());
}

int TF_Preview::pageBottomPosition(int page) const {
    if (!verticalBar())
        return 0;
    const QRectF rect = pageSceneRect(page);
    const qreal viewportHeight = pageArea()->viewport()->height() / pageArea()->transform().m22();
    return scrollPositionOf(rect.bottom() - viewportHeight);
}

bool TF_Preview::atPageTop() const {
    return verticalBar() && verticalBar()->value() <= pageTopPosition(currentPage()) + kTolerance;
}

bool TF_Preview::atPageBottom() const {
    return verticalBar() &&
           verticalBar()->value() >= pageBottomPosition(currentPage()) - kTolerance;
}

void TF_Preview::goToPage(int page) {
    if (pageCount() > 0)
        showPageTop(qBound(1, page, pageCount()));
}

// The viewer takes as current the page that fills most of its area, so scrolling is enough.
void TF_Preview::showPageTop(int page) {
    if (QScrollBar* bar = verticalBar())
        bar->setValue(pageTopPosition(page));
}

void TF_Preview::showPageBottom(int page) {
    if (QScrollBar* bar = verticalBar())
        bar->setValue(pageBottomPosition(page));
}

} // namespace korvo::dialogs
