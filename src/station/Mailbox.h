#pragma once

#include <QString>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stop_token>

namespace korvo::station {

// The texts that equipment event handlers leave for the reading cycle, behind one lock. Every
// write (and a stop request) wakes whoever waits, so the cycle handles a message as soon as it
// arrives and uses no processor while nothing comes.
class Mailbox {
public:
    enum Field {
        RetornoComPortLeitor,
        RetornoComPortBalanca,
        RetornossClientBalanca,
        ControleValor,
        FieldCount
    };
    using Clock = std::chrono::steady_clock;

    void set(Field field, const QString& text);
    QString get(Field field) const;
    void clear(Field field) { set(field, QString()); }
    // Appends to a field (a network scale's stream arrives in chunks), keeping at most the last
    // limit characters.
    void append(Field field, const QString& text, qsizetype limit);
    // Reads and empties a field in one step.
    QString take(Field field);
    // When the field was last written (the arrival of the text it holds).
    Clock::time_point writtenAt(Field field) const;

    // A number that changes with every write and every wake().
    std::uint64_t version() const;
    // Blocks until the version differs from seen or the deadline passes; returns the version.
    std::uint64_t waitForChange(std::uint64_t seen, Clock::time_point deadline) const;
    std::uint64_t waitForChange(std::uint64_t seen) const {
        return waitForChange(seen, Clock::time_point::max());
    }
    // The same, and a stop request on the token ends the wait at once.
    std::uint64_t waitForChange(std::uint64_t seen, Clock::time_point deadline,
                                std::stop_token stop) const;
    // Wakes every wait.
    void wake();

private:
    void changed();

    mutable std::mutex mutex_;
    mutable std::condition_variable_any condition_;
    std::array<QString, FieldCount> fields_;
    std::array<Clock::time_point, FieldCount> writtenAt_{};
    std::uint64_t version_ = 0;
};

} // namespace korvo::station
