#include "ImpressoraQueDerruba.h"
#include "LabelsTestSupport.h"
#include "ServidorCups.h"

#include "labels/ImpressoraCorrente.h"
#include "labels/SaidaImpressora.h"
#include "labels/SaidaRede.h"
#include "labels/TGeraEtiquetaTesteira.h"
#include "platform/Error.h"
#include "platform/RecordingNotifier.h"

#include <QFile>

#include <cups/cups.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <thread>

using korvo::Error;
using korvo::RecordingNotifier;
using namespace korvo::labels;
using namespace korvo::labels::test;
using namespace std::chrono_literals;

namespace {

// What the operator was shown.
struct Mensagem {
    QString texto;
    int fonte = 0;
    bool som = false;
    bool operator==(const Mensagem&) const = default;
};

void PrintTo(const Mensagem& m, std::ostream* os) {
    *os << '"' << m.texto.toStdString() << "\" font " << m.fonte << (m.som ? " with" : " without")
        << " sound";
}

// One message, with the error sound, as every printer output problem is shown.
QList<Mensagem> soAMensagem(const QString& texto, int fonte) {
    return {{texto, fonte, true}};
}

const QString kFechar = QStringLiteral("Problemas ao fechar a conexão com a impressora !");

QString comCodigo(const char* texto, int codigo) {
    return QString::fromUtf8(texto) + QStringLiteral("\r\rCódigo Técnico do Erro => ") +
           QString::number(codigo);
}

// The label subsystem's printer output meeting failures where an operator meets them: network
// printers that drop labels, print files that cannot be read, a private CUPS scheduler whose
// queue, job or scheduler goes away while a job is being handed over.
class PrinterFailureTest : public LabelsFixture {
protected:
    static constexpr const char* kFila = "Etiquetas_Expedicao";
    static constexpr const char* kEtiqueta = "^XA\r\n^FDCAIXA 1007^FS\r\n^XZ\r\n";

    static void SetUpTestSuite() {
        LabelsFixture::SetUpTestSuite();
        servidor = new ServidorCups;
        impressora = new ImpressoraRede;
    }
    static void TearDownTestSuite() {
        delete servidor;
        servidor = nullptr;
        delete impressora;
        impressora = nullptr;
    }
    void SetUp() override {
        LabelsFixture::SetUp();
        impressora->limpar();
    }

    // The scheduler running with the queue, whatever an earlier case did to them. The scheduler
    // has no default printer.
    bool prepararFila() {
        return servidor->iniciar() &&
               servidor->criarFila(QLatin1String(kFila), impressora->porta());
    }
    static int trabalhosAtivos() {
        cups_job_t* trabalhos = nullptr;
        const int total =
            cupsGetJobs2(CUPS_HTTP_DEFAULT, &trabalhos, kFila, 0, CUPS_WHICHJOBS_ACTIVE);
        cupsFreeJobs(total, trabalhos);
        return total;
    }

    SaidaImpressora::Mensageiro mensageiro() {
        return [this](const QString& texto, int fonte, bool som) {
            notificador.standardMessage(texto, fonte, som);
        };
    }
    QList<Mensagem> mensagens() const {
        QList<Mensagem> vistas;
        for (const auto& chamada : notificador.calls()) {
            EXPECT_EQ(chamada.kind, RecordingNotifier::Call::Kind::StandardMessage);
            vistas.append({chamada.text, chamada.fontSize, chamada.errorSound});
        }
        return vistas;
    }
    // EnviarTextoImpressora's message, empty when it raised none.
    static QString enviarTexto(const QString& texto, const QString& porta) {
        try {
            SaidaImpressora::EnviarTextoImpressora(texto, porta);
            return {};
        } catch (const Error& e) {
            return e.message();
        }
    }
    bool enviarArquivo(const QString& arquivo, const QString& porta) {
        return SaidaImpressora::EnviarArquivoPorta(arquivo, porta, mensageiro());
    }
    int enviarSpool(const QString& arquivo) {
        return SaidaImpressora::EnviarArquivoSpool(arquivo, QLatin1String(kFila), mensageiro());
    }
    QString arquivoImpressao() {
        const QString arquivo = caminho(QStringLiteral("etiqueta_00000001007"));
        QFile f(arquivo);
        f.open(QIODevice::WriteOnly);
        f.write(kEtiqueta);
        return arquivo;
    }

    // A spooler job whose print file comes through a named pipe: the spooler side waits on the
    // pipe after it has created the job, and `entre` runs in that window, before the data.
    int enviarSpoolInterrompido(const std::function<void()>& entre) {
        const QString pipe = caminho(QStringLiteral("etiqueta_pipe"));
        const QByteArray nome = QFile::encodeName(pipe);
        QFile::remove(pipe);
        if (::mkfifo(nome.constData(), 0600) != 0) {
            ADD_FAILURE() << "no named pipe " << nome.constData();
            return -1;
        }
        ssize_t escritos = 0;
        std::thread escritor([&] {
            sigset_t semPipe;
            sigemptyset(&semPipe);
            sigaddset(&semPipe, SIGPIPE);
            pthread_sigmask(SIG_BLOCK, &semPipe, nullptr);
            const int fd = ::open(nome.constData(), O_WRONLY); // the spooler side has opened it
            if (fd < 0)
                return;
            entre();
            escritos = ::write(fd, kEtiqueta, std::strlen(kEtiqueta));
            ::close(fd);
        });
        const int codigo = enviarSpool(pipe);
        // A spooler side that never opened the pipe would leave the writer waiting.
        const int liberar = ::open(nome.constData(), O_RDONLY | O_NONBLOCK);
        escritor.join();
        if (liberar >= 0)
            ::close(liberar);
        QFile::remove(pipe);
        EXPECT_EQ(escritos, static_cast<ssize_t>(std::strlen(kEtiqueta)));
        return codigo;
    }

    static inline ServidorCups* servidor = nullptr;
    static inline ImpressoraRede* impressora = nullptr;
    RecordingNotifier notificador;
};

// A printer that drops the label it was sent: it resets the connection instead of closing it in
// turn, so the label cannot count as printed.
TEST_F(PrinterFailureTest, NetworkPrinterThatResetsTheConnectionIsAClosingProblem) {
    ImpressoraQueDerruba derruba;
    EXPECT_EQ(enviarTexto(QStringLiteral("^XA^FDCAIXA 1007^FS^XZ"), derruba.endereco()), kFechar);
    EXPECT_EQ(derruba.derrubadas(), 1);

    EXPECT_TRUE(enviarArquivo(arquivoImpressao(), derruba.endereco()));
    EXPECT_EQ(mensagens(), soAMensagem(kFechar, 20));
    EXPECT_EQ(derruba.derrubadas(), 2);
}

// Closing waits for the printer to close its side: one that does takes the label, one that
// neither closes nor resets within the limit has not confirmed it.
TEST_F(PrinterFailureTest, NetworkPrinterMustCloseInTurnWithinTheLimit) {
    const int mudo = ::socket(AF_INET, SOCK_STREAM, 0); // listens, never accepts
    ASSERT_GE(mudo, 0);
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t tamanho = sizeof endereco;
    ASSERT_EQ(::bind(mudo, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco), 0);
    ASSERT_EQ(::listen(mudo, 4), 0);
    ASSERT_EQ(::getsockname(mudo, reinterpret_cast<sockaddr*>(&endereco), &tamanho), 0);
    const QString semResposta =
        QStringLiteral("tcp://127.0.0.1:") + QString::number(ntohs(endereco.sin_port));

    const std::pair<QString, bool> casos[] = {{impressora->endereco(), true}, {semResposta, false}};
    for (const auto& [porta, fechada] : casos) {
        SaidaRede saida(porta, SaidaTexto::Codificacao::Utf8, 300ms);
        ASSERT_TRUE(saida.abrir()) << porta.toStdString();
        EXPECT_TRUE(saida.escrever(QStringLiteral("^XA^XZ\r\n"))) << porta.toStdString();
        EXPECT_EQ(saida.fechar(), fechada) << porta.toStdString();
    }
    EXPECT_EQ(impressora->recebidos(), QList<QByteArray>{"^XA^XZ\r\n"});
    ::close(mudo);
}

// The label job shows the closing problem and counts the label as not printed: no secondary
// layout, no weighing confirmation.
TEST_F(PrinterFailureTest, LabelJobCountsALabelTheNetworkPrinterDroppedAsNotPrinted) {
    criarLayoutZpl(901, QStringLiteral("SELECT :NUMERO_CAIXA NUMERO_CAIXA FROM DUAL"),
                   QStringLiteral("CX <<NUMERO_CAIXA>>"));
    criarLayoutZpl(903, QStringLiteral("SELECT :NUMERO_CAIXA NUMERO_CAIXA FROM DUAL"),
                   QStringLiteral("SEC <<NUMERO_CAIXA>>"));
    ImpressoraQueDerruba derruba;
    TEtiqueta e;
    e.imprimeTesteira = true;
    e.qtdEtiquetas = 1;
    e.idLinhaProducao = 1;
    e.idLayoutImpressao = 901;
    e.idLayoutImpressaoSecundaria = 903;
    e.portaImpressora = derruba.endereco();
    e.numeroCaixa = QStringLiteral("ABC");
    QList<bool> painel;
    e.pnlConfirmaPesagem = [&](bool visivel) { painel.append(visivel); };
    EXPECT_TRUE(esperarTrabalho(TGeraEtiquetaTesteira::CriarEtq(e, false, {&notificador, 0ms})));
    EXPECT_EQ(mensagens(), soAMensagem(kFechar, 20));
    EXPECT_EQ(derruba.derrubadas(), 1);
    EXPECT_TRUE(painel.isEmpty());
}

// A print file that opens but whose reading fails: nothing was read, so nothing is sent.
TEST_F(PrinterFailureTest, PrintFileThatCannotBeReadIsShownAndNothingIsSent) {
    const QString ilegivel = QStringLiteral("/proc/self/mem"); // reading at offset 0 fails
    const QString porta = caminho(QStringLiteral("porta.prn"));
    EXPECT_TRUE(enviarArquivo(ilegivel, porta));
    EXPECT_EQ(mensagens(),
              soAMensagem(QStringLiteral("Problemas ao ler o arquivo de impressão \"") + ilegivel +
                              QStringLiteral("\"!"),
                          20));
    EXPECT_FALSE(QFile::exists(porta));
}

// The job exists but its data does not reach the spooler: the job is given up, not left behind.
TEST_F(PrinterFailureTest, SpoolerDataTransferProblems) {
    struct Caso {
        const char* nome;
        std::function<int()> enviar;
        int codigo;
        bool filaConsultavel; // the scheduler still answers afterwards
    };
    const Caso casos[] = {
        {"print file removed before it was sent",
         [this] { return enviarSpool(caminho(QStringLiteral("etiqueta_removida"))); },
         IPP_STATUS_ERROR_NOT_FOUND, true},
        {"print file that cannot be read",
         [this] { return enviarSpool(QStringLiteral("/proc/self/mem")); },
         IPP_STATUS_ERROR_NOT_FOUND, true},
        {"scheduler stopped between the job's creation and its data",
         [this] { return enviarSpoolInterrompido([] { servidor->parar(); }); },
         IPP_STATUS_ERROR_SERVICE_UNAVAILABLE, false},
    };
    for (const Caso& caso : casos) {
        if (!prepararFila())
            GTEST_SKIP() << "The private CUPS scheduler could not start: "
                         << servidor->erro().toStdString();
        notificador.clear();
        EXPECT_EQ(caso.enviar(), caso.codigo) << caso.nome;
        EXPECT_EQ(mensagens(),
                  soAMensagem(comCodigo("Problemas ao transferir dados da impressão para "
                                        "fila de Impressão!",
                                        caso.codigo),
                              9))
            << caso.nome;
        if (caso.filaConsultavel) {
            EXPECT_EQ(trabalhosAtivos(), 0) << caso.nome;
        }
        EXPECT_TRUE(impressora->recebidos().isEmpty()) << caso.nome;
    }
}

// The data reached the spooler but the job cannot be scheduled any more.
TEST_F(PrinterFailureTest, SpoolerSchedulingProblems) {
    struct Caso {
        const char* nome;
        QString programa;
        QStringList argumentos;
    };
    const Caso casos[] = {
        {"queue deleted while the job was being handed over",
         QStringLiteral("lpadmin"),
         {QStringLiteral("-x"), QLatin1String(kFila)}},
        {"job cancelled while it was being handed over",
         QStringLiteral("cancel"),
         {QStringLiteral("-a"), QLatin1String(kFila)}},
    };
    for (const Caso& caso : casos) {
        if (!prepararFila())
            GTEST_SKIP() << "The private CUPS scheduler could not start: "
                         << servidor->erro().toStdString();
        notificador.clear();
        bool administrado = false;
        const int codigo = enviarSpoolInterrompido(
            [&] { administrado = servidor->administrar(caso.programa, caso.argumentos); });
        ASSERT_TRUE(administrado) << caso.nome << ": " << servidor->erro().toStdString();
        EXPECT_EQ(codigo, IPP_STATUS_ERROR_NOT_FOUND) << caso.nome;
        EXPECT_EQ(mensagens(), soAMensagem(comCodigo("Problemas ao escalonar impressão na fila de "
                                                     "Impressão!",
                                                     IPP_STATUS_ERROR_NOT_FOUND),
                                           9))
            << caso.nome;
        EXPECT_TRUE(impressora->recebidos().isEmpty()) << caso.nome;
    }
}

// A queue stopped while a job is being handed over is no failure: the job waits in it and
// prints once the queue runs again.
TEST_F(PrinterFailureTest, QueueStoppedMidJobKeepsTheJob) {
    if (!prepararFila())
        GTEST_SKIP() << "The private CUPS scheduler could not start: "
                     << servidor->erro().toStdString();
    EXPECT_EQ(enviarSpoolInterrompido([] {
                  servidor->administrar(QStringLiteral("cupsdisable"), {QLatin1String(kFila)});
              }),
              0);
    EXPECT_TRUE(mensagens().isEmpty());
    EXPECT_EQ(trabalhosAtivos(), 1);
    ASSERT_TRUE(servidor->administrar(QStringLiteral("cupsenable"), {QLatin1String(kFila)}));
    ASSERT_TRUE(impressora->aguardar(1));
    EXPECT_EQ(impressora->recebidos().first(), QByteArray(kEtiqueta));
}

// No printer name contains the name part and there is no default printer: there is no current
// printer to send the raw label to, which both port writers report.
TEST_F(PrinterFailureTest, GenericWithoutAnyCurrentPrinterIsAConnectionProblem) {
    if (!prepararFila())
        GTEST_SKIP() << "The private CUPS scheduler could not start: "
                     << servidor->erro().toStdString();
    EXPECT_EQ(enviarTexto(QStringLiteral("^XA^XZ"), QStringLiteral("GENERIC")),
              QStringLiteral("Problemas ao abrir conexão com a porta GENERIC da impressora !"));
    EXPECT_TRUE(enviarArquivo(arquivoImpressao(), QStringLiteral("generic")));
    EXPECT_EQ(
        mensagens(),
        soAMensagem(
            QStringLiteral("Problemas ao abrir conexão com a porta generic da impressora !"), 20));
    EXPECT_TRUE(ImpressoraCorrente::nome().isEmpty());
    EXPECT_EQ(trabalhosAtivos(), 0);
    EXPECT_TRUE(impressora->recebidos().isEmpty());
}

} // namespace
