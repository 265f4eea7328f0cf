#pragma once

#include <QByteArray>
#include <QString>

namespace korvo::sim {

// A pseudo-terminal pair: the station opens the device end by its path, the simulator writes
// to the other. The simulator holds the device end open too, so that the station closing and
// reopening its port neither hangs the line up nor loses what was written in between.
class PseudoTerminal {
public:
    // Throws korvo::Error when no pseudo-terminal can be had.
    PseudoTerminal();
    ~PseudoTerminal();

    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    QString devicePath() const { return devicePath_; }
    // Writes all of data. False when a stop was asked for; throws when the station does not
    // take the bytes within timeoutMs (its input is full and nobody reads it).
    bool write(const QByteArray& data, int timeoutMs);
    // Discards what the station wrote to the device.
    void drain();
    // Bytes written that the station has not read yet.
    int unread() const;

private:
    int controller_ = -1;
    int device_ = -1;
    QString devicePath_;
};

} // namespace korvo::sim
