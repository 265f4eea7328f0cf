#include "PlcTeste.h"

#include "wtclient/WTClient.h"

#include <cstring>

PlcTeste::~PlcTeste() {
    if (conexao_ >= 0)
        DisconnectOPC(conexao_);
}

bool PlcTeste::conectar(const std::string& url) {
    conexao_ = ConnectOPC("", url.c_str(), 1);
    if (conexao_ < 0)
        return false;
    int32_t taxa = 0;
    float banda = 0;
    grupo_ = AddOPCGroup(conexao_, "", &taxa, &banda);
    dsr_ = AddOPCItem(conexao_, grupo_, "ns=1;s=Linha1.DSR");
    dtr_ = AddOPCItem(conexao_, grupo_, "ns=1;s=Linha1.DTR");
    for (int i = 0; i < 32; ++i)
        dados_[i] = AddOPCItem(conexao_, grupo_,
                               QStringLiteral("ns=1;s=Linha1.DATA[%1]").arg(i).toLatin1());
    return dsr_ > 0 && dtr_ > 0 && dados_[31] > 0;
}

QString PlcTeste::ler(std::int32_t item) const {
    WTVariant v{};
    WTFileTime t = 0;
    int32_t q = 0;
    ReadOPCItem(conexao_, grupo_, item, &v, &t, &q);
    return QString::fromLatin1(v.text);
}

void PlcTeste::escrever(std::int32_t item, const QString& valor) const {
    WTVariant v{};
    v.type = WT_VT_TEXT;
    std::strncpy(v.text, valor.toLatin1().constData(), WT_MAX_TEXT);
    WriteOPCItem(conexao_, grupo_, item, &v, 0);
}

void PlcTeste::escreverDados(const QString& estacao) const {
    for (int i = 0; i < 32; ++i)
        escrever(dados_[i],
                 i < estacao.size() ? QString::number(estacao.at(i).unicode()) : QString());
}

void PlcTeste::caixa(const QString& estacao) const {
    escreverDados(estacao);
    setDtr(QStringLiteral("1"));
}
