#include "dialogs/ApplicationExceptions.h"
#include "DialogsTestSupport.h"
#include "dialogs/SilentAbort.h"
#include "platform/Error.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>

using korvo::Error;
using korvo::dialogs::ApplicationExceptions;
using korvo::dialogs::SilentAbort;
using korvo::dialogs::test::ensureApplication;

namespace {

// A handler that records what reaches it and may fail itself.
class Routing : public ::testing::Test {
protected:
    void SetUp() override {
        ensureApplication();
        ApplicationExceptions::setHandler([this](QObject* sender, const std::exception& error) {
            messages.append(ApplicationExceptions::messageOf(error));
            senders.append(sender);
            onMainThread = QThread::currentThread() == qApp->thread();
            if (failures > 0) {
                --failures;
                throw Error(QStringLiteral("handler failed"));
            }
        });
    }
    void TearDown() override { ApplicationExceptions::clearHandler(); }

    QStringList messages;
    QList<QObject*> senders;
    bool onMainThread = false;
    int failures = 0;
};

TEST_F(Routing, GuardHandsEveryExceptionButTheSilentAbortToTheHandler) {
    QObject sender;
    EXPECT_TRUE(ApplicationExceptions::guard(&sender, [] {}));
    EXPECT_FALSE(
        ApplicationExceptions::guard(&sender, [] { throw Error(QStringLiteral("ORA-1")); }));
    EXPECT_FALSE(ApplicationExceptions::guard(&sender, [] { throw std::runtime_error("std"); }));
    EXPECT_FALSE(ApplicationExceptions::guard(&sender, [] { throw 42; }));
    EXPECT_FALSE(ApplicationExceptions::guard(&sender, [] { throw SilentAbort(); }));
    EXPECT_EQ(messages, QStringList({QStringLiteral("ORA-1"), QStringLiteral("std"),
                                     QStringLiteral("Unknown exception")}));
    EXPECT_EQ(senders.value(0), &sender);
}

TEST_F(Routing, TheHandlersOwnErrorIsHandledOnceMoreThenLogged) {
    failures = 1;
    ApplicationExceptions::guard(nullptr, [] { throw Error(QStringLiteral("first")); });
    EXPECT_EQ(messages, QStringList({QStringLiteral("first"), QStringLiteral("handler failed")}));
    messages.clear();
    failures = 5; // fails again on its own error: logged, nothing escapes
    ApplicationExceptions::guard(nullptr, [] { throw Error(QStringLiteral("second")); });
    EXPECT_EQ(messages, QStringList({QStringLiteral("second"), QStringLiteral("handler failed")}));
}

TEST_F(Routing, AnExceptionOfAnotherThreadIsHandledOnTheMainThread) {
    std::thread worker([] {
        ApplicationExceptions::guard(nullptr,
                                     [] { throw Error(QStringLiteral("from the cycle")); });
    });
    worker.join();
    EXPECT_TRUE(messages.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(messages, QStringList({QStringLiteral("from the cycle")}));
    EXPECT_TRUE(onMainThread);
}

TEST(RoutingWithoutHandler, AnExceptionBecomesALogLine) {
    ApplicationExceptions::clearHandler();
    EXPECT_FALSE(ApplicationExceptions::hasHandler());
    EXPECT_FALSE(
        ApplicationExceptions::guard(nullptr, [] { throw Error(QStringLiteral("lost")); }));
}

} // namespace
