#pragma once

#include "platform/db/Connection.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace korvo::weighing::test {

// Processes Qt events until pred holds or timeoutMs passes; returns pred's last value.
bool waitUntil(const std::function<bool()>& pred, int timeoutMs = 5000);
// Processes Qt events for a while.
void pump(int ms);

// A work folder of the test's own (KORVO_WORK_FOLDER), removed afterwards.
class WorkFolder {
public:
    WorkFolder();
    ~WorkFolder();
    QString path() const; // with a trailing '/'
    QString file(const QString& name) const;
    // Points COMn at target through <work folder>/dosdevices/comn.
    void linkCom(int n, const QString& target) const;
    // A COMn that leads nowhere.
    void linkComNowhere(int n) const;

private:
    QTemporaryDir dir_;
    QByteArray previous_;
    bool hadPrevious_ = false;
};

// A pseudo-terminal pair: the station opens the slave device by its path; the test plays the
// device on the master side. The test keeps a raw-mode slave descriptor open so that what the
// device sends waits in the terminal until the station reads it.
class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    const QString& slavePath() const { return slavePath_; }
    int masterFd() const { return master_; }
    void send(const QByteArray& bytes) const;
    // What the station wrote to the device so far.
    QByteArray received() const;

private:
    int master_ = -1;
    int slave_ = -1;
    QString slavePath_;
};

// A scale on a pseudo-terminal that sends one string every interval until destroyed.
class TestScale {
public:
    TestScale(const PtyPair& pty, QByteArray text, std::chrono::milliseconds interval);
    ~TestScale();

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The demo database in a temporary folder with the library's data module on it.
class DemoDatabase {
public:
    DemoDatabase();
    ~DemoDatabase();
    db::Connection& connection() { return *connection_; }
    void exec(const QString& sql);
    QString text(const QString& sql);

private:
    QTemporaryDir dir_;
    std::unique_ptr<db::Connection> connection_;
};

} // namespace korvo::weighing::test
