#pragma once

#include <QObject>
#include <QString>

class QSoundEffect;

namespace korvo::dialogs {

// The error sound of the message dialog: the configured WAV file played through Qt Multimedia
// where the file exists and the workstation has an audio output, else the system beep (also when
// the file turns out not to be a sound Qt can play).
class SomErro : public QObject {
    Q_OBJECT
public:
    enum class Saida { Arquivo, Bip };

    explicit SomErro(QObject* parent = nullptr);

    // Starts the sound and returns at once; what was chosen.
    Saida tocar(const QString& arquivo);
    // The file being played, empty when none.
    QString arquivoAtual() const;

signals:
    // The file started playing on the audio output.
    void tocando(const QString& arquivo);
    // The beep sounded instead (why: for the log).
    void bipe(const QString& motivo);

private:
    void bipar(const QString& motivo);

    QSoundEffect* efeito_ = nullptr;
};

} // namespace korvo::dialogs
