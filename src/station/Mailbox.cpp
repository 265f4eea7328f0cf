/*
 * Passes texts between threads under one mutex, with a version counter that tells waiters
 * something happened. Writers change the field and the counter together, then notify. A reader
 * should note the version before reading fields and wait on that number: if it saw 7 and a write
 * made it 8 meanwhile, the wait returns at once.
 */
#include "station/Mailbox.h"

namespace korvo::station {

void Mailbox::set(Field field, const QString& text) {
    {
        std::lock_guard lock(mutex_);
        fields_[field] = text;
        writtenAt_[field] = Clock::now();
        ++version_;
    }
    condition_.notify_all();
}

void Mailbox::append(Field field, const QString& text, qsizetype limit) {
    {
        std::lock_guard lock(mutex_);
        fields_[field] += text;
        // With a limit of 5, "12345" plus "67" keeps "34567": the oldest characters go first.
        if (fields_[field].size() > limit)
            fields_[field] = fields_[field].right(limit);
        writtenAt_[field] = Clock::now();
        ++version_;
    }
    condition_.notify_all();
}

QString Mailbox::get(Field field) const {
    std::lock_guard lock(mutex_);
    return fields_[field];
}

// Reading and emptying under one lock means no chunk appended in between is lost. Version and
// write time stay as they were, so taking a text wakes nobody.
QString Mailbox::take(Field field) {
    std::lock_guard lock(mutex_);
    QString text;
    text.swap(fields_[field]);
    return text;
}

Mailbox::Clock::time_point Mailbox::writtenAt(Field field) const {
    std::lock_guard lock(mutex_);
    return writtenAt_[field];
}

std::uint64_t Mailbox::version() const {
    std::lock_guard lock(mutex_);
    return version_;
}

std::uint64_t Mailbox::waitForChange(std::uint64_t seen, Clock::time_point deadline) const {
    std::unique_lock lock(mutex_);
    if (deadline == Clock::time_point::max())
        condition_.wait(lock, [&] { return version_ != seen; });
    else
        condition_.wait_until(lock, deadline, [&] { return version_ != seen; });
    return version_;
}

// After a stop or a timeout the result can still equal seen, so the caller has to check its token.
std::uint64_t Mailbox::waitForChange(std::uint64_t seen, Clock::time_point deadline,
                                     std::stop_token stop) const {
    std::unique_lock lock(mutex_);
    if (deadline == Clock::time_point::max())
        condition_.wait(lock, stop, [&] { return version_ != seen; });
    else
        condition_.wait_until(lock, stop, deadline, [&] { return version_ != seen; });
    return version_;
}

void Mailbox::wake() {
    {
        std::lock_guard lock(mutex_);
        // Without a new version the waiters' predicate would stay false and they would go back to
        // sleep.
        ++version_;
    }
    condition_.notify_all();
}

} // namespace korvo::station
