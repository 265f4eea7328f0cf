/*
 * Feeds bytes to the station through the controller end of a pseudo-terminal and watches the
 * device end for what is still unread. The controller is non-blocking: write() polls for room so
 * that it can notice a stop or a timeout, and drain() ends as soon as nothing is left.
 */
#include "PseudoTerminal.h"

#include "StopFlag.h"
#include "platform/Error.h"

#include <QElapsedTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace korvo::sim {

PseudoTerminal::PseudoTerminal() {
    char name[256] = {};
    if (openpty(&controller_, &device_, name, nullptr, nullptr) != 0)
        throw Error(QStringLiteral("cannot open a pseudo-terminal: %1")
                        .arg(QString::fromLocal8Bit(std::strerror(errno))));
    devicePath_ = QString::fromLocal8Bit(name);
    // Raw until the station sets its own port settings: no echo, CR kept as CR.
    termios settings{};
    if (tcgetattr(device_, &settings) == 0) {
        cfmakeraw(&settings);
        tcsetattr(device_, TCSANOW, &settings);
    }
    // Without O_NONBLOCK a full input queue would hang write(), and drain() would wait for bytes
    // that may not come.
    fcntl(controller_, F_SETFL, fcntl(controller_, F_GETFL) | O_NONBLOCK);
}

PseudoTerminal::~PseudoTerminal() {
    if (device_ >= 0)
        ::close(device_);
    if (controller_ >= 0)
        ::close(controller_);
}

bool PseudoTerminal::write(const QByteArray& data, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    qsizetype done = 0;
    while (done < data.size()) {
        // A write may take part of the data; done marks where the next one goes on.
        const ssize_t n =
            ::write(controller_, data.constData() + done, static_cast<size_t>(data.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            throw Error(QStringLiteral("cannot write to %1: %2")
                            .arg(devicePath_, QString::fromLocal8Bit(std::strerror(errno))));
        // The limit covers the whole call and does not start again after partial progress.
        if (clock.elapsed() >= timeoutMs)
            throw Error(QStringLiteral("the station does not read %1").arg(devicePath_));
        if (StopFlag::raised())
            return false;
        pollfd fd{controller_, POLLOUT, 0};
        ::poll(&fd, 1, StopFlag::kSliceMs);
    }
    return true;
}

int PseudoTerminal::unread() const {
    int bytes = 0;
    // A failed query counts as nothing unread, so a caller waiting for zero does not hang.
    return ::ioctl(device_, TIOCINQ, &bytes) == 0 ? bytes : 0;
}

void PseudoTerminal::drain() {
    char buffer[256];
    while (::read(controller_, buffer, sizeof buffer) > 0) {
    }
}

} // namespace korvo::sim
