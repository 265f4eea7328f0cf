#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

namespace korvo::dialogs {

class SomErro;

// The large, always-on-top message of label problems, optionally with the error sound.
class TF_MensagemPadrao : public QDialog {
    Q_OBJECT
public:
    explicit TF_MensagemPadrao(QWidget* parent = nullptr);

    QFrame* pnlMsg = nullptr;
    QLabel* lblMsg = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnSim = nullptr;
    QPushButton* btnNao = nullptr;
    // The error sound: the sound file, or the beep.
    SomErro* PlayerErro = nullptr;

    // Play the error sound when the dialog is shown.
    bool DisparaSomErro = false;

    // The error sound file: KORVO_ERROR_SOUND, else ErrorSound in the [Station] section of
    // korvo.ini beside the executable, else Erro.wav in the work folder.
    static QString arquivoSomErro();

public slots:
    void FormShow();
    void TocarSomErro();

protected:
    void showEvent(QShowEvent* event) override;
};

// Shows text (blanks and control characters trimmed at both ends) in a new dialog with the
// message's font size in points, sounds the error when asked, and returns when the operator has
// closed it. Main thread only.
void MostrarMensagemPadrao(const QString& texto, int tamanhoFonte, bool disparaSomErro);

} // namespace korvo::dialogs
