#pragma once

#include <QString>

#include <cstdint>
#include <string>

// The conveyor's side of the simulated PLC of line 1: it writes the tags a PLC writes (the
// data and data ready) and reads the station's handshake, over its own tag connection.
class PlcTeste {
public:
    PlcTeste() = default;
    ~PlcTeste();
    PlcTeste(const PlcTeste&) = delete;
    PlcTeste& operator=(const PlcTeste&) = delete;

    bool conectar(const std::string& url);
    QString dsr() const { return ler(dsr_); }
    QString dtr() const { return ler(dtr_); }
    void setDtr(const QString& valor) const { escrever(dtr_, valor); }
    // Each character's code in a data tag, the remaining tags empty.
    void escreverDados(const QString& estacao) const;
    // A box: its data, then data ready.
    void caixa(const QString& estacao) const;

private:
    QString ler(std::int32_t item) const;
    void escrever(std::int32_t item, const QString& valor) const;

    std::int32_t conexao_ = -1;
    std::int32_t grupo_ = -1;
    std::int32_t dsr_ = -1;
    std::int32_t dtr_ = -1;
    std::int32_t dados_[32] = {};
};
