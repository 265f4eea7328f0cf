#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace korvo::labels::test {

// A private CUPS scheduler for a test suite, entirely under a temporary folder and reached only
// through its Unix socket; the machine's own scheduler is never touched. While it lives, this
// process's CUPS_SERVER points at it.
class ServidorCups {
public:
    ~ServidorCups();

    // Starts the scheduler with no queues (nothing to do when it runs) and points this thread's
    // spooler connection at it anew.
    bool iniciar();
    // Stops the scheduler; CUPS_SERVER keeps pointing at its socket, now gone.
    void parar();
    bool rodando();

    // A raw queue that sends to a printer listening on 127.0.0.1.
    bool criarFila(const QString& nome, quint16 porta);
    // A CUPS administration command (lpadmin, cupsreject, cancel, ...) against this scheduler.
    bool administrar(const QString& programa, QStringList argumentos);

    QString socket() const { return pasta_.filePath(QStringLiteral("cups.sock")); }
    QString erro() const { return erro_; }

private:
    bool rodar(const QString& programa, const QStringList& argumentos);

    QTemporaryDir pasta_{QStringLiteral("/tmp/korvo-cups-XXXXXX")};
    QString erro_;
};

} // namespace korvo::labels::test
