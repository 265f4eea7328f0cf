#include "labels/ChamadaThreadPrincipal.h"

#include <QCoreApplication>
#include <QThread>

#include <exception>

namespace korvo::labels {

void ChamadaThreadPrincipal::executar(const std::function<void()>& trabalho) {
    QCoreApplication* aplicacao = QCoreApplication::instance();
    if (!aplicacao || QThread::currentThread() == aplicacao->thread()) {
        trabalho();
        return;
    }
    std::exception_ptr erro;
    // An exception must not cross the main thread's event handling: it is carried back.
    QMetaObject::invokeMethod(
        aplicacao,
        [&] {
            try {
                trabalho();
            } catch (...) {
                erro = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (erro)
        std::rethrow_exception(erro);
}

} // namespace korvo::labels
