#pragma once

#include <QDialog>

#include <memory>

class QAction;
class QComboBox;
class QGraphicsView;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QMenu;
class QPrintPreviewWidget;
class QPrinter;
class QScrollBar;
class QToolButton;

namespace korvo::dialogs {

class BandedReport;
class TNumEdit;

// The report preview: a report's pages on screen with page navigation, zoom and printing.
// The caller creates it, calls Execute with the report once and releases it.
class TF_Preview : public QDialog {
    Q_OBJECT
public:
    explicit TF_Preview(QWidget* parent = nullptr);
    ~TF_Preview() override;

    // Shows the report's pages modally; returns when the window closes.
    void Execute(BandedReport& report);

    // Whether the page number box has generated the report again during this showing.
    bool Executed = false;

    QToolButton* B_Sair = nullptr;
    QToolButton* B_Imprime = nullptr;
    QGroupBox* GroupBoxPaginacao = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    QToolButton* SpeedButton4 = nullptr;
    TNumEdit* NumEdit1 = nullptr;
    QToolButton* SpeedButton5 = nullptr;
    QToolButton* SpeedButton6 = nullptr;
    QGroupBox* GroupBoxZoom = nullptr;
    QComboBox* AdrockComboBox1 = nullptr;
    QPrintPreviewWidget* ppViewer1 = nullptr;
    QLabel* L_Status = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Imprime1 = nullptr;
    QAction* Irparapgina1 = nullptr;
    QAction* Zoom1 = nullptr;
    QAction* Sair1 = nullptr;

    // The page area's vertical scroll bar and its positions (for the keys of the page box).
    QScrollBar* verticalBar() const;
    // The scroll positions at which the page's top and its bottom show.
    int pageTopPosition(int page) const;
    int pageBottomPosition(int page) const;

public slots:
    void FormShow();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void SpeedButton5Click();
    void SpeedButton6Click();
    void NumEdit1Enter();
    void NumEdit1Exit();
    // True when the key was used.
    bool NumEdit1KeyDown(QKeyEvent* key);
    void ppViewer1PageChange();
    void ppViewer1StatusChange();
    void AdrockComboBox1Change();
    void B_ImprimeClick();
    void B_SairClick();
    void Imprime1Click();
    void Irparapgina1Click();
    void Zoom1Click();
    void Sair1Click();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* createToolBar();
    QGroupBox* createPagination();
    QGroupBox* createZoom();
    QToolButton* createPageButton(const QString& name, int icon, const QString& hint);
    void createViewer();
    void createPopupMenu();
    void paintPages(QPrinter* printer);

    QGraphicsView* pageArea() const;
    QRectF pageSceneRect(int page) const;
    int scrollPositionOf(qreal sceneY) const;
    int currentPage() const;
    int pageCount() const;
    void goToPage(int page);
    void showPageTop(int page);
    void showPageBottom(int page);
    bool atPageTop() const;
    bool atPageBottom() const;
    void pageUp();
    void pageDown();
    static void step(QScrollBar* bar, int steps);

    // The viewer's own printer, at the resolution of a real one, so that the pages break and
    // wrap on screen as they will on paper.
    std::unique_ptr<QPrinter> printer_;
    BandedReport* report_ = nullptr;
};

} // namespace korvo::dialogs
