#pragma once

#include "platform/db/Connection.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace korvo::dialogs::test {

// The widget application of the test process (made once, shared by every widget test).
void ensureApplication();
// Widgets are drawn offscreen when the machine has no display.
void useOffscreenWithoutDisplay();

// As the first member of a fixture: the application exists before any widget member.
struct WidgetApplication {
    WidgetApplication() { ensureApplication(); }
};

// Handles every modal window that opens while it lives: inspect sees it, then it is closed
// (unless inspect closed it).
class ModalWatcher {
public:
    using Inspect = std::function<void(QWidget& modal)>;
    explicit ModalWatcher(Inspect inspect = {});
    ~ModalWatcher();

    int seen() const { return seen_; }

private:
    void check();

    Inspect inspect_;
    QTimer timer_;
    QPointer<QWidget> handling_;
    int seen_ = 0;
};

// The demo plant's database in a temporary folder, with the library's data module attached to
// it as the host would have it after DBSync.
class DemoDatabase {
public:
    DemoDatabase();
    ~DemoDatabase();

    db::Connection& connection() { return *connection_; }
    int count(const QString& sql);
    void addPendingInconsistency(int empresa, const QString& data, int chave,
                                 const QString& especie, const QString& documento,
                                 const QString& descricao);

private:
    QTemporaryDir dir_;
    std::unique_ptr<db::Connection> connection_;
};

} // namespace korvo::dialogs::test
