/*
 * Exercises the mailbox that passes text between threads: named fields are set, appended, read or
 * taken, while a version number tells a waiter that something changed. A reader notes version()
 * first and hands it to waitForChange(), which comes back with a different version, or with the
 * same one when a deadline runs out.
 */
#include "station/Mailbox.h"

#include <gtest/gtest.h>

#include <thread>

using korvo::station::Mailbox;

namespace {

TEST(Mailbox, AWaiterSeesEveryWriteAndTheWake) {
    Mailbox mailbox;
    // Read before the writer starts: taken later, the version could already count the write, and
    // the wait below, which has no deadline, would hang.
    const auto seen = mailbox.version();
    std::thread writer(
        [&] { mailbox.set(Mailbox::RetornoComPortLeitor, QStringLiteral("caixa")); });
    const auto now = mailbox.waitForChange(seen);
    writer.join();
    EXPECT_NE(now, seen);
    EXPECT_EQ(mailbox.get(Mailbox::RetornoComPortLeitor), QStringLiteral("caixa"));

    // a stop request wakes a wait that no write would end
    const auto before = mailbox.version();
    std::thread stopper([&] { mailbox.wake(); });
    EXPECT_NE(mailbox.waitForChange(before), before);
    stopper.join();
}

TEST(Mailbox, AWriteBetweenReadingAndWaitingIsNotLost) {
    Mailbox mailbox;
    const auto seen = mailbox.version();
    mailbox.set(Mailbox::RetornoComPortLeitor, QStringLiteral("x")); // arrives before the wait
    EXPECT_NE(mailbox.waitForChange(seen), seen);                    // returns at once
}

TEST(Mailbox, TheDeadlineEndsAQuietWait) {
    Mailbox mailbox;
    const auto seen = mailbox.version();
    // Nobody writes here, so the unchanged version is how a caller tells a timeout from a change.
    EXPECT_EQ(mailbox.waitForChange(seen, Mailbox::Clock::now() + std::chrono::milliseconds(20)),
              seen);
}

TEST(Mailbox, FieldsAreKeptApartTakenAndAppended) {
    Mailbox mailbox;
    mailbox.set(Mailbox::RetornoComPortBalanca, QStringLiteral("1,250"));
    mailbox.append(Mailbox::RetornossClientBalanca, QStringLiteral("ST,GS,"), 100);
    mailbox.append(Mailbox::RetornossClientBalanca, QStringLiteral("+001.250kg"), 100);
    EXPECT_EQ(mailbox.get(Mailbox::RetornoComPortLeitor), QString());
    // take() hands over both pieces joined in arrival order and empties the field, unlike get(),
    // which leaves it.
    EXPECT_EQ(mailbox.take(Mailbox::RetornossClientBalanca), QStringLiteral("ST,GS,+001.250kg"));
    EXPECT_EQ(mailbox.get(Mailbox::RetornossClientBalanca), QString());
    EXPECT_EQ(mailbox.get(Mailbox::RetornoComPortBalanca), QStringLiteral("1,250"));
    // A stream that nobody takes keeps only its newest characters.
    mailbox.append(Mailbox::RetornossClientBalanca, QStringLiteral("0123456789"), 4);
    EXPECT_EQ(mailbox.get(Mailbox::RetornossClientBalanca), QStringLiteral("6789"));
}

} // namespace
