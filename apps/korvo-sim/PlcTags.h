#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace korvo::sim {

// One Asuan line's tags on the PLC, through the project's tag client: the handshake tags DSR
// (the station waits for a box) and DTR (a box is in the data tags) and the 32 data tags, each
// holding one character's code (DATA[i], or element i of the array node DADOS). Every value is
// a text.
class PlcTags {
public:
    static constexpr int kDataTags = 32;

    PlcTags() = default;
    ~PlcTags();
    PlcTags(const PlcTags&) = delete;
    PlcTags& operator=(const PlcTags&) = delete;

    // Connects to the PLC at url, trying again until timeoutMs (it may still be starting), and
    // registers prefix.DSR, prefix.DTR and prefix.DATA[0..31] (or prefix.DADOS[0..31]). False
    // when a stop was asked for; throws korvo::Error when the PLC cannot be reached or lacks a
    // tag.
    bool open(const QString& url, const QString& prefix, int timeoutMs);
    void close();

    // Each throws korvo::Error naming the tag when the PLC refuses or does not answer.
    QString readDsr() { return read(dsr_); }
    QString readDtr() { return read(dtr_); }
    void writeDtr(const QString& value) { write(dtr_, value); }
    // kDataTags values, DATA[0] first.
    void writeData(const QStringList& values);

private:
    static constexpr int kRetryMs = 200;

    struct Item {
        QString name;
        std::int32_t handle = -1;
    };

    bool connect(const QString& url, int timeoutMs);
    QString dataTags(const QString& prefix);
    Item addItem(const QString& prefix, const QString& tag);
    QString read(const Item& item);
    void write(const Item& item, const QString& value);

    std::int32_t connection_ = -1;
    std::int32_t group_ = -1;
    Item dsr_;
    Item dtr_;
    QList<Item> data_;
};

} // namespace korvo::sim
