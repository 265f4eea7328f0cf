/*
 * Checks what printer output delivers: the path a port name resolves to, the bytes that arrive
 * there and the message a failure produces. Ports are files in the temporary folder, special
 * devices or loopback sockets, so a test can read the output back or provoke an error. Text
 * sending reports a failure by raising an Error, whose message the helper returns. File sending
 * returns true on failure and passes its messages to a callback that fills the fixture's list.
 */
#include "LabelsTestSupport.h"

#include "labels/ImpressoraCorrente.h"
#include "labels/PortaImpressora.h"
#include "labels/SaidaImpressora.h"
#include "labels/SaidaRede.h"
#include "platform/AnsiCodec.h"
#include "platform/Error.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpSocket>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using korvo::Error;
using namespace korvo::labels;
using namespace korvo::labels::test;
using namespace std::chrono_literals;

namespace {

// The arguments of one callback call: text, font size and whether the error sound plays.
struct Mensagem {
    QString texto;
    int fonte = 0;
    bool som = false;
};

// Runs each test with the temporary folder as working directory, because a port name that is no
// known device is opened as a relative file.
class PrinterOutputTest : public LabelsFixture {
protected:
    void SetUp() override {
        LabelsFixture::SetUp();
        pastaAnterior = QDir::currentPath();
        QDir::setCurrent(pasta.path());
    }
    void TearDown() override {
        // The working directory belongs to the whole process, so it is restored before the
        // temporary folder is removed with the fixture.
        QDir::setCurrent(pastaAnterior);
        LabelsFixture::TearDown();
    }
    // EnviarTextoImpressora's message, empty when it raised none.
    static QString enviarTexto(const QString& texto, const QString& porta) {
        // Only Error is turned into a result; another exception type escapes and fails the test.
        try {
            SaidaImpressora::EnviarTextoImpressora(texto, porta);
            return {};
        } catch (const Error& e) {
            return e.message();
        }
    }
    // True means the file was not printed properly, so a successful send is checked with
    // EXPECT_FALSE.
    bool enviarArquivo(const QString& arquivo, const QString& porta) {
        return SaidaImpressora::EnviarArquivoPorta(arquivo, porta,
                                                   [this](const QString& t, int f, bool s) {
                                                       mensagens.append({t, f, s});
                                                   });
    }
    // Reuses one file name, so a second call in the same test replaces the first file's content.
    // The file is closed on return, before a sender opens it.
    QString arquivoImpressao(const QByteArray& conteudo) {
        const QString arquivo = caminho(QStringLiteral("etiqueta_1"));
        QFile f(arquivo);
        f.open(QIODevice::WriteOnly);
        f.write(conteudo);
        return arquivo;
    }
    // Creates an empty regular file as the LPT1 device entry, so that output to LPT1 or PRN can be
    // read back. Call it before resolving those names.
    QString dispositivoLpt1() {
        const QString pastaDispositivos =
            PortaImpressora::pastaTrabalho() + QStringLiteral("/dosdevices");
        QDir().mkpath(pastaDispositivos);
        const QString lpt1 = pastaDispositivos + QStringLiteral("/lpt1");
        QFile(lpt1).open(QIODevice::WriteOnly);
        return lpt1;
    }
    // Returns an empty string when pdftotext is not installed; callers then skip the text checks
    // and rely on the PDF header alone.
    static QString textoPdf(const QString& pdf) {
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (pdftotext.isEmpty())
            return {};
        QProcess processo;
        processo.start(pdftotext, {pdf, QStringLiteral("-")});
        processo.waitForFinished(30000);
        return QString::fromUtf8(processo.readAllStandardOutput());
    }

    QString pastaAnterior;
    QList<Mensagem> mensagens;
};

// Device names ignore case and a trailing colon, and PRN means LPT1. Without a device entry the
// number drops by one, so LPT2 becomes /dev/lp1 and COM3 becomes /dev/ttyS2. A name that merely
// starts like a device, such as LPT1.prn, stays a file name.
TEST_F(PrinterOutputTest, PortNamesResolveAsOnTheWorkstation) {
    const QString lpt1 = dispositivoLpt1();
    EXPECT_EQ(PortaImpressora::caminho(QStringLiteral("LPT1")), lpt1);
    EXPECT_EQ(PortaImpressora::caminho(QStringLiteral("lpt1:")), lpt1);
    EXPECT_EQ(PortaImpressora::caminho(QStringLiteral("PRN")), lpt1);
    EXPECT_EQ(PortaImpressora::caminho(QStringLiteral("LPT2")), QStringLiteral("/dev/lp1"));
    EXPECT_EQ(PortaImpressora::caminho(QStringLiteral("COM3")), QStringLiteral("/dev/ttyS2"));
    EXPECT_EQ(PortaImpressora::caminho(QStringLiteral("/tmp/x.prn")), QStringLiteral("/tmp/x.prn"));
    EXPECT_EQ(PortaImpressora::caminho(QStringLiteral("LPT1.prn")), QStringLiteral("LPT1.prn"));
    EXPECT_TRUE(PortaImpressora::ehRede(QStringLiteral("TCP://10.0.0.9:9100")));
}

TEST_F(PrinterOutputTest, LabelTextReachesAPortAsUtf8WithOneLineEnd) {
    const QString porta = caminho(QStringLiteral("zebra.prn"));
    EXPECT_EQ(enviarTexto(QStringLiteral("^XA^FDOlá^FS\n^XZ"), porta), QString());
    // The inner line feed is kept, á becomes the two bytes C3 A1, and one CR LF is added at the
    // end.
    EXPECT_EQ(lerArquivo(porta), QByteArray("^XA^FDOl\xC3\xA1^FS\n^XZ\r\n"));
    // A port that is a file holds the last label only, however long the one before it was.
    EXPECT_EQ(enviarTexto(QStringLiteral("^XA^XZ"), porta), QString());
    // The second label is shorter on purpose: leftover bytes of the first would show if the file
    // were not truncated.
    EXPECT_EQ(lerArquivo(porta), QByteArray("^XA^XZ\r\n"));
    // Blanks and control characters only: nothing is sent, nothing is raised.
    const QString outra = caminho(QStringLiteral("vazia.prn"));
    EXPECT_EQ(enviarTexto(QStringLiteral(" \r\n\t "), outra), QString());
    EXPECT_FALSE(QFile::exists(outra));
}

// The same name takes different routes: text for PRN goes to the device, while a print file for
// PRN goes to the printer object. For text, only TSPRN in capitals selects that object.
TEST_F(PrinterOutputTest, PrinterObjectOnlyForExactTsprnAndForPrintFilesOnPrn) {
    const QString pdf = caminho(QStringLiteral("impressora.pdf"));
    // Sends the printer object's output to a PDF, so the existence of that file tells whether the
    // object was used.
    ImpressoraCorrente::definirArquivoSaida(pdf);
    const QString lpt1 = dispositivoLpt1();

    EXPECT_EQ(enviarTexto(QStringLiteral("ETIQUETA TSPRN"), QStringLiteral("tsprn")), QString());
    EXPECT_EQ(lerArquivo(caminho(QStringLiteral("tsprn"))),
              QByteArray("ETIQUETA TSPRN\r\n")); // a device name
    EXPECT_FALSE(QFile::exists(pdf));

    EXPECT_EQ(enviarTexto(QStringLiteral("ETIQUETA PRN"), QStringLiteral("PRN")), QString());
    EXPECT_EQ(lerArquivo(lpt1), QByteArray("ETIQUETA PRN\r\n")); // the device PRN
    EXPECT_FALSE(QFile::exists(pdf));

    EXPECT_EQ(
        enviarTexto(QStringLiteral("PRIMEIRA LINHA\r\nSEGUNDA LINHA"), QStringLiteral("TSPRN")),
        QString());
    ASSERT_TRUE(lerArquivo(pdf).startsWith("%PDF"));
    const QString impresso = textoPdf(pdf);
    if (!impresso.isEmpty()) {
        EXPECT_TRUE(impresso.contains(QStringLiteral("PRIMEIRA LINHA")));
        EXPECT_TRUE(impresso.contains(QStringLiteral("SEGUNDA LINHA")));
    }
    // Removed so that the next PDF can only come from the print file route.
    QFile::remove(pdf);

    EXPECT_FALSE(enviarArquivo(arquivoImpressao("ARQUIVO\r\nPRN\r\n"), QStringLiteral("PRN")));
    ASSERT_TRUE(lerArquivo(pdf).startsWith("%PDF"));
    const QString arquivoImpresso = textoPdf(pdf);
    if (!arquivoImpresso.isEmpty()) {
        // The line breaks inside the file are dropped, so ARQUIVO and PRN come out joined on one
        // line.
        EXPECT_TRUE(arquivoImpresso.contains(QStringLiteral("ARQUIVOPRN")));
    }
    EXPECT_TRUE(mensagens.isEmpty());
}

// Unlike label text, a print file keeps its ANSI bytes and loses its inner line breaks: three
// lines become one, ended by a single CR LF. A file port and a network port must receive identical
// bytes.
TEST_F(PrinterOutputTest, PrintFileReachesAPortAsOneAnsiLine) {
    const QString porta = caminho(QStringLiteral("porta.prn"));
    const QByteArray arquivo =
        korvo::AnsiCodec::encode(QStringLiteral("^XA\r\n^FDAçúcar^FS\r\n^XZ\r\n"));
    EXPECT_FALSE(enviarArquivo(arquivoImpressao(arquivo), porta));
    EXPECT_EQ(lerArquivo(porta),
              korvo::AnsiCodec::encode(QStringLiteral("^XA^FDAçúcar^FS^XZ\r\n")));
    EXPECT_TRUE(mensagens.isEmpty());

    ImpressoraRede rede;
    EXPECT_FALSE(enviarArquivo(arquivoImpressao(arquivo), rede.endereco()));
    // The printer records a label on its own thread once the connection closes, so first() is
    // valid only after this wait.
    ASSERT_TRUE(rede.aguardar(1));
    EXPECT_EQ(rede.recebidos().first(), lerArquivo(porta));
}

// Each row pairs a file and a port with the expected result. A missing file fails without a
// message, an empty one is no failure, and a directory, an unreachable port path and a failed
// write each show exactly one message.
TEST_F(PrinterOutputTest, PrintFileProblemsAreShownAndReported) {
    const QString semPasta = caminho(QStringLiteral("nao/existe/porta"));
    struct Caso {
        QString arquivo;
        QString porta;
        bool falhou;
        QString mensagem;
    };
    const QString valido = arquivoImpressao("LINHA\r\n");
    const QString vazio = caminho(QStringLiteral("vazio"));
    // Opening for writing creates the file, and the temporary object closes it at once, leaving it
    // empty.
    QFile(vazio).open(QIODevice::WriteOnly);
    const QString diretorio = caminho(QStringLiteral("diretorio"));
    QDir().mkpath(diretorio);
    const Caso casos[] = {
        {caminho(QStringLiteral("nao_existe")), QStringLiteral("/dev/null"), true, {}},
        {vazio, QStringLiteral("/dev/null"), false, {}},
        {diretorio, QStringLiteral("/dev/null"), true,
         QStringLiteral("Problemas ao acessar o arquivo de impressão \"") + diretorio +
             QStringLiteral("\"!")},
        {valido, semPasta, true,
         QStringLiteral("Problemas ao abrir a porta ") + semPasta +
             QStringLiteral(" da impressora !")},
        {valido, QStringLiteral("/dev/full"), true,
         QStringLiteral("Problemas ao enviar dados para a impressora !")},
    };
    for (const Caso& caso : casos) {
        // The callback only appends, so messages of the previous row must go first.
        mensagens.clear();
        EXPECT_EQ(enviarArquivo(caso.arquivo, caso.porta), caso.falhou)
            << caso.arquivo.toStdString();
        if (caso.mensagem.isEmpty()) {
            EXPECT_TRUE(mensagens.isEmpty()) << caso.arquivo.toStdString();
        } else {
            // Stops here when the count is wrong, since first() needs an element.
            ASSERT_EQ(mensagens.size(), 1) << caso.arquivo.toStdString();
            EXPECT_EQ(mensagens.first().texto, caso.mensagem);
            EXPECT_EQ(mensagens.first().fonte, 20);
            EXPECT_TRUE(mensagens.first().som);
        }
    }
}

TEST_F(PrinterOutputTest, LabelTextProblemsRaiseTheirMessages) {
    const QString semPasta = caminho(QStringLiteral("nao/existe/porta"));
    // Listening briefly yields a port number that was free; once the server is closed, connecting
    // to that port is refused.
    QTcpServer fechado;
    fechado.listen(QHostAddress::LocalHost, 0);
    const QString recusa =
        QStringLiteral("tcp://127.0.0.1:") + QString::number(fechado.serverPort());
    fechado.close();
    // /dev/full opens normally and fails on writing, so it reaches the sending message, while the
    // other rows already fail on opening. The last address has no port number.
    const std::pair<QString, QString> casos[] = {
        {semPasta, QStringLiteral("Problemas ao abrir a porta ") + semPasta +
                       QStringLiteral(" da impressora !")},
        {QStringLiteral("/dev/full"),
         QStringLiteral("Problemas ao enviar dados para a impressora !")},
        {recusa, QStringLiteral("Problemas ao abrir a porta ") + recusa +
                     QStringLiteral(" da impressora !")},
        {QStringLiteral("tcp://sem-porta"),
         QStringLiteral("Problemas ao abrir a porta tcp://sem-porta da impressora !")},
    };
    for (const auto& [porta, mensagem] : casos)
        EXPECT_EQ(enviarTexto(QStringLiteral("^XA^XZ"), porta), mensagem) << porta.toStdString();
}

// A printer whose connection queue is full never answers: opening gives up after the limit.
TEST_F(PrinterOutputTest, NetworkPrinterThatNeverAnswersTimesOut) {
    // A plain socket is used because a QTcpServer would accept connections by itself and keep
    // emptying the queue.
    const int servidor = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(servidor, 0);
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(servidor, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco), 0);
    ASSERT_EQ(::listen(servidor, 0), 0);
    socklen_t tamanho = sizeof endereco;
    ::getsockname(servidor, reinterpret_cast<sockaddr*>(&endereco), &tamanho);
    const QString porta =
        QStringLiteral("tcp://127.0.0.1:") + QString::number(ntohs(endereco.sin_port));

    // Fill the queue, which nobody accepts from.
    std::vector<std::unique_ptr<QTcpSocket>> fila;
    // The system may let a few connections in even with a backlog of 0, so clients are added until
    // one fails to connect within 300 ms, eight at most. The vector keeps them open while the
    // output under test tries.
    for (int i = 0; i < 8; ++i) {
        auto cliente = std::make_unique<QTcpSocket>();
        cliente->connectToHost(QStringLiteral("127.0.0.1"), ntohs(endereco.sin_port));
        const bool conectou = cliente->waitForConnected(300);
        fila.push_back(std::move(cliente));
        if (!conectou)
            break;
    }
    // The short limit keeps the test quick; the attempt has to end by timeout, as no refusal
    // arrives.
    SaidaRede saida(porta, SaidaTexto::Codificacao::Utf8, 300ms);
    EXPECT_FALSE(saida.abrir());
    // Closing an output that never opened counts as success, so the opening problem is not
    // followed by a closing one.
    EXPECT_TRUE(saida.fechar());
    ::close(servidor);
}

} // namespace
