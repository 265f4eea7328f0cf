// The station window as the operator sees it: korvo-station opens it on the demo database
// under Xvfb and starts the Torfresma line, korvo-sim sends good and faulty boxes to it and a
// network printer simulator takes the labels; the screen is grabbed to PNG and its grid rows
// are counted by colour against the station's records.

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Yellow is compared with the number of ERROR_0005 records and light red with all other errors;
// dark red is the stop button. Pixels must match these values exactly, so a changed shade in the
// window needs the same change here.
const QColor kAmarelo(0xFF, 0xFF, 0x80);
const QColor kVermelho(0xFF, 0x75, 0x75);
const QColor kParar(0xCC, 0x00, 0x00);
// A scan line belongs to a coloured row when this many of its pixels have the row's colour
// (the legend's colour boxes are far narrower).
constexpr int kLarguraMinimaLinha = 300;

// Checks first and sleeps afterwards, with one last check after the final sleep. Only the sleeps
// count towards ms: 15000 gives 300 turns, and a slow condition, such as grabbing the screen,
// makes the real wait longer.
bool esperar(const std::function<bool()>& condicao, int ms) {
    for (int passado = 0; passado < ms; passado += 50) {
        if (condicao())
            return true;
        QThread::msleep(50);
    }
    return condicao();
}

// The number is released again on return, so that it can be stored in the database before the
// station starts.
quint16 portaLivre() {
    QTcpServer sonda;
    sonda.listen(QHostAddress::LocalHost, 0);
    return sonda.serverPort();
}

// The rows of one colour on the screen: runs of scan lines of that colour, each ended by a
// grid line or another colour.
int faixas(const QImage& tela, const QColor& cor) {
    // Counts the changes from outside to inside a coloured run. Twenty yellow scan lines, one grid
    // line and twenty more yellow ones give 2; without the separating line the same rows would
    // count as 1.
    int contagem = 0;
    bool dentro = false;
    for (int y = 0; y < tela.height(); ++y) {
        int pixels = 0;
        for (int x = 0; x < tela.width(); ++x)
            pixels += tela.pixelColor(x, y) == cor ? 1 : 0;
        const bool linha = pixels >= kLarguraMinimaLinha;
        if (linha && !dentro)
            ++contagem;
        dentro = linha;
    }
    return contagem;
}

// Samples every second pixel in both directions, a quarter of the image, so minimo counts samples:
// 2000 stands for an area of about 8000 pixels. It returns as soon as enough are found.
bool contem(const QImage& tela, const QColor& cor, int minimo) {
    int pixels = 0;
    for (int y = 0; y < tela.height(); y += 2)
        for (int x = 0; x < tela.width(); x += 2)
            if (tela.pixelColor(x, y) == cor && ++pixels >= minimo)
                return true;
    return false;
}

// Ends its process when it goes out of scope, so an ASSERT that leaves the test early does not
// leave a station, printer or X server running.
class ProcessoFilho {
public:
    ~ProcessoFilho() { parar(); }
    QProcess processo;
    void parar() {
        if (processo.state() == QProcess::NotRunning)
            return;
        // The process is first asked to end and has 5 seconds to do so; only then is it killed.
        processo.terminate();
        if (!processo.waitForFinished(5000)) {
            processo.kill();
            processo.waitForFinished(5000);
        }
    }
};

class JanelaNaTela : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb): the window is not "
                            "tested on a screen";
        // Xvfb picks a free display and writes its number on the descriptor given.
        servidorX.processo.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                        QStringLiteral("-screen"), QStringLiteral("0"),
                                        QStringLiteral("1600x900x24"), QStringLiteral("-nolisten"),
                                        QStringLiteral("tcp")});
        QByteArray numero;
        // The number may arrive in pieces, so output is collected until the newline that completes
        // it. The wait also stops when Xvfb has exited, which saves the full 15 seconds on a
        // machine where it cannot start.
        esperar(
            [&] {
                servidorX.processo.waitForReadyRead(50);
                numero += servidorX.processo.readAllStandardOutput();
                return numero.contains('\n') || servidorX.processo.state() != QProcess::Running;
            },
            15000);
        if (!numero.contains('\n'))
            GTEST_SKIP() << "Xvfb could not start: "
                         << servidorX.processo.readAllStandardError().toStdString();
        // An output of "99" and a newline becomes the display name ":99".
        display = QStringLiteral(":") + QString::fromLatin1(numero.trimmed());
    }

    QString caminho(const char* nome) const { return dir.filePath(QString::fromLatin1(nome)); }

    // Depends on display, so it is valid only after SetUp has read the number. The xcb platform is
    // forced because the window must really be drawn on the X server, whatever the caller's
    // environment selects.
    QProcessEnvironment ambiente() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("ClientName"), QStringLiteral("DEMO"));
        env.insert(QStringLiteral("LANG"), QStringLiteral("pt_BR.UTF-8"));
        env.insert(QStringLiteral("KORVO_WORK_FOLDER"), caminho("trabalho"));
        return env;
    }

    // Runs a program to its end and returns its standard output followed by its error output. A
    // caller that cares about the exit code passes saida; the others see only the text.
    QString executar(const QString& programa, const QStringList& args, int* saida = nullptr) {
        QProcess p;
        p.setProcessEnvironment(ambiente());
        p.start(programa, args);
        EXPECT_TRUE(p.waitForFinished(120000)) << programa.toStdString();
        if (saida)
            *saida = p.exitCode();
        return QString::fromUtf8(p.readAllStandardOutput()) +
               QString::fromUtf8(p.readAllStandardError());
    }

    // Statements go through the station program's own --query option, the updates as well as the
    // counts, so each is a separate process that has ended before the next step.
    QString consultar(const QString& sql) {
        return executar(QStringLiteral(KORVO_STATION_PROGRAM),
                        {QStringLiteral("--database"), banco, QStringLiteral("--query"), sql});
    }

    // The single number a one-value query prints (its third line).
    int numero(const QString& sql) {
        const QStringList linhas = consultar(sql).split(QLatin1Char('\n'));
        // With fewer than three lines, as after a failed query, the result is -1, which cannot be
        // mistaken for a count.
        return linhas.size() > 2 ? linhas.at(2).trimmed().toInt() : -1;
    }

    QImage capturar(const char* nome) {
        const QString arquivo = caminho(nome);
        int saida = -1;
        const QString mensagens =
            executar(QStringLiteral(KORVO_SCREEN_GRAB_PROGRAM), {arquivo}, &saida);
        EXPECT_EQ(saida, 0) << mensagens.toStdString();
        // Converting to RGB32 drops any transparency, so that pixels compare equal to the opaque
        // colours above. If the grab failed, the image is empty and no rows are found in it.
        return QImage(arquivo).convertToFormat(QImage::Format_RGB32);
    }

    // servidorX is declared last and destroyed first, so the X server has stopped before the
    // directory is removed.
    QTemporaryDir dir;
    QString display;
    QString banco;
    ProcessoFilho servidorX;
};

TEST_P(JanelaNaTela, DemoLineShowsAcceptedAndRefusedBoxesInTheirColours) {
    const int idioma = GetParam();
    banco = caminho("demo.db");
    int saida = -1;
    executar(QStringLiteral(KORVO_STATION_PROGRAM), {QStringLiteral("--init-demo"), banco}, &saida);
    ASSERT_EQ(saida, 0);

    ProcessoFilho impressora;
    impressora.processo.start(QStringLiteral(KORVO_SIM_PROGRAM),
                              {QStringLiteral("printer"), QStringLiteral("--port"),
                               QStringLiteral("0"), QStringLiteral("--out"), caminho("etiquetas"),
                               QStringLiteral("--ready-file"), caminho("impressora.pronta")});
    // A missing file has size 0, so this waits both for the file to appear and for the port to be
    // written into it.
    ASSERT_TRUE(esperar([&] { return QFile(caminho("impressora.pronta")).size() > 0; }, 15000));
    QFile pronta(caminho("impressora.pronta"));
    ASSERT_TRUE(pronta.open(QIODevice::ReadOnly));
    const QString portaImpressora = QString::fromLatin1(pronta.readAll().trimmed());
    const quint16 portaLinha = portaLivre();
    // Both addresses are stored before the station starts, so that it finds them in the database
    // when it opens the line.
    consultar(QStringLiteral("UPDATE korvo_pcp.parametro_balanca SET porta_impressora_1 = "
                             "'tcp://127.0.0.1:%1'")
                  .arg(portaImpressora));
    consultar(QStringLiteral("UPDATE korvo_pcp.linha_producao SET port_automatizacao = %1 WHERE "
                             "id_linha_producao = 3")
                  .arg(portaLinha));

    // Declared after impressora and therefore stopped before it: the printer outlives the station
    // that sends labels to it.
    ProcessoFilho estacao;
    estacao.processo.setProcessEnvironment(ambiente());
    estacao.processo.setProcessChannelMode(QProcess::MergedChannels);
    // No box count is given, so the window stays open after the ninth box for the screen to be
    // grabbed; the test later checks that the process is still running.
    estacao.processo.start(QStringLiteral(KORVO_STATION_PROGRAM),
                           {QStringLiteral("--database"), banco, QStringLiteral("--gui"),
                            QStringLiteral("--language"), QString::number(idioma),
                            QStringLiteral("--line"), QStringLiteral("3"),
                            QStringLiteral("--start")});
    ASSERT_TRUE(estacao.processo.waitForStarted());

    const QString relato = executar(
        QStringLiteral(KORVO_SIM_PROGRAM),
        {QStringLiteral("torfresma"), QStringLiteral("--port"), QString::number(portaLinha),
         QStringLiteral("--count"), QStringLiteral("9"), QStringLiteral("--faults"),
         QStringLiteral("used=2,unknown=1,zero=1"), QStringLiteral("--database"), banco,
         QStringLiteral("--line"), QStringLiteral("3"), QStringLiteral("--await")},
        &saida);
    ASSERT_EQ(saida, 0) << relato.toStdString()
                        << QString::fromUtf8(estacao.processo.readAll()).toStdString();

    // The expected row counts are taken from the stored records and not from the fault list, so
    // the screen is compared with what the station really wrote.
    const int caixasUsadas = numero(QStringLiteral(
        "SELECT COUNT(*) n FROM korvo_pcp.producao_automatica WHERE mensagem_erro LIKE "
        "'ERROR_0005%'"));
    const int outrosErros = numero(QStringLiteral(
        "SELECT COUNT(*) n FROM korvo_pcp.producao_automatica WHERE mensagem_erro LIKE 'ERROR_%' "
        "AND mensagem_erro NOT LIKE 'ERROR_0005%'"));
    const int aceitas = numero(QStringLiteral(
        "SELECT COUNT(*) n FROM korvo_pcp.producao_automatica WHERE mensagem_erro = 'Gerado Lote "
        "Entrada'"));
    // The three groups do not overlap, so a sum of 9 shows one record per box and no message
    // outside them. The next two checks keep the colour comparison from passing with zero rows
    // expected.
    ASSERT_EQ(caixasUsadas + outrosErros + aceitas, 9);
    ASSERT_GT(caixasUsadas, 0);
    ASSERT_GT(outrosErros, 0);

    // The grid is refreshed after each box: the last refresh may still be on its way.
    QImage tela;
    // Each turn overwrites tela with a new grab, and the last one is kept for the messages and
    // checks below. Both colours must match in the same grab.
    const bool completa = esperar(
        [&] {
            tela = capturar("tela.png");
            return faixas(tela, kAmarelo) == caixasUsadas && faixas(tela, kVermelho) == outrosErros;
        },
        15000);
    EXPECT_TRUE(completa) << "yellow rows " << faixas(tela, kAmarelo) << " of " << caixasUsadas
                          << ", light red rows " << faixas(tela, kVermelho) << " of " << outrosErros
                          << "; screen in " << caminho("tela.png").toStdString();
    EXPECT_TRUE(contem(tela, kParar, 2000)) << "the running station's dark red stop button";
    EXPECT_EQ(estacao.processo.state(), QProcess::Running)
        << QString::fromUtf8(estacao.processo.readAll()).toStdString();

    // The picture is kept only on request, because the temporary directory is deleted with the
    // fixture. Each language has its own file name, so the second run does not overwrite the
    // first.
    const QString pasta = qEnvironmentVariable("KORVO_SCREENSHOT_DIR");
    if (!pasta.isEmpty()) {
        QDir().mkpath(pasta);
        tela.save(QDir(pasta).filePath(idioma == 1 ? QStringLiteral("estacao-demo.png")
                                                   : QStringLiteral("estacao-demo-en.png")));
    }
}

// The values are the numbers passed to --language: 1 for Portuguese and 3 for English. Row colours
// must be the same in both.
INSTANTIATE_TEST_SUITE_P(PortugueseAndEnglish, JanelaNaTela, ::testing::Values(1, 3));

} // namespace
