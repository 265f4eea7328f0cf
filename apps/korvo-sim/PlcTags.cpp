#include "PlcTags.h"

#include "SimLog.h"
#include "StopFlag.h"
#include "platform/AnsiCodec.h"
#include "platform/Error.h"

#include "WTClient.h"

#include <QElapsedTimer>
#include <QLoggingCategory>

#include <cstring>

namespace korvo::sim {

using namespace Qt::StringLiterals;

namespace {

QString lastError() {
    char text[512] = {};
    WTLastErrorText(text, sizeof text);
    return QString::fromLatin1(text);
}

} // namespace

PlcTags::~PlcTags() {
    close();
}

bool PlcTags::connect(const QString& url, int timeoutMs) {
    // Every failure reaches the output with the library's own reason; its log would only repeat
    // each refused attempt while the PLC starts (QT_LOGGING_RULES still turns it back on).
    QLoggingCategory::setFilterRules(QStringLiteral("korvo.wtclient.warning=false"));
    const QByteArray server = AnsiCodec::encode(url);
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // Unbuffered: every read asks the PLC, so that the station's writes are seen at once.
        connection_ = ConnectOPC("", server.constData(), 0);
        if (connection_ > 0)
            return true;
        const QString why = lastError();
        if (clock.elapsed() >= timeoutMs)
            throw Error(
                QStringLiteral("no PLC at %1 within %2 ms: %3").arg(url).arg(timeoutMs).arg(why));
        if (!StopFlag::sleep(kRetryMs))
            return false;
    }
}

PlcTags::Item PlcTags::addItem(const QString& prefix, const QString& tag) {
    const QString name = prefix + tag;
    Item item{name, AddOPCItem(connection_, group_, AnsiCodec::encode(name).constData())};
    if (item.handle <= 0)
        throw Error(QStringLiteral("the PLC lacks the tag %1 of --line-prefix %2: %3")
                        .arg(tag, prefix, lastError()));
    return item;
}

// A line's data tags are DATA[0..31], or the elements of its one array node DADOS on a PLC
// that has no tag per character.
QString PlcTags::dataTags(const QString& prefix) {
    const std::int32_t probe =
        AddOPCItem(connection_, group_, AnsiCodec::encode(prefix + u".DATA[0]"_s).constData());
    if (probe <= 0)
        return u".DADOS[%1]"_s;
    RemoveOPCItem(connection_, group_, probe);
    return u".DATA[%1]"_s;
}

bool PlcTags::open(const QString& url, const QString& prefix, int timeoutMs) {
    close();
    if (!connect(url, timeoutMs))
        return false;
    std::int32_t updateRate = 0;
    float deadBand = 0;
    group_ = AddOPCGroup(connection_, "korvo-sim", &updateRate, &deadBand);
    if (group_ <= 0)
        throw Error(QStringLiteral("cannot add a tag group on %1: %2").arg(url, lastError()));
    dsr_ = addItem(prefix, QStringLiteral(".DSR"));
    dtr_ = addItem(prefix, QStringLiteral(".DTR"));
    const QString data = dataTags(prefix);
    for (int i = 0; i < kDataTags; ++i)
        data_.append(addItem(prefix, data.arg(i)));
    qCInfo(lcSim) << "connected to the PLC at" << url << "tags" << prefix;
    return true;
}

void PlcTags::close() {
    if (connection_ <= 0)
        return;
    // The connection is released even when the PLC has gone; nothing is left to report then.
    for (const Item& item : std::as_const(data_))
        RemoveOPCItem(connection_, group_, item.handle);
    for (const Item* item : {&dsr_, &dtr_}) {
        if (item->handle > 0)
            RemoveOPCItem(connection_, group_, item->handle);
    }
    if (group_ > 0)
        RemoveOPCGroup(connection_, group_);
    DisconnectOPC(connection_);
    connection_ = group_ = -1;
    dsr_ = dtr_ = Item{};
    data_.clear();
}

QString PlcTags::read(const Item& item) {
    WTVariant value{};
    const std::int32_t status =
        ReadOPCItem(connection_, group_, item.handle, &value, nullptr, nullptr);
    if (status != WT_OK)
        throw Error(QStringLiteral("cannot read %1: %2").arg(item.name, lastError()));
    return AnsiCodec::decode(QByteArray(value.text));
}

void PlcTags::write(const Item& item, const QString& value) {
    const QByteArray bytes = AnsiCodec::encode(value);
    WTVariant variant{};
    variant.type = WT_VT_TEXT;
    std::strncpy(variant.text, bytes.constData(), WT_MAX_TEXT);
    if (WriteOPCItem(connection_, group_, item.handle, &variant, 0) != WT_OK)
        throw Error(
            QStringLiteral("cannot write \"%1\" to %2: %3").arg(value, item.name, lastError()));
}

void PlcTags::writeData(const QStringList& values) {
    if (values.size() != data_.size())
        throw Error(
            QStringLiteral("%1 values for %2 data tags").arg(values.size()).arg(data_.size()));
    for (int i = 0; i < data_.size(); ++i)
        write(data_.at(i), values.at(i));
}

} // namespace korvo::sim
