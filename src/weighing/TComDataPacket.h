#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

namespace korvo::weighing {

class TComPort;

// Cuts what a serial port receives into packets: the text between a start text and an end text,
// without them. Without a start text a packet begins right after the previous one; without an
// end text it runs up to the next start text; without both, every chunk received is a packet.
// Text before a start text is dropped. A packet that outgrows the buffer is handed over as its
// first bytes (one more than the buffer holds, so that it shows as too long) and the rest of it
// is dropped up to its end: memory stays bounded and no packet disappears without a trace.
class TComDataPacket : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultMaxBufferSize = 1024;

    explicit TComDataPacket(QObject* owner = nullptr);

    TComPort* comPort() const;
    // Attaches the splitter to a port (nullptr detaches it); the buffer starts empty.
    void setComPort(TComPort* port);
    const QString& startString() const { return startString_; }
    void setStartString(const QString& text);
    const QString& stopString() const { return stopString_; }
    void setStopString(const QString& text);
    int maxBufferSize() const { return maxBufferSize_; }
    void setMaxBufferSize(int size) { maxBufferSize_ = size; }

    // Takes received text; emits a packet for every one completed.
    void handleData(const QString& text);
    void resetBuffer();

signals:
    void packet(const QString& str);

private:
    bool startPacket();
    bool endPacket();
    bool skipOverflow();

    QPointer<TComPort> comPort_;
    QMetaObject::Connection connection_;
    QString startString_;
    QString stopString_;
    int maxBufferSize_ = kDefaultMaxBufferSize;
    QString buffer_;
    bool inPacket_ = false;
    bool skipping_ = false; // the rest of an overlong packet
};

} // namespace korvo::weighing
