#include "station/LigacaoAplipack.h"

#include "platform/TextFormat.h"
#include "platform/db/Query.h"
#include "production/TabelaErros.h"
#include "station/ConversoesEstacao.h"
#include "station/StationController.h"
#include "station/TThreadLeitura.h"
#include "weighing/Rotinas.h"
#include "weighing/TClientSocket.h"

#include <QThread>

namespace korvo::station {

using namespace Qt::StringLiterals;
using production::CodigoErro;
using production::TabelaErros;
using weighing::Rotinas;

LigacaoAplipack::LigacaoAplipack(TThreadLeitura& ciclo) : ciclo_(ciclo) {}

bool LigacaoAplipack::abrir() {
    StationController& janela = ciclo_.janela();
    weighing::TClientSocket* cliente = ciclo_.criarComponente<weighing::TClientSocket>();
    ssClientAutomatizacao = cliente;
    QObject::connect(cliente, &QIODevice::readyRead, &janela,
                     [janela = &janela, cliente] { janela->ssClientAutomatizacaoRead(*cliente); });
    if (!cliente->active()) {
        Rotinas::FecharDispositivo(cliente);
        QThread::msleep(250);
        const db::Query& linha = ciclo_.linhaDoFornecedor();
        cliente->setHost(linha.field(u"host_automatizacao"_s).asString());
        cliente->setPort(static_cast<quint16>(linha.field(u"port_automatizacao"_s).asInteger()));
        try {
            cliente->activate();
        } catch (const std::exception& e) {
            janela.notifier().warning(u"Não foi possível abrir a porta de comunicação \""_s +
                                      QString::fromUtf8(e.what()));
        }
    }
    Rotinas::VerificarConexaoSocket(cliente, janela.notifier());
    return true;
}

// The first message that differs from the last one consumed; empty on a stop.
QString LigacaoAplipack::mensagemNova(std::stop_token parada) {
    Mailbox& mailbox = ciclo_.janela().mailbox();
    QString mensagem;
    for (;;) {
        const std::uint64_t visto = mailbox.version();
        mensagem = TextFormat::trim(mailbox.get(Mailbox::RetornossClientAutomatizacao));
        if (!mensagem.isEmpty() && mensagem != mailbox.get(Mailbox::ControleValor))
            break;
        if (parada.stop_requested())
            break;
        mailbox.waitForChange(visto, Mailbox::Clock::time_point::max(), parada);
    }
    ciclo_.marcarChegada(mailbox.writtenAt(Mailbox::RetornossClientAutomatizacao));
    return mensagem;
}

QString LigacaoAplipack::proximoTexto(std::stop_token parada) {
    const QString mensagem = mensagemNova(parada);
    ciclo_.janela().Monitoragem(u"Retorno PLC: "_s + mensagem);
    ciclo_.janela().mailbox().set(Mailbox::ControleValor, mensagem);
    if (parada.stop_requested())
        return {};
    if (mensagem.contains(u"NO LEIDO"_s)) {
        ciclo_.vERRO = TabelaErros::texto(CodigoErro::ERROR_0023);
        return {};
    }
    return montarStringEstacao(mensagem);
}

// Positions 3-9 the alphanumeric pre-label, 11-16 the product, 17-19 the pieces, 21-25 the
// weight in kilograms with a "." decimal point.
QString LigacaoAplipack::montarStringEstacao(const QString& mensagem) {
    const QString id = mensagem.mid(2, 7);
    const QString gramas =
        TextFormat::formatGeneral(ConversoesEstacao::decimalComPonto(mensagem.mid(20, 5)) * 1000);
    if (id.isEmpty() || id == u"000000"_s)
        ciclo_.vERRO = TabelaErros::texto(CodigoErro::ERROR_0001);
    QString preEtiqueta;
    if (ciclo_.vERRO.isEmpty() &&
        ciclo_.lerPreEtiqueta(u"vIdAlfanumerico"_s, id.isEmpty() ? Variant(u"0"_s) : Variant(id))) {
        preEtiqueta = ciclo_.Q_PreEtiquetaGetValue->field(u"id_pre_etiqueta"_s).asString();
        ciclo_.lerLinhaDaPreEtiqueta();
    }
    if (!ciclo_.vERRO.isEmpty())
        return {};
    const QString produto = QString::number(ConversoesEstacao::inteiro(mensagem.mid(10, 6)));
    return ConversoesEstacao::completarZeros(produto, 9) +
           ConversoesEstacao::completarZeros(preEtiqueta, 10) + u"R1"_s + mensagem.mid(16, 3) +
           u"%"_s + gramas + u"g"_s;
}

void LigacaoAplipack::aguardando() {
    ciclo_.janela().setProgressoDoCiclo(
        u"ERP Disponível - Aguardando Retorno Server Aplipack..."_s);
}

void LigacaoAplipack::sincronizar() {
    ciclo_.janela().setProgressoDoCiclo(u"Executando Processo..."_s);
}

void LigacaoAplipack::desconectar() {
    Rotinas::FecharDispositivo(ssClientAutomatizacao);
}

void LigacaoAplipack::fechar() {
    Rotinas::FecharDispositivo(ssClientAutomatizacao);
}

LigacaoEquipamento::Estado LigacaoAplipack::estado() const {
    return ssClientAutomatizacao && ssClientAutomatizacao->active() ? Estado::Pronta
                                                                    : Estado::Fechada;
}

} // namespace korvo::station
