#pragma once

#include <QDir>
#include <QHash>
#include <QTcpServer>

class QTcpSocket;

namespace korvo::sim {

class SimOptions;

// A network label printer (raw TCP, like a Zebra's port 9100): every connection's bytes, up
// to the peer closing it, are one label job, stored as <out>/label-NNNN.zpl. It answers "~HS"
// with its host status (--status); one that is not ok (paper out, paused, head open) refuses
// every label by resetting its connection.
class PrinterSim {
public:
    explicit PrinterSim(const SimOptions& options);

    // Runs until SIGINT/SIGTERM or, with --count, until that many labels are stored; 0 then.
    // Throws korvo::Error when the port or the folder cannot be used.
    int run();

private:
    void accept();
    void receive(QTcpSocket* socket);
    void refuse(QTcpSocket* socket);
    QByteArray hostStatus() const;
    void finishJob(QTcpSocket* socket);
    void store(const QByteArray& job);
    void dropOpenJobs();
    static int lastStoredNumber(const QDir& folder);

    const SimOptions& options_;
    QTcpServer server_;
    QDir out_;
    QHash<QTcpSocket*, QByteArray> jobs_;
    int nextNumber_ = 1;
    int stored_ = 0;
    QString failure_;
};

} // namespace korvo::sim
