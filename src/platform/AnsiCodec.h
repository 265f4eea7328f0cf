#pragma once

#include <QByteArray>
#include <QString>

namespace korvo {

// The workstation's ANSI code page (Windows-1252), one byte per character: serial and socket
// text, print files, the port settings file, the input of the hexadecimal Unicode decoder.
class AnsiCodec {
public:
    static QString decode(const QByteArray& bytes);
    // A character the code page lacks becomes '?'.
    static QByteArray encode(const QString& text);
};

} // namespace korvo
