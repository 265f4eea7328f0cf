#pragma once

// src/dialogs: the library's shared forms. The error dialog (TF_Erro, this header) and the
// application's exception handler, the message dialog, the report preview and banded reports,
// the inconsistency report, the base forms, the numeric edit and the grid's data-set model.
// It includes platform/ and host/, never production/, station/ or plugin/.

#include <QDialog>

#include <exception>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;

namespace korvo::db {
class SqlStatement;
}

namespace korvo::dialogs {

// The error dialog and the application's exception handler: it shows an exception in the
// plant's own words, taken from the database, and keeps the raw message for support. A failed
// accounting posting opens the inconsistency report instead.
class TF_Erro : public QDialog {
    Q_OBJECT
public:
    explicit TF_Erro(QWidget* parent = nullptr);

    QLabel* Image1 = nullptr;
    QLabel* Image2 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* SpeedButton1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Copiarinformaestcnicas1 = nullptr;
    QAction* Fechar1 = nullptr;

    // The raw message of the last exception shown.
    QString sMensagemTecnica;

    // The exception handler (install it with ApplicationExceptions::setHandler).
    void Translate(QObject* Sender, const std::exception& E);

public slots:
    void SpeedButton1Click();
    void Copiarinformaestcnicas1Click();

private:
    void createControls();
    void ShowTranslated(const QString& message);
    static QString TranslatedMessage(const QString& message);
    static void ShowAccountingInconsistencies();
    static void RunBlock(const db::SqlStatement& block);
};

} // namespace korvo::dialogs
