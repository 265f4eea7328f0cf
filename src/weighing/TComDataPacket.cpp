#include "weighing/TComDataPacket.h"

#include "weighing/TComPort.h"

namespace korvo::weighing {

TComDataPacket::TComDataPacket(QObject* owner) : QObject(owner) {}

TComPort* TComDataPacket::comPort() const {
    return comPort_;
}

void TComDataPacket::setComPort(TComPort* port) {
    if (comPort_ == port)
        return;
    disconnect(connection_);
    comPort_ = port;
    resetBuffer();
    if (port)
        connection_ = connect(port, &TComPort::dataReceived, this, &TComDataPacket::handleData);
}

void TComDataPacket::setStartString(const QString& text) {
    startString_ = text;
    resetBuffer();
}

void TComDataPacket::setStopString(const QString& text) {
    stopString_ = text;
    resetBuffer();
}

void TComDataPacket::resetBuffer() {
    buffer_.clear();
    inPacket_ = false;
    skipping_ = false;
}

void TComDataPacket::handleData(const QString& text) {
    if (startString_.isEmpty() && stopString_.isEmpty()) {
        if (!text.isEmpty())
            emit packet(text);
        return;
    }
    buffer_ += text;
    for (;;) {
        if (skipping_ && !skipOverflow())
            break;
        if (!(inPacket_ ? endPacket() : startPacket()))
            break;
    }
    if (buffer_.size() <= maxBufferSize_)
        return;
    if (inPacket_) {
        const QString inicio = buffer_.left(maxBufferSize_ + 1);
        resetBuffer();
        skipping_ = true;
        emit packet(inicio);
        return;
    }
    resetBuffer();
}

// Drops the rest of an overlong packet up to its end; true once the end was found.
bool TComDataPacket::skipOverflow() {
    const QString& fim = stopString_.isEmpty() ? startString_ : stopString_;
    const qsizetype at = buffer_.indexOf(fim);
    if (at < 0) {
        buffer_ = buffer_.right(fim.size() - 1);
        return false;
    }
    // Without an end text the start text of the next packet stays.
    buffer_.remove(0, at + (stopString_.isEmpty() ? 0 : fim.size()));
    skipping_ = false;
    return true;
}

// Drops what comes before the start text; true when a packet has begun.
bool TComDataPacket::startPacket() {
    if (startString_.isEmpty()) {
        inPacket_ = !buffer_.isEmpty();
        return inPacket_;
    }
    const qsizetype at = buffer_.indexOf(startString_);
    if (at < 0) {
        // Keep a tail that may be the beginning of a start text split across two chunks.
        buffer_ = buffer_.right(startString_.size() - 1);
        return false;
    }
    buffer_.remove(0, at + startString_.size());
    inPacket_ = true;
    return true;
}

// Emits the packet when its end is in the buffer; true when one was emitted.
bool TComDataPacket::endPacket() {
    qsizetype end = -1;
    qsizetype skip = 0;
    if (!stopString_.isEmpty()) {
        end = buffer_.indexOf(stopString_);
        skip = stopString_.size();
    } else {
        end = buffer_.indexOf(startString_);
    }
    if (end < 0)
        return false;
    const QString str = buffer_.left(end);
    buffer_.remove(0, end + skip);
    inPacket_ = false;
    emit packet(str);
    return true;
}

} // namespace korvo::weighing
