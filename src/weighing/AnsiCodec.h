#pragma once

#include <QByteArray>
#include <QString>

namespace korvo::weighing {

// The workstation's ANSI code page (Windows-1252), one byte per character: what serial devices
// send and what the port settings file holds.
class AnsiCodec {
public:
    static QString decode(const QByteArray& bytes);
    // A character the code page lacks becomes '?'.
    static QByteArray encode(const QString& text);
};

} // namespace korvo::weighing
