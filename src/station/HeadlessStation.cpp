/*
 * Runs a station controller from a local event loop and turns its signals and operator messages
 * into lines on standard output. run() shows the station, selects the line and starts the cycle,
 * returning early with its own exit code if either step fails. From then on a signal or the box
 * limit asks for the stop, and the loop ends once no cycle is active. The processing times
 * gathered meanwhile feed the closing summary.
 */
#include "station/HeadlessStation.h"

#include "station/StationController.h"
#include "station/StationLog.h"

#include <QEventLoop>
#include <QSocketNotifier>

#include <algorithm>
#include <cmath>
#include <cstdio>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace korvo::station {

using namespace Qt::StringLiterals;

namespace {

#ifdef Q_OS_UNIX
// A signal handler may only write to a descriptor: the event loop reads the other end.
int sinalPipe[2] = {-1, -1};

// The byte's value carries nothing: its arrival wakes the notifier, which runs aoParar in the
// event loop, where ordinary code is allowed.
void aoSinal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t escrito = ::write(sinalPipe[0], &byte, 1);
}

// SIGINT and SIGTERM act as the stop button while the headless station runs.
class SinaisDeParada {
public:
    // The sockets and the notifier exist before the handlers are installed, so a signal never
    // meets an unset descriptor. If the pair cannot be created, the process keeps its previous
    // signal handling.
    template <typename F> explicit SinaisDeParada(F aoParar) {
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, sinalPipe) != 0)
            return;
        notifier_ = new QSocketNotifier(sinalPipe[1], QSocketNotifier::Read);
        QObject::connect(notifier_, &QSocketNotifier::activated, notifier_, [aoParar] {
            char byte = 0;
            [[maybe_unused]] const ssize_t lido = ::read(sinalPipe[1], &byte, 1);
            aoParar();
        });
        struct sigaction acao {};
        acao.sa_handler = aoSinal;
        sigemptyset(&acao.sa_mask);
        // System calls interrupted by the signal are resumed where the platform supports it,
        // instead of failing with EINTR.
        acao.sa_flags = SA_RESTART;
        ::sigaction(SIGINT, &acao, &anteriorInt_);
        ::sigaction(SIGTERM, &acao, &anteriorTerm_);
    }
    // Undoes the constructor in reverse: the former handlers return first, so that aoSinal is no
    // longer called once the descriptors are closed. A null notifier_ means nothing was installed.
    ~SinaisDeParada() {
        if (!notifier_)
            return;
        ::sigaction(SIGINT, &anteriorInt_, nullptr);
        ::sigaction(SIGTERM, &anteriorTerm_, nullptr);
        delete notifier_;
        ::close(sinalPipe[0]);
        ::close(sinalPipe[1]);
        sinalPipe[0] = sinalPipe[1] = -1;
    }

private:
    QSocketNotifier* notifier_ = nullptr;
    struct sigaction anteriorInt_ {};
    struct sigaction anteriorTerm_ {};
};
#else
class SinaisDeParada {
public:
    template <typename F> explicit SinaisDeParada(F) {}
};
#endif

// Nearest-rank percentile, always a measured value and never an interpolated one. With 10 values,
// p = 0.99 gives ceil(9.9) = 10, the largest; p = 0.5 gives the fifth smallest. An empty list
// gives 0. The list is taken by value, so sorting leaves the caller's order alone.
double percentil(QList<double> valores, double p) {
    if (valores.isEmpty())
        return 0;
    std::sort(valores.begin(), valores.end());
    const auto posicao = static_cast<qsizetype>(std::ceil(p * static_cast<double>(valores.size())));
    return valores.at(std::clamp<qsizetype>(posicao - 1, 0, valores.size() - 1));
}

} // namespace

HeadlessStation::HeadlessStation(db::Database& database, const Options& options)
    : database_(database), options_(options) {}

HeadlessStation::~HeadlessStation() = default;

void HeadlessStation::escrever(const QString& linha) {
    // Keeps lines from different threads whole; the flush below makes each one visible at once
    // even when the output goes to a pipe or file.
    std::lock_guard lock(saida_);
    const QByteArray bytes = linha.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void HeadlessStation::messageBox(const QString& text, const QString& caption, Icon) {
    escrever(caption.isEmpty() ? u"MENSAGEM: "_s + text
                               : u"MENSAGEM: "_s + caption + u" "_s + text);
}

void HeadlessStation::standardMessage(const QString& text, int, bool) {
    escrever(u"MENSAGEM: "_s + text);
}

int HeadlessStation::run() {
    StationController controller(database_, *this);
    // Connected before FormShow so that lines emitted during the preparation are printed too.
    QObject::connect(&controller, &StationController::linhaMonitorada, &controller,
                     [this](const QString& linha) { escrever(linha); });
    QObject::connect(&controller, &StationController::progressoAlterado, &controller,
                     [this](const QString& texto) { escrever(u"PROGRESSO: "_s + texto); });
    controller.FormShow();
    controller.setMonitorar(true);
    if (!controller.selecionarLinha(options_.idLinhaProducao)) {
        escrever(u"ERRO: a linha %1 não está disponível para esta estação"_s.arg(
            options_.idLinhaProducao));
        return LinhaIndisponivel;
    }
    controller.setReiniciaThread(options_.reiniciar);
    controller.btnInicioClick();
    if (!controller.executando()) {
        // The reason came before, as an operator message or a monitor line.
        escrever(u"ERRO: o ciclo de leitura da linha %1 não pôde ser preparado"_s.arg(
            options_.idLinhaProducao));
        return NaoIniciado;
    }

    QEventLoop loop;
    // The same click that started the cycle serves to stop it, so it is sent only while the cycle
    // is running.
    const auto parar = [&controller] {
        if (controller.executando())
            controller.btnInicioClick();
    };
    // Declared after the controller and the loop, hence destroyed before them: the signal handling
    // is gone before the controller that parar refers to.
    const SinaisDeParada sinais(parar);
    // With the controller as context, the slot runs in its thread, so tempos_ needs no lock.
    QObject::connect(&controller, &StationController::caixaRegistrada, &controller, [&](double ms) {
        tempos_.append(ms);
        if (options_.pararApos > 0 && controller.caixasRegistradas() >= options_.pararApos)
            parar();
    });
    // A stop only requests the end, so the loop waits for this signal, and quits only if no other
    // cycle is still active.
    QObject::connect(&controller, &StationController::cicloEncerrado, &loop, [&] {
        if (controller.ciclosAtivos() == 0)
            loop.quit();
    });
    loop.exec();
    imprimirResumo(controller);
    return controller.vErroThread ? ErroNoCiclo : Normal;
}

void HeadlessStation::imprimirResumo(const StationController& controller) {
    escrever(u"RESUMO: caixas=%1 mediana_ms=%2 p99_ms=%3"_s.arg(controller.caixasRegistradas())
                 .arg(percentil(tempos_, 0.5), 0, 'f', 1)
                 .arg(percentil(tempos_, 0.99), 0, 'f', 1));
}

} // namespace korvo::station
