#include "dialogs/ApplicationExceptions.h"

#include "dialogs/DialogsLogging.h"
#include "dialogs/SilentAbort.h"
#include "platform/Error.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <mutex>

namespace korvo::dialogs {

namespace {

// The one handler of the application object, as the platform has it.
struct InstalledHandler {
    std::mutex mutex;
    ApplicationExceptions::Handler handler;
};

InstalledHandler& installed() {
    static InstalledHandler instance;
    return instance;
}

ApplicationExceptions::Handler currentHandler() {
    std::lock_guard lock(installed().mutex);
    return installed().handler;
}

bool onMainThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

void deliver(QObject* sender, const std::exception_ptr& error, int attempt) noexcept;

void logHandlerFailure(const std::exception_ptr& failure) noexcept {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        qCCritical(lcDialogs).noquote()
            << "The exception handler failed:" << ApplicationExceptions::messageOf(e);
    } catch (...) {
        qCCritical(lcDialogs) << "The exception handler failed";
    }
}

void report(QObject* sender, const std::exception& error, int attempt) noexcept {
    const ApplicationExceptions::Handler handler = currentHandler();
    if (!handler) {
        qCCritical(lcDialogs).noquote()
            << "Unhandled exception:" << ApplicationExceptions::messageOf(error);
        return;
    }
    try {
        handler(sender, error);
    } catch (...) {
        // As in the platform's message loop: the handler's own error is handled once more.
        if (attempt == 0)
            deliver(sender, std::current_exception(), attempt + 1);
        else
            logHandlerFailure(std::current_exception());
    }
}

void deliver(QObject* sender, const std::exception_ptr& error, int attempt) noexcept {
    try {
        std::rethrow_exception(error);
    } catch (const SilentAbort&) {
        qCDebug(lcDialogs) << "Operation aborted";
    } catch (const std::exception& e) {
        report(sender, e, attempt);
    } catch (...) {
        report(sender, Error(QStringLiteral("Unknown exception")), attempt);
    }
}

} // namespace

void ApplicationExceptions::setHandler(Handler handler) {
    std::lock_guard lock(installed().mutex);
    installed().handler = std::move(handler);
}

void ApplicationExceptions::clearHandler() {
    setHandler({});
}

bool ApplicationExceptions::hasHandler() {
    std::lock_guard lock(installed().mutex);
    return static_cast<bool>(installed().handler);
}

void ApplicationExceptions::handleCurrent(QObject* sender) noexcept {
    const std::exception_ptr error = std::current_exception();
    if (!error)
        return;
    if (onMainThread()) {
        deliver(sender, error, 0);
        return;
    }
    // Dialogs live on the main thread; the sender may be gone by the time it runs there.
    try {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [error] { deliver(nullptr, error, 0); },
            Qt::QueuedConnection);
    } catch (...) {
        qCCritical(lcDialogs) << "Could not hand an exception to the main thread";
    }
}

QString ApplicationExceptions::messageOf(const std::exception& error) {
    if (const auto* own = dynamic_cast<const Error*>(&error))
        return own->message();
    return QString::fromUtf8(error.what());
}

} // namespace korvo::dialogs
