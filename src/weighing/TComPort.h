#pragma once

#include <QObject>
#include <QSerialPort>
#include <QString>

namespace korvo::weighing {

// The station's serial port component: settings that can be made while closed and apply when it
// opens, a port name in the workstation's own terms ("COM3" or a device path), exclusive use,
// and its basic settings stored in and loaded from an ini file.
//
// Received data goes to the packet splitters attached to the port (dataReceived) as it arrives;
// a port without splitters keeps it for readStr and announces it with rxChar.
// Lives on the thread that created it (the main thread at the station).
class TComPort : public QObject {
    Q_OBJECT
public:
    enum class StopBits { One, OneAndHalf, Two };
    enum class Parity { None, Odd, Even, Mark, Space };
    enum class FlowControl { Hardware, Software, None, Custom };

    static constexpr int kDefaultBaudRate = 9600;

    explicit TComPort(QObject* owner = nullptr);
    ~TComPort() override;

    // A different port name on an open port reopens it under the new name.
    const QString& port() const { return port_; }
    void setPort(const QString& name);
    int baudRate() const { return baudRate_; }
    void setBaudRate(int rate);
    int dataBits() const { return dataBits_; }
    void setDataBits(int bits);
    StopBits stopBits() const { return stopBits_; }
    void setStopBits(StopBits bits);
    Parity parity() const { return parity_; }
    void setParity(Parity parity);
    FlowControl flowControl() const { return flowControl_; }
    void setFlowControl(FlowControl flow);

    // Opens the device for this process alone. False with errorString() when it cannot.
    bool open();
    void close();
    bool connected() const { return serial_.isOpen(); }
    QString errorString() const { return error_; }

    // Throws away what was received and not read yet, and what was not sent yet. May be called
    // from another thread: it then runs on the port's thread, which must be processing events.
    void clearBuffer(bool input, bool output);
    // Up to count characters of what the device has sent so far, without waiting.
    QString readStr(int count);
    qint64 writeStr(const QString& text);

    // The section is the component's name (objectName); unnamed ports share the section "".
    bool storeSettings(const QString& iniPath) const;
    // Keys missing from the file leave their setting unchanged.
    bool loadSettings(const QString& iniPath);

    // Where a port name leads on this workstation: "COMn" to <work folder>/dosdevices/comn when
    // that link exists, else to the n-th standard serial device; other names are device paths.
    static QString systemLocation(const QString& name);
    static bool isStandardBaudRate(int rate);

    QSerialPort& device() { return serial_; }

signals:
    void dataReceived(const QString& text);
    void rxChar(int count);

private:
    void onReadyRead();
    void applySettings();

    QSerialPort serial_;
    QString port_ = QStringLiteral("COM1");
    int baudRate_ = kDefaultBaudRate;
    int dataBits_ = 8;
    StopBits stopBits_ = StopBits::One;
    Parity parity_ = Parity::None;
    FlowControl flowControl_ = FlowControl::None;
    QString error_;
};

} // namespace korvo::weighing
