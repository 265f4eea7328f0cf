#include "DialogsTestSupport.h"
#include "dialogs/TDBGrid.h"
#include "dialogs/TF_Single_Form5.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using korvo::dialogs::TDBGrid;
using korvo::dialogs::TF_Single_Form5;
using korvo::dialogs::test::WidgetApplication;

namespace {

// A base form holding, in tab order, a field, a memo, a field and a data-aware grid.
class BaseForm : public ::testing::Test {
protected:
    void SetUp() override {
        first = new QLineEdit(form.clientArea());
        memo = new QPlainTextEdit(form.clientArea());
        second = new QLineEdit(form.clientArea());
        grid = new TDBGrid(form.clientArea());
        model.setColumnCount(3);
        model.setRowCount(2);
        grid->setModel(&model);
        for (QWidget* w : std::initializer_list<QWidget*>{first, memo, second, grid})
            form.clientLayout()->addWidget(w);
        form.show();
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }

    WidgetApplication application;
    TF_Single_Form5 form;
    QStandardItemModel model;
    QLineEdit* first = nullptr;
    QPlainTextEdit* memo = nullptr;
    QLineEdit* second = nullptr;
    TDBGrid* grid = nullptr;
};

TEST_F(BaseForm, EnterMovesToTheNextFieldButTypesALineInAMemo) {
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_TRUE(memo->hasFocus());
    QTest::keyClicks(memo, QStringLiteral("a"));
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, QStringLiteral("b"));
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("a\nb"));
    EXPECT_TRUE(memo->hasFocus());
    second->setFocus();
    QTest::keyClick(second, Qt::Key_Enter);
    EXPECT_TRUE(grid->hasFocus());
}

TEST_F(BaseForm, EnterInTheDataAwareGridGoesRoundItsColumns) {
    grid->setFocus();
    grid->setCurrentIndex(model.index(1, 0));
    QList<int> columns;
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(grid, Qt::Key_Return);
        columns.append(grid->currentIndex().column());
    }
    EXPECT_EQ(columns, QList<int>({1, 2, 0, 1}));
    EXPECT_EQ(grid->currentIndex().row(), 1);
    EXPECT_TRUE(grid->hasFocus());
}

TEST_F(BaseForm, EscapeAndSairClose) {
    QTest::keyClick(first, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    form.show();
    form.Sair1->trigger();
    EXPECT_FALSE(form.isVisible());
}

} // namespace
