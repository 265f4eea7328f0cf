/*
 * Plays the conveyor against the simulated PLC through the WTClient calls. conectar() keeps the
 * addresses, and abrir() turns them into a connection, a group and item handles. Reads and writes
 * go through ler() and escrever(), which reopen everything and repeat the call once when perdida()
 * reports the connection gone; the handles are mutable so that these const methods can replace
 * them.
 */
#include "PlcTeste.h"

#include "wtclient/WTClient.h"

#include <cstring>

PlcTeste::~PlcTeste() {
    fechar();
}

bool PlcTeste::conectar(const std::string& url, const std::string& linha,
                        const std::string& dados) {
    url_ = url;
    linha_ = linha;
    dados_ = dados;
    return abrir();
}

bool PlcTeste::abrir() const {
    // Releases the previous connection on a reopen; on the first call conexao_ is -1 and nothing
    // is disconnected.
    fechar();
    conexao_ = ConnectOPC("", url_.c_str(), 0);
    if (conexao_ < 0)
        return false;
    int32_t taxa = 0;
    float banda = 0;
    grupo_ = AddOPCGroup(conexao_, "", &taxa, &banda);
    dsr_ = AddOPCItem(conexao_, grupo_, (linha_ + ".DSR").c_str());
    dtr_ = AddOPCItem(conexao_, grupo_, (linha_ + ".DTR").c_str());
    carga_ = AddOPCItem(conexao_, grupo_, (linha_ + ".CARGA").c_str());
    for (int i = 0; i < 32; ++i)
        itensDados_[i] = AddOPCItem(
            conexao_, grupo_, (linha_ + "." + dados_ + "[" + std::to_string(i) + "]").c_str());
    return dsr_ > 0 && dtr_ > 0 && carga_ > 0 && itensDados_[31] > 0;
}

void PlcTeste::fechar() const {
    if (conexao_ >= 0)
        DisconnectOPC(conexao_);
    conexao_ = -1;
}

// An error status alone is not enough: the connection state must also be bad, so a failed call on
// a live connection is not repeated.
bool PlcTeste::perdida(std::int32_t status) const {
    return (status == WT_E_CONNECTION || status == WT_E_TIMEOUT || status == WT_E_HANDLE) &&
           OPCConnectionState(conexao_) != WT_OK;
}

// A call on a connection the PLC dropped is made once more on a new one.
QString PlcTeste::ler(const std::int32_t& item) const {
    // item refers to the member itself, so after abrir() the second call uses the new handle; a
    // copy would still hold the old one.
    WTVariant v{};
    if (perdida(ReadOPCItem(conexao_, grupo_, item, &v, nullptr, nullptr)) && abrir())
        ReadOPCItem(conexao_, grupo_, item, &v, nullptr, nullptr);
    return QString::fromLatin1(v.text);
}

void PlcTeste::escrever(const std::int32_t& item, const QString& valor) const {
    WTVariant v{};
    v.type = WT_VT_TEXT;
    std::strncpy(v.text, valor.toLatin1().constData(), WT_MAX_TEXT);
    if (perdida(WriteOPCItem(conexao_, grupo_, item, &v, 0)) && abrir())
        WriteOPCItem(conexao_, grupo_, item, &v, 0);
}

// For "12" the first two tags get "49" and "50" and the other 30 are emptied, clearing a longer
// earlier text. Characters past the 32nd are not written.
void PlcTeste::escreverDados(const QString& estacao) const {
    for (int i = 0; i < 32; ++i)
        escrever(itensDados_[i],
                 i < estacao.size() ? QString::number(estacao.at(i).unicode()) : QString());
}

void PlcTeste::carregar(const QString& estacao) const {
    escrever(carga_, estacao);
}

void PlcTeste::caixa(const QString& estacao) const {
    carregar(estacao);
    setDtr(QStringLiteral("1"));
}
