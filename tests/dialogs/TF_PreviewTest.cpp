#include "dialogs/TF_Preview.h"
#include "DialogsTestSupport.h"
#include "dialogs/BandedReport.h"
#include "dialogs/TNumEdit.h"

#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using korvo::dialogs::BandedReport;
using korvo::dialogs::TF_Preview;
using korvo::dialogs::test::ensureApplication;
using korvo::dialogs::test::ModalWatcher;

namespace {

// Numbered lines of one centimetre: 60 of them fill three A4 pages.
class NumberedLines : public BandedReport {
public:
    NumberedLines()
        : BandedReport(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                   QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter)) {
        setTitle(QStringLiteral("Linhas numeradas"));
    }

protected:
    int detailCount() const override { return 60; }
    qreal headerHeight(QPainter& p, qreal) override { return mm(p, 15); }
    void drawHeader(QPainter& p, const QRectF& band, int page) override {
        p.drawText(band, Qt::AlignCenter, QStringLiteral("Cabeçalho %1").arg(page));
    }
    qreal detailHeight(QPainter& p, int, qreal) override { return mm(p, 10); }
    void drawDetail(QPainter& p, const QRectF& band, int row) override {
        p.drawText(band, Qt::AlignLeft | Qt::AlignVCenter, QString::number(row + 1));
    }
    qreal footerHeight(QPainter& p, qreal) override { return mm(p, 10); }
    void drawFooter(QPainter& p, const QRectF& band, int page) override {
        p.drawText(band, Qt::AlignRight, QString::number(page));
    }
};

class Preview : public ::testing::Test {
protected:
    void SetUp() override { ensureApplication(); }

    // Runs check inside the preview of the report while it is shown.
    void whileShown(const std::function<void(TF_Preview&)>& check) {
        TF_Preview preview;
        bool ran = false;
        ModalWatcher watcher([&](QWidget& modal) {
            ASSERT_EQ(&modal, &preview);
            ASSERT_TRUE(QTest::qWaitForWindowActive(&preview));
            QTest::qWait(50); // the first layout and fit of the pages
            check(preview);
            ran = true;
        });
        preview.Execute(report);
        EXPECT_TRUE(ran);
    }

    static void key(TF_Preview& preview, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(preview.NumEdit1, key, modifiers);
    }

    static void zoom(TF_Preview& preview, const QString& item) {
        preview.AdrockComboBox1->setCurrentIndex(preview.AdrockComboBox1->findText(item));
        preview.AdrockComboBox1Change();
        QTest::qWait(20);
    }

    NumberedLines report;
};

TEST_F(Preview, PageKeysCrossPageBoundariesAndStopAtTheEnds) {
    whileShown([](TF_Preview& preview) {
        ASSERT_EQ(preview.ppViewer1->pageCount(), 3);
        zoom(preview, QStringLiteral("150%")); // every page taller than the window
        QScrollBar* bar = preview.verticalBar();
        ASSERT_LT(preview.pageTopPosition(1), preview.pageBottomPosition(1));

        key(preview, Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(bar->value(), preview.pageTopPosition(1));
        key(preview, Qt::Key_PageUp); // top of the first page: its bottom
        EXPECT_EQ(bar->value(), preview.pageBottomPosition(1));
        EXPECT_EQ(preview.ppViewer1->currentPage(), 1);

        key(preview, Qt::Key_PageDown); // bottom of page 1: the top of page 2
        EXPECT_EQ(preview.ppViewer1->currentPage(), 2);
        EXPECT_EQ(bar->value(), preview.pageTopPosition(2));
        EXPECT_EQ(preview.NumEdit1->value(), 2);
        key(preview, Qt::Key_PageDown); // inside the page: ten steps down
        EXPECT_EQ(bar->value(), preview.pageTopPosition(2) + 10 * bar->singleStep());
        key(preview, Qt::Key_Home);
        EXPECT_EQ(bar->value(), preview.pageTopPosition(2));
        key(preview, Qt::Key_PageUp); // top of page 2: the bottom of page 1
        EXPECT_EQ(preview.ppViewer1->currentPage(), 1);
        EXPECT_EQ(bar->value(), preview.pageBottomPosition(1));

        key(preview, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier); // Ctrl not alone
        EXPECT_EQ(preview.ppViewer1->currentPage(), 1);
        EXPECT_EQ(bar->value(), preview.pageBottomPosition(1));

        key(preview, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(preview.ppViewer1->currentPage(), 3);
        key(preview, Qt::Key_End);
        EXPECT_EQ(bar->value(), preview.pageBottomPosition(3));
        key(preview, Qt::Key_PageDown); // bottom of the last page: its top
        EXPECT_EQ(preview.ppViewer1->currentPage(), 3);
        EXPECT_EQ(bar->value(), preview.pageTopPosition(3));
        EXPECT_EQ(preview.L_Status->text(), QStringLiteral("Página 3 de 3"));
    });
}

TEST_F(Preview, NormalSizeAndHundredPercentAreTheSameZoom) {
    whileShown([](TF_Preview& preview) {
        EXPECT_EQ(preview.AdrockComboBox1->currentText(), QStringLiteral("Largura da Página"));
        EXPECT_EQ(preview.ppViewer1->zoomMode(), QPrintPreviewWidget::FitToWidth);
        zoom(preview, QStringLiteral("Tamanho Normal"));
        const auto mode = preview.ppViewer1->zoomMode();
        const qreal factor = preview.ppViewer1->zoomFactor();
        zoom(preview, QStringLiteral("50%"));
        zoom(preview, QStringLiteral("100%"));
        EXPECT_EQ(preview.ppViewer1->zoomMode(), mode);
        EXPECT_DOUBLE_EQ(preview.ppViewer1->zoomFactor(), factor);
        zoom(preview, QStringLiteral("Página Inteira"));
        EXPECT_EQ(preview.ppViewer1->zoomMode(), QPrintPreviewWidget::FitInView);
        EXPECT_TRUE(preview.NumEdit1->hasFocus());
    });
}

TEST_F(Preview, ThePageBoxGoesToTheTypedPage) {
    whileShown([](TF_Preview& preview) {
        EXPECT_FALSE(preview.Executed);
        preview.NumEdit1->setFocus(Qt::ShortcutFocusReason);
        EXPECT_TRUE(preview.Executed); // generated once more on the first entry
        QTest::keyClicks(preview.NumEdit1, QStringLiteral("2"));
        key(preview, Qt::Key_Return);
        EXPECT_EQ(preview.ppViewer1->currentPage(), 2);
        preview.NumEdit1->setValue(9); // beyond the last page: the last one
        preview.NumEdit1Exit();
        EXPECT_EQ(preview.ppViewer1->currentPage(), 3);
        EXPECT_EQ(preview.NumEdit1->value(), 3);
    });
}

} // namespace
