#include "WeighingTestSupport.h"

#include "host/TDataModule_Library.h"
#include "hostdb/EmbeddedDatabase.h"
#include "platform/db/Query.h"
#include "weighing/Rotinas.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <stdexcept>

namespace korvo::weighing::test {

namespace {

// Serial ports and sockets deliver their events through a Qt event loop.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (!QCoreApplication::instance())
            app_ = std::make_unique<QCoreApplication>(argc_, argv_);
    }
    void TearDown() override { app_.reset(); }

private:
    int argc_ = 1;
    char name_[14] = "test_weighing";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QCoreApplication> app_;
};

[[maybe_unused]] const auto* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

} // namespace

bool waitUntil(const std::function<bool()>& pred, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!pred()) {
        if (timer.elapsed() > timeoutMs)
            return pred();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

void pump(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
}

WorkFolder::WorkFolder() {
    hadPrevious_ = qEnvironmentVariableIsSet(Rotinas::kWorkFolderVariable);
    previous_ = qgetenv(Rotinas::kWorkFolderVariable);
    qputenv(Rotinas::kWorkFolderVariable, QFile::encodeName(dir_.path()));
}

WorkFolder::~WorkFolder() {
    if (hadPrevious_)
        qputenv(Rotinas::kWorkFolderVariable, previous_);
    else
        qunsetenv(Rotinas::kWorkFolderVariable);
}

QString WorkFolder::path() const {
    return dir_.path() + QLatin1Char('/');
}

QString WorkFolder::file(const QString& name) const {
    return dir_.filePath(name);
}

void WorkFolder::linkCom(int n, const QString& target) const {
    QDir(dir_.path()).mkpath(QStringLiteral("dosdevices"));
    const QString link = dir_.filePath(QStringLiteral("dosdevices/com%1").arg(n));
    QFile::remove(link);
    if (!QFile::link(target, link))
        throw std::runtime_error("cannot link " + link.toStdString());
}

void WorkFolder::linkComNowhere(int n) const {
    linkCom(n, dir_.filePath(QStringLiteral("nowhere/com%1").arg(n)));
}

PtyPair::PtyPair() {
    char name[256] = {};
    if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0)
        throw std::runtime_error("openpty failed");
    termios raw{};
    ::tcgetattr(slave_, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(slave_, TCSANOW, &raw);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    slavePath_ = QString::fromLocal8Bit(name);
}

PtyPair::~PtyPair() {
    ::close(slave_);
    ::close(master_);
}

void PtyPair::send(const QByteArray& bytes) const {
    // A full terminal drops what does not fit, as a serial line would.
    [[maybe_unused]] const auto written = ::write(master_, bytes.constData(), bytes.size());
}

QByteArray PtyPair::received() const {
    QByteArray data;
    char buffer[512];
    for (;;) {
        const auto n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0)
            break;
        data.append(buffer, n);
    }
    return data;
}

TestScale::TestScale(const PtyPair& pty, QByteArray text, std::chrono::milliseconds interval)
    : thread_([this, &pty, text = std::move(text), interval] {
          while (!stop_) {
              pty.send(text);
              std::this_thread::sleep_for(interval);
          }
      }) {}

TestScale::~TestScale() {
    stop_ = true;
    thread_.join();
}

DemoDatabase::DemoDatabase() {
    const QString path = dir_.filePath(QStringLiteral("demo.db"));
    hostdb::EmbeddedDatabase::createDemo(path);
    hostdb::SessionState session;
    session.clock = [] { return 46371.5; };
    connection_ =
        std::make_unique<db::Connection>(std::make_unique<hostdb::EmbeddedDatabase>(path, session));
    host::DataModule_Library = new host::TDataModule_Library;
    host::DataModule_Library->Database1.attach(connection_.get());
}

DemoDatabase::~DemoDatabase() {
    delete host::DataModule_Library;
    host::DataModule_Library = nullptr;
}

void DemoDatabase::exec(const QString& sql) {
    db::Query(*connection_, sql).execSql();
}

QString DemoDatabase::text(const QString& sql) {
    db::Query q(*connection_, sql);
    q.open();
    return q.field(qsizetype{0}).asString();
}

} // namespace korvo::weighing::test
