#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <utility>

class QObject;

namespace korvo::dialogs {

// The application's exception handler: where every exception that escapes an event handler of
// the library ends. DBSync installs the error dialog's Translate here; before that, and after
// LibExit, an exception becomes a log line.
//
// No exception may cross Qt's event delivery, so the library's event handlers run their work
// through guard() (or are connected through slot()). When the library made the application
// object itself, its notify() also catches what a handler let escape (plugin/KorvoApplication).
class ApplicationExceptions {
public:
    using Handler = std::function<void(QObject* sender, const std::exception& error)>;

    static void setHandler(Handler handler);
    static void clearHandler();
    static bool hasHandler();

    // Hands the exception being caught (call it inside a catch block) to the handler, on the
    // main thread: from another thread it is queued there. A silent abort is dropped. When the
    // handler itself fails, its new error goes through the handler once more, then to the log;
    // nothing is rethrown.
    static void handleCurrent(QObject* sender) noexcept;

    // Runs step; an exception leaving it goes to handleCurrent. True when step completed.
    template <typename Step> static bool guard(QObject* sender, Step&& step) noexcept {
        try {
            std::forward<Step>(step)();
            return true;
        } catch (...) {
            handleCurrent(sender);
            return false;
        }
    }

    // A functor for connect() that runs a member function of receiver through guard().
    template <typename Receiver, typename... Args>
    static auto slot(Receiver* receiver, void (Receiver::*member)(Args...)) {
        return [receiver, member](Args... args) {
            guard(receiver, [&] { (receiver->*member)(args...); });
        };
    }

    // The message of an exception as the operator or support reads it.
    static QString messageOf(const std::exception& error);
};

} // namespace korvo::dialogs
