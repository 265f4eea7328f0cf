#pragma once

#include <QString>

#include <cstdint>
#include <string>

// The conveyor's side of the simulated PLC: it writes the tags a PLC writes (the data and data
// ready) and reads the station's handshake, over its own tag connection, connecting again when
// the PLC was restarted or dropped it.
class PlcTeste {
public:
    PlcTeste() = default;
    ~PlcTeste();
    PlcTeste(const PlcTeste&) = delete;
    PlcTeste& operator=(const PlcTeste&) = delete;

    // The line's tags: linha "ns=1;s=Linha1" has DSR, DTR, the data tags dados[0..31] ("DATA"
    // on lines 1 and 2, "DADOS" elements of the array node on line 3) and the box load CARGA.
    bool conectar(const std::string& url, const std::string& linha = "ns=1;s=Linha1",
                  const std::string& dados = "DATA");
    QString dsr() const { return ler(dsr_); }
    QString dtr() const { return ler(dtr_); }
    void setDtr(const QString& valor) const { escrever(dtr_, valor); }
    // Each character's code in a data tag, the remaining tags empty: one write per tag.
    void escreverDados(const QString& estacao) const;
    // The same in one go, as a PLC's program does in one scan: no read sees half of it.
    void carregar(const QString& estacao) const;
    // A box: its data, then data ready.
    void caixa(const QString& estacao) const;

private:
    bool abrir() const;
    void fechar() const;
    QString ler(const std::int32_t& item) const;
    void escrever(const std::int32_t& item, const QString& valor) const;
    bool perdida(std::int32_t status) const;

    std::string url_;
    std::string linha_;
    std::string dados_;
    mutable std::int32_t conexao_ = -1;
    mutable std::int32_t grupo_ = -1;
    mutable std::int32_t dsr_ = -1;
    mutable std::int32_t dtr_ = -1;
    mutable std::int32_t carga_ = -1;
    mutable std::int32_t itensDados_[32] = {};
};
