#pragma once

#include <QDialog>

class QFrame;
class QToolBar;
class QToolButton;
class QVBoxLayout;

namespace korvo::dialogs {

// The plant system's titled window with the white tool bar strip at the top. Descendants put
// their buttons in ToolBar1 and their controls in the client area below the strip.
class TF_Global_Form5 : public QDialog {
    Q_OBJECT
public:
    explicit TF_Global_Form5(QWidget* parent = nullptr);

    QWidget* Panel_ToolBar = nullptr;
    QWidget* Panel_TopToolBar = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QFrame* Panel_Separator_1 = nullptr;
    QFrame* Bevel_Panel = nullptr;

    // The area below the tool bar strip, with an empty vertical layout.
    QWidget* clientArea() const { return clientArea_; }
    QVBoxLayout* clientLayout() const { return clientLayout_; }

protected:
    // A flat tool bar button in bold navy, as the plant's windows have them.
    QToolButton* addToolButton(const QString& name, const QString& caption, const QString& hint,
                               int width = 70);
    static void setWhiteBackground(QWidget* widget);

private:
    void createToolBarStrip();

    QWidget* clientArea_ = nullptr;
    QVBoxLayout* clientLayout_ = nullptr;
};

} // namespace korvo::dialogs
