#include "ServidorCups.h"

#include <QProcess>

#include <cups/cups.h>

namespace korvo::labels::test {

ServidorCups::~ServidorCups() {
    parar();
    qunsetenv("CUPS_SERVER");
    cupsSetServer(nullptr);
}

bool ServidorCups::iniciar() {
    if (!pasta_.isValid()) {
        erro_ = QStringLiteral("no temporary folder");
        return false;
    }
    if (!rodar(QStringLiteral(KORVO_CUPS_TEST_SERVER), {QStringLiteral("start"), pasta_.path()}))
        return false;
    qputenv("CUPS_SERVER", socket().toUtf8());
    cupsSetServer(nullptr); // drops this thread's connection and reads CUPS_SERVER anew
    return true;
}

void ServidorCups::parar() {
    if (pasta_.isValid())
        rodar(QStringLiteral(KORVO_CUPS_TEST_SERVER), {QStringLiteral("stop"), pasta_.path()});
}

bool ServidorCups::rodando() {
    return pasta_.isValid() &&
           rodar(QStringLiteral(KORVO_CUPS_TEST_SERVER), {QStringLiteral("status"), pasta_.path()});
}

bool ServidorCups::criarFila(const QString& nome, quint16 porta) {
    return administrar(QStringLiteral("lpadmin"),
                       {QStringLiteral("-p"), nome, QStringLiteral("-E"), QStringLiteral("-v"),
                        QStringLiteral("socket://127.0.0.1:") + QString::number(porta)});
}

bool ServidorCups::administrar(const QString& programa, QStringList argumentos) {
    argumentos.prepend(socket());
    argumentos.prepend(QStringLiteral("-h"));
    return rodar(programa, argumentos);
}

bool ServidorCups::rodar(const QString& programa, const QStringList& argumentos) {
    QProcess processo;
    processo.start(programa, argumentos);
    if (processo.waitForFinished(60000) && processo.exitStatus() == QProcess::NormalExit &&
        processo.exitCode() == 0)
        return true;
    erro_ = programa + QLatin1Char(' ') + argumentos.join(QLatin1Char(' ')) + QStringLiteral(": ") +
            processo.errorString() + QLatin1Char(' ') +
            QString::fromUtf8(processo.readAllStandardError());
    return false;
}

} // namespace korvo::labels::test
