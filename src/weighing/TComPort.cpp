#include "weighing/TComPort.h"

#include "platform/AnsiCodec.h"
#include "weighing/IniFile.h"
#include "weighing/Rotinas.h"
#include "weighing/WeighingLog.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaMethod>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <array>

#ifndef Q_OS_WIN
#include <sys/file.h>
#endif

namespace korvo::weighing {

namespace {

constexpr std::array kStandardRates{110,   300,   600,   1200,  2400,   4800,   9600,  14400,
                                    19200, 38400, 56000, 57600, 115200, 128000, 256000};

const QString kKeyPort = QStringLiteral("Port");
const QString kKeyBaudRate = QStringLiteral("BaudRate");
const QString kKeyCustomBaudRate = QStringLiteral("CustomBaudRate");
const QString kKeyStopBits = QStringLiteral("StopBits");
const QString kKeyDataBits = QStringLiteral("DataBits");
const QString kKeyParity = QStringLiteral("Parity");
const QString kKeyFlowControl = QStringLiteral("FlowControl");

const QStringList kStopBitsWords{QStringLiteral("1"), QStringLiteral("1.5"), QStringLiteral("2")};
const QStringList kParityWords{QStringLiteral("None"), QStringLiteral("Odd"),
                               QStringLiteral("Even"), QStringLiteral("Mark"),
                               QStringLiteral("Space")};
const QStringList kFlowWords{QStringLiteral("Hardware"), QStringLiteral("Software"),
                             QStringLiteral("None"), QStringLiteral("Custom")};

QSerialPort::StopBits toQt(TComPort::StopBits bits) {
    switch (bits) {
    case TComPort::StopBits::One:
        return QSerialPort::OneStop;
    case TComPort::StopBits::OneAndHalf:
        return QSerialPort::OneAndHalfStop;
    case TComPort::StopBits::Two:
        break;
    }
    return QSerialPort::TwoStop;
}

QSerialPort::Parity toQt(TComPort::Parity parity) {
    switch (parity) {
    case TComPort::Parity::None:
        return QSerialPort::NoParity;
    case TComPort::Parity::Odd:
        return QSerialPort::OddParity;
    case TComPort::Parity::Even:
        return QSerialPort::EvenParity;
    case TComPort::Parity::Mark:
        return QSerialPort::MarkParity;
    case TComPort::Parity::Space:
        break;
    }
    return QSerialPort::SpaceParity;
}

QSerialPort::FlowControl toQt(TComPort::FlowControl flow) {
    switch (flow) {
    case TComPort::FlowControl::Hardware:
        return QSerialPort::HardwareControl;
    case TComPort::FlowControl::Software:
        return QSerialPort::SoftwareControl;
    case TComPort::FlowControl::None:
    case TComPort::FlowControl::Custom:
        break;
    }
    return QSerialPort::NoFlowControl;
}

// Other processes and this one: a second open of a port this process holds fails too.
bool lockExclusively(QSerialPort& serial) {
#ifdef Q_OS_WIN
    Q_UNUSED(serial);
    return true; // Windows opens serial devices exclusively by itself
#else
    return ::flock(static_cast<int>(serial.handle()), LOCK_EX | LOCK_NB) == 0;
#endif
}

} // namespace

TComPort::TComPort(QObject* owner) : QObject(owner) {
    connect(&serial_, &QSerialPort::readyRead, this, &TComPort::onReadyRead);
}

TComPort::~TComPort() {
    close();
}

void TComPort::setPort(const QString& name) {
    if (name == port_)
        return;
    port_ = name;
    if (connected()) {
        close();
        open();
    }
}

void TComPort::setBaudRate(int rate) {
    baudRate_ = rate;
    if (connected())
        serial_.setBaudRate(rate);
}

void TComPort::setDataBits(int bits) {
    dataBits_ = bits;
    if (connected())
        serial_.setDataBits(static_cast<QSerialPort::DataBits>(bits));
}

void TComPort::setStopBits(StopBits bits) {
    stopBits_ = bits;
    if (connected())
        serial_.setStopBits(toQt(bits));
}

void TComPort::setParity(Parity parity) {
    parity_ = parity;
    if (connected())
        serial_.setParity(toQt(parity));
}

void TComPort::setFlowControl(FlowControl flow) {
    flowControl_ = flow;
    if (connected() && flow != FlowControl::Custom)
        serial_.setFlowControl(toQt(flow));
}

void TComPort::applySettings() {
    serial_.setBaudRate(baudRate_);
    serial_.setDataBits(static_cast<QSerialPort::DataBits>(dataBits_));
    serial_.setStopBits(toQt(stopBits_));
    serial_.setParity(toQt(parity_));
    serial_.setFlowControl(toQt(flowControl_));
}

bool TComPort::open() {
    if (connected())
        return true;
    error_.clear();
    serial_.setPortName(systemLocation(port_));
    applySettings();
    if (!serial_.open(QIODevice::ReadWrite)) {
        error_ = serial_.errorString();
        qCDebug(lcWeighing) << "serial port" << port_ << "not opened:" << error_;
        return false;
    }
    if (!lockExclusively(serial_)) {
        serial_.close();
        error_ = QStringLiteral("Port %1 is in use").arg(port_);
        qCDebug(lcWeighing) << "serial port" << port_ << "is in use";
        return false;
    }
    qCDebug(lcWeighing) << "serial port" << port_ << "opened on" << serial_.portName();
    return true;
}

void TComPort::close() {
    if (!serial_.isOpen())
        return;
    serial_.close();
    qCDebug(lcWeighing) << "serial port" << port_ << "closed";
}

void TComPort::clearBuffer(bool input, bool output) {
    // The reading cycle clears the ports from its own thread between boxes.
    if (thread() != QThread::currentThread()) {
        QMetaObject::invokeMethod(
            this, [this, input, output] { clearBuffer(input, output); },
            Qt::BlockingQueuedConnection);
        return;
    }
    if (!connected())
        return;
    // Input is dropped by reading it, not by flushing the device: a flush racing with bytes
    // still coming leaves Qt's read notifier switched off, and the port deaf for good.
    if (input)
        serial_.readAll();
    if (output)
        serial_.clear(QSerialPort::Output);
}

QString TComPort::readStr(int count) {
    if (!connected() || count <= 0)
        return {};
    // Fetch what the device has sent without handing it to the splitters.
    {
        const QSignalBlocker blocker(serial_);
        serial_.waitForReadyRead(0);
    }
    return AnsiCodec::decode(serial_.read(count));
}

qint64 TComPort::writeStr(const QString& text) {
    if (!connected())
        return -1;
    return serial_.write(AnsiCodec::encode(text));
}

void TComPort::onReadyRead() {
    if (isSignalConnected(QMetaMethod::fromSignal(&TComPort::dataReceived))) {
        const QString text = AnsiCodec::decode(serial_.readAll());
        if (!text.isEmpty())
            emit dataReceived(text);
        return;
    }
    emit rxChar(static_cast<int>(serial_.bytesAvailable()));
}

bool TComPort::isStandardBaudRate(int rate) {
    return std::find(kStandardRates.begin(), kStandardRates.end(), rate) != kStandardRates.end();
}

bool TComPort::storeSettings(const QString& iniPath) const {
    IniFile ini(iniPath);
    if (!ini.load())
        return false;
    const QString section = objectName();
    ini.setValue(section, kKeyPort, port_);
    if (isStandardBaudRate(baudRate_)) {
        ini.setValue(section, kKeyBaudRate, QString::number(baudRate_));
    } else {
        ini.setValue(section, kKeyBaudRate, QStringLiteral("Custom"));
        ini.setValue(section, kKeyCustomBaudRate, QString::number(baudRate_));
    }
    ini.setValue(section, kKeyStopBits, kStopBitsWords.at(static_cast<int>(stopBits_)));
    ini.setValue(section, kKeyDataBits, QString::number(dataBits_));
    ini.setValue(section, kKeyParity, kParityWords.at(static_cast<int>(parity_)));
    ini.setValue(section, kKeyFlowControl, kFlowWords.at(static_cast<int>(flowControl_)));
    return ini.save();
}

bool TComPort::loadSettings(const QString& iniPath) {
    IniFile ini(iniPath);
    if (!ini.load())
        return false;
    const QString section = objectName();
    if (ini.contains(section, kKeyPort))
        setPort(ini.value(section, kKeyPort));
    const QString rate = ini.value(section, kKeyBaudRate);
    bool ok = false;
    if (rate.compare(QLatin1String("Custom"), Qt::CaseInsensitive) == 0) {
        const int custom = ini.value(section, kKeyCustomBaudRate).toInt(&ok);
        if (ok && custom > 0)
            setBaudRate(custom);
    } else if (const int value = rate.toInt(&ok); ok && isStandardBaudRate(value)) {
        setBaudRate(value);
    }
    const auto word = [&](const QString& key, const QStringList& words) {
        const QString text = ini.value(section, key);
        for (int i = 0; i < words.size(); ++i) {
            if (text.compare(words.at(i), Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    };
    if (const int i = word(kKeyStopBits, kStopBitsWords); i >= 0)
        setStopBits(static_cast<StopBits>(i));
    if (const int bits = ini.value(section, kKeyDataBits).toInt(&ok); ok && bits >= 5 && bits <= 8)
        setDataBits(bits);
    if (const int i = word(kKeyParity, kParityWords); i >= 0)
        setParity(static_cast<Parity>(i));
    if (const int i = word(kKeyFlowControl, kFlowWords); i >= 0)
        setFlowControl(static_cast<FlowControl>(i));
    return true;
}

QString TComPort::systemLocation(const QString& name) {
    static const QRegularExpression kComName(QStringLiteral("^COM([1-9][0-9]*)$"),
                                             QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = kComName.match(name);
    if (!match.hasMatch())
        return name;
#ifdef Q_OS_WIN
    return name;
#else
    const QString link = QDir(Rotinas::PastaTrabalho())
                             .filePath(QStringLiteral("dosdevices/com") + match.captured(1));
    const QFileInfo info(link);
    if (info.isSymLink() || info.exists()) {
        const QString target = info.canonicalFilePath();
        return target.isEmpty() ? link : target;
    }
    return QStringLiteral("/dev/ttyS%1").arg(match.captured(1).toInt() - 1);
#endif
}

} // namespace korvo::weighing
