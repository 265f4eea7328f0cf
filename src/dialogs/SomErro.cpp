#include "dialogs/SomErro.h"

#include <QApplication>
#include <QAudioDevice>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

Q_DECLARE_LOGGING_CATEGORY(lcMensagemPadrao)

namespace korvo::dialogs {

SomErro::SomErro(QObject* parent) : QObject(parent) {}

SomErro::Saida SomErro::tocar(const QString& arquivo) {
    if (!QFileInfo::exists(arquivo)) {
        bipar(QStringLiteral("no sound file ") + arquivo);
        return Saida::Bip;
    }
    const QAudioDevice saida = QMediaDevices::defaultAudioOutput();
    if (saida.isNull()) {
        bipar(QStringLiteral("no audio output (in place of ") + arquivo + QLatin1Char(')'));
        return Saida::Bip;
    }
    if (!efeito_) {
        efeito_ = new QSoundEffect(saida, this);
        connect(efeito_, &QSoundEffect::statusChanged, this, [this] {
            if (efeito_->status() == QSoundEffect::Error)
                bipar(QStringLiteral("cannot play ") + efeito_->source().toLocalFile());
        });
        connect(efeito_, &QSoundEffect::playingChanged, this, [this] {
            if (efeito_->isPlaying())
                emit tocando(efeito_->source().toLocalFile());
        });
    }
    qCInfo(lcMensagemPadrao).noquote() << "Error sound:" << arquivo;
    const QUrl fonte = QUrl::fromLocalFile(QFileInfo(arquivo).absoluteFilePath());
    if (efeito_->source() != fonte)
        efeito_->setSource(fonte);
    // A sound still loading plays as soon as it is loaded.
    efeito_->play();
    return Saida::Arquivo;
}

QString SomErro::arquivoAtual() const {
    return efeito_ ? efeito_->source().toLocalFile() : QString();
}

void SomErro::bipar(const QString& motivo) {
    qCInfo(lcMensagemPadrao).noquote() << "Error sound: beep," << motivo;
    QApplication::beep();
    emit bipe(motivo);
}

} // namespace korvo::dialogs
