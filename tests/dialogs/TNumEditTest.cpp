#include "dialogs/TNumEdit.h"
#include "DialogsTestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using korvo::dialogs::TNumEdit;
using korvo::dialogs::test::WidgetApplication;

namespace {

class CountingNumEdit : public TNumEdit {
public:
    using TNumEdit::TNumEdit;
    int beeps = 0;

protected:
    void beep() override { ++beeps; }
};

// An edit with 2 decimals and a second field to move to, in an active window, the edit focused
// (so its whole text is selected).
class NumEdit : public ::testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        edit = new CountingNumEdit(&window);
        other = new QLineEdit(&window);
        layout->addWidget(edit);
        layout->addWidget(other);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        edit->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(edit->hasFocus());
    }

    WidgetApplication application;
    QWidget window;
    CountingNumEdit* edit = nullptr;
    QLineEdit* other = nullptr;
};

// A key script: characters are typed; '<' is Home, '>' is End, '{' is Left, '}' is Right and
// '#' is Backspace.
void play(QWidget* widget, const char* script) {
    for (const char* c = script; *c; ++c) {
        switch (*c) {
        case '<':
            QTest::keyClick(widget, Qt::Key_Home);
            break;
        case '>':
            QTest::keyClick(widget, Qt::Key_End);
            break;
        case '{':
            QTest::keyClick(widget, Qt::Key_Left);
            break;
        case '}':
            QTest::keyClick(widget, Qt::Key_Right);
            break;
        case '#':
            QTest::keyClick(widget, Qt::Key_Backspace);
            break;
        default:
            QTest::keyClick(widget, *c);
            break;
        }
    }
}

struct Typing {
    const char* what;
    int decimals;
    const char* keys;
    const char* text;
    int beeps;
};

TEST_F(NumEdit, TypingKeepsANumberWithItsDecimals) {
    const Typing cases[] = {
        {"the third decimal beeps", 2, "12,345", "12,34", 1},
        {"a point is the decimal separator", 2, "1.5", "1,5", 0},
        {"a letter is refused", 2, "1a2", "12", 1},
        {"no separator without decimals", 0, "1,2", "12", 1},
        {"a second separator moves behind the first", 2, "12,5<,7", "12,75", 0},
        {"a separator cuts what would be too many decimals", 2, "12345<},", "1,23", 0},
        {"a digit inside full decimals drops the last one", 2, "1,23{9", "1,29", 0},
        {"backspace at the end of full decimals", 2, "1,23#", "1,2", 0},
        {"nothing before the sign of a negative number", 2, "5-<7", "-5", 1},
    };
    for (const Typing& c : cases) {
        edit->setDecimals(c.decimals);
        edit->setValue(0);
        edit->selectAll();
        edit->beeps = 0;
        play(edit, c.keys);
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.text)) << c.what;
        EXPECT_EQ(edit->beeps, c.beeps) << c.what;
    }
}

TEST_F(NumEdit, MinusTogglesTheSignUnlessEverythingIsSelected) {
    const struct {
        double value;
        bool selectAll;
        const char* text;
    } cases[] = {
        {12.5, false, "-12,50"},
        {-12.5, false, "12,50"},
        {0, false, "0,00"},
        {12.5, true, "-"},
    };
    for (const auto& c : cases) {
        edit->setValue(c.value);
        if (!c.selectAll)
            QTest::keyClick(edit, Qt::Key_End);
        QTest::keyClick(edit, '-');
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.text)) << c.value;
    }
    edit->setValue(12.5);
    edit->setCursorPosition(2); // between "12" and ",50": the caret stays with its digits
    QTest::keyClick(edit, '-');
    EXPECT_EQ(edit->cursorPosition(), 3);
}

TEST(NumEditText, ParsesDigitsAndTheFirstSeparatorOnly) {
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"1.234,56", 1234.56},
        {"-12,50", -12.5},
        {"R$ 1.000", 1000},
        {"1,2,3", 1.23},
        {"-", 0},
        {"abc", 0},
        {"", 0},
        {"-0,00", 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(TNumEdit::parse(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST_F(NumEdit, OutOfRangeKeepsTheFocusAndBeepsOrTellsItsReceiver) {
    edit->setMinValue(1);
    edit->setMaxValue(10);
    edit->setValue(11);
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->beeps, 1);
    EXPECT_EQ(edit->selectedText(), edit->text());

    int told = 0;
    QObject::connect(edit, &TNumEdit::OnOutOfRange, [&told] { ++told; });
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(told, 1);
    EXPECT_EQ(edit->beeps, 1);

    edit->setValue(10);
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_TRUE(other->hasFocus());
}

TEST_F(NumEdit, TwoEditsOutOfRangeDoNotFightOverTheFocus) {
    auto* second = new CountingNumEdit(&window);
    window.layout()->addWidget(second);
    second->show();
    for (CountingNumEdit* e : {edit, second}) {
        e->setMinValue(1);
        e->setMaxValue(10);
        e->setValue(50);
    }
    second->setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->beeps, 1);
    EXPECT_EQ(second->beeps, 0);
}

} // namespace
