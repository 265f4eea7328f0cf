#pragma once

#include "dialogs/TF_Global_Form5.h"

class QAction;
class QKeyEvent;
class QMenu;

namespace korvo::dialogs {

// The plant system's window with a close button: Esc and "&Sair" close it, and Enter moves to
// the next field (keys are seen by the form before its controls).
class TF_Single_Form5 : public TF_Global_Form5 {
    Q_OBJECT
public:
    explicit TF_Single_Form5(QWidget* parent = nullptr);

    QToolButton* B_Sair = nullptr;
    QMenu* PopupMenu3 = nullptr;
    QAction* Sair1 = nullptr;

public slots:
    void B_SairClick();
    void Sair1Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // True when the key was taken by the form.
    bool FormKeyPress(QKeyEvent& key);
    void FormCreate();

private:
    bool isKeyForThisForm(QObject* receiver) const;
};

} // namespace korvo::dialogs
