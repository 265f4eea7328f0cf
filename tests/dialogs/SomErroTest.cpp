#include "dialogs/SomErro.h"
#include "dialogs/TF_MensagemPadrao.h"

#include "DialogsTestSupport.h"

#include <QApplication>
#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using korvo::dialogs::MostrarMensagemPadrao;
using korvo::dialogs::SomErro;
using korvo::dialogs::TF_MensagemPadrao;

namespace {

// Qt Multimedia picks its audio output once per process.
bool audioUsado = false;

// A short tone as a PCM WAV file: 0.3 s of 440 Hz, 22050 Hz mono 16-bit.
void gravarWav(const QString& caminho) {
    constexpr int taxa = 22050;
    constexpr int amostras = taxa * 3 / 10;
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QDataStream s(&f);
    s.setByteOrder(QDataStream::LittleEndian);
    s.writeRawData("RIFF", 4);
    s << quint32(36 + amostras * 2);
    s.writeRawData("WAVEfmt ", 8);
    s << quint32(16) << quint16(1) << quint16(1) << quint32(taxa) << quint32(taxa * 2) << quint16(2)
      << quint16(16);
    s.writeRawData("data", 4);
    s << quint32(amostras * 2);
    for (int i = 0; i < amostras; ++i)
        s << qint16(8000 * std::sin(2 * M_PI * 440 * i / taxa));
}

bool esperar(const std::function<bool()>& feito, int limiteMs = 10000) {
    QElapsedTimer relogio;
    relogio.start();
    while (!feito()) {
        if (relogio.elapsed() > limiteMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

class SomErroTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (audioUsado)
            GTEST_SKIP() << "the audio output is chosen once per process: run this test alone";
        audioUsado = true;
        korvo::dialogs::test::ensureApplication();
        ASSERT_TRUE(pasta.isValid());
        wav = pasta.filePath(QStringLiteral("Erro.wav"));
        gravarWav(wav);
    }
    void TearDown() override {
        for (QProcess* p : {&assinatura, &servidor}) {
            p->kill();
            p->waitForFinished(5000);
        }
        qunsetenv("PULSE_SERVER");
        qunsetenv("KORVO_ERROR_SOUND");
    }
    // A PulseAudio server of the test's own with a null sink; pactl counts the streams that
    // reach it. False when the machine has no PulseAudio.
    bool iniciarServidor() {
        const QString pulseaudio = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        const QString pactl = QStandardPaths::findExecutable(QStringLiteral("pactl"));
        if (pulseaudio.isEmpty() || pactl.isEmpty())
            return false;
        const QString soquete = pasta.filePath(QStringLiteral("native"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), pasta.path());
        env.insert(QStringLiteral("HOME"), pasta.path());
        servidor.setProcessEnvironment(env);
        servidor.start(
            pulseaudio,
            {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
             QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--disable-shm=yes"),
             QStringLiteral("--use-pid-file=no"), QStringLiteral("-L"),
             QStringLiteral("module-null-sink sink_name=nulo"), QStringLiteral("-L"),
             QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=") + soquete});
        const QString endereco = QStringLiteral("unix:") + soquete;
        qputenv("PULSE_SERVER", endereco.toLocal8Bit());
        env.insert(QStringLiteral("PULSE_SERVER"), endereco);
        assinatura.setProcessEnvironment(env);
        if (!esperar([&] { return QFile::exists(soquete); }))
            return false;
        assinatura.start(pactl, {QStringLiteral("subscribe")});
        return assinatura.waitForStarted();
    }
    int fluxosNovos() {
        saida += assinatura.readAllStandardOutput();
        return static_cast<int>(saida.count("'new' on sink-input"));
    }

    QTemporaryDir pasta;
    QString wav;
    QProcess servidor;
    QProcess assinatura;
    QByteArray saida;
};

// The message dialog plays the configured file, which reaches the audio output.
TEST_F(SomErroTest, TheConfiguredFileIsPlayedOnTheAudioOutput) {
    if (!iniciarServidor())
        GTEST_SKIP() << "no PulseAudio on this machine (scripts/ensure-deps.sh installs it)";
    qputenv("KORVO_ERROR_SOUND", wav.toLocal8Bit());
    QString escolhido;
    QTimer::singleShot(0, [&] {
        auto* dialogo = qobject_cast<TF_MensagemPadrao*>(QApplication::activeModalWidget());
        ASSERT_NE(dialogo, nullptr);
        escolhido = dialogo->PlayerErro->arquivoAtual();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(dialogo, &enter);
    });
    MostrarMensagemPadrao(QStringLiteral("Erro"), 9, true);
    EXPECT_EQ(escolhido, wav);

    SomErro som;
    QStringList tocados;
    QStringList bipes;
    QObject::connect(&som, &SomErro::tocando, [&](const QString& f) { tocados.append(f); });
    QObject::connect(&som, &SomErro::bipe, [&](const QString& m) { bipes.append(m); });
    ASSERT_EQ(som.tocar(wav), SomErro::Saida::Arquivo);
    ASSERT_TRUE(esperar([&] { return !tocados.isEmpty(); })) << bipes.join(u'\n').toStdString();
    EXPECT_EQ(tocados.first(), wav);
    EXPECT_TRUE(esperar([&] { return fluxosNovos() >= 1; })) << saida.toStdString();
    EXPECT_TRUE(bipes.isEmpty());
}

// Without an audio output, or with a file that is no sound, the beep stands in.
TEST_F(SomErroTest, TheBeepWhereThereIsNoAudioOutput) {
    qputenv("PULSE_SERVER",
            pasta.filePath(QStringLiteral("ninguem")).prepend(u"unix:").toLocal8Bit());
    SomErro som;
    QStringList bipes;
    QObject::connect(&som, &SomErro::bipe, [&](const QString& m) { bipes.append(m); });
    const QString ausente = pasta.filePath(QStringLiteral("nao-existe.wav"));
    EXPECT_EQ(som.tocar(ausente), SomErro::Saida::Bip);
    EXPECT_EQ(som.tocar(wav), SomErro::Saida::Bip);
    ASSERT_EQ(bipes.size(), 2);
    EXPECT_TRUE(bipes.at(0).contains(ausente));
    EXPECT_TRUE(bipes.at(1).startsWith(QStringLiteral("no audio output")));
}

} // namespace
