#pragma once

#include <QString>

#include <atomic>
#include <thread>

namespace korvo::labels::test {

// A network printer on 127.0.0.1 that drops every label: it accepts the connection, waits until
// the label's first bytes have arrived and resets the connection without reading them. It runs
// on a thread of its own, so a sender blocking the main thread still meets it.
class ImpressoraQueDerruba {
public:
    ImpressoraQueDerruba();
    ~ImpressoraQueDerruba();
    ImpressoraQueDerruba(const ImpressoraQueDerruba&) = delete;
    ImpressoraQueDerruba& operator=(const ImpressoraQueDerruba&) = delete;

    QString endereco() const;
    // Connections reset after a label had arrived.
    int derrubadas() const { return derrubadas_; }

private:
    void atender();

    int servidor_ = -1;
    quint16 porta_ = 0;
    std::atomic<int> derrubadas_{0};
    std::atomic<bool> parar_{false};
    std::thread thread_;
};

} // namespace korvo::labels::test
