#include "station/LigacaoAsuan.h"

#include "platform/db/Query.h"
#include "production/TabelaErros.h"
#include "station/BibliotecaTags.h"
#include "station/ConversoesEstacao.h"
#include "station/StationController.h"
#include "station/StationLog.h"
#include "station/StationStatements.h"
#include "station/TThreadLeitura.h"

#include <QMetaObject>

#include <chrono>

namespace korvo::station {

using namespace Qt::StringLiterals;
using production::CodigoErro;
using production::TabelaErros;

namespace {
// How often a waiting Asuan station looks at the data-ready tag.
constexpr std::chrono::milliseconds kIntervaloDtr{10};
} // namespace

LigacaoAsuan::Tags::~Tags() = default;

bool LigacaoAsuan::Tags::conectada() const {
    return conexao != BibliotecaTags::kSemConexao;
}

void LigacaoAsuan::Tags::escrever(int slot, const QString& valor) {
    if (conectada())
        biblioteca->EscreverItemOPC(conexao, grupo, itens[static_cast<size_t>(slot)], valor);
}

LigacaoAsuan::LigacaoAsuan(TThreadLeitura& ciclo) : ciclo_(ciclo) {}

LigacaoAsuan::~LigacaoAsuan() = default;

// The library, the tag names of this workstation, the connection and the slots 98, 99 and
// 0-31. The first failure ends the preparation; the station stays stopped.
bool LigacaoAsuan::abrir() {
    StationController& janela = ciclo_.janela();
    ciclo_.QtdeTagLeitura = 31;
    tags_ = std::make_shared<Tags>();
    tags_->biblioteca = std::make_unique<BibliotecaTags>();
    BibliotecaTags& biblioteca = *tags_->biblioteca;
    if (!biblioteca.carregar(janela.pastasBibliotecaTags())) {
        janela.notifier().warning(biblioteca.erro());
        return ciclo_.falhaPreparacao(CodigoErro::ERROR_9994, true);
    }
    if (!lerNomesTags())
        return ciclo_.falhaPreparacao(CodigoErro::ERROR_9994, true);
    tags_->conexao = biblioteca.ConectarServidorOPC(ciclo_.TagServer);
    if (!tags_->conectada()) {
        janela.notifier().warning(TabelaErros::texto(CodigoErro::ERROR_9995));
        return ciclo_.falhaPreparacao(CodigoErro::ERROR_9995, false);
    }
    tags_->grupo = biblioteca.AdicionarGrupo(tags_->conexao);
    biblioteca.ListarItens(tags_->conexao);
    return registrarTags();
}

bool LigacaoAsuan::lerNomesTags() {
    StationController& janela = ciclo_.janela();
    try {
        db::Query plc(janela.database(), StationStatements::ParametrosPLC);
        plc.setParam(u"codigo_empresa"_s, janela.Q_Empresa().field(u"codigo_empresa"_s).value());
        plc.setParam(u"estacao"_s, janela.edtestacao());
        plc.open();
        ciclo_.TagServer = plc.field(u"PLC_TAG_SERVER"_s).asString();
        ciclo_.TagIdent = plc.field(u"PLC_TAG_IDENTIFICADOR"_s).asString();
        ciclo_.TagRead = plc.field(u"PLC_TAG_READ_ITEM1"_s).asString();
        ciclo_.TagWrite = plc.field(u"PLC_TAG_WRITE_ITEM1"_s).asString();
    } catch (const std::exception& e) {
        qCWarning(lcStation) << "tag names not read:" << e.what();
        ciclo_.TagServer.clear();
    }
    return !ciclo_.TagServer.isEmpty() && !ciclo_.TagIdent.isEmpty() && !ciclo_.TagRead.isEmpty() &&
           !ciclo_.TagWrite.isEmpty();
}

bool LigacaoAsuan::registrarTags() {
    BibliotecaTags& biblioteca = *tags_->biblioteca;
    const auto registrar = [&](int slot, const QString& tag) {
        const int item = biblioteca.AdicionarItemOPC(tags_->conexao, tags_->grupo, tag);
        if (item < 0)
            return false;
        tags_->itens[static_cast<size_t>(slot)] = item;
        ++tags_->mynumselecteditems;
        return true;
    };
    if (!registrar(kSlotDsr, ciclo_.TagWrite) || !registrar(kSlotDtr, ciclo_.TagIdent))
        return ciclo_.falhaPreparacao(CodigoErro::ERROR_9996, true);
    for (int i = 0; i <= ciclo_.QtdeTagLeitura; ++i)
        if (!registrar(i, ciclo_.TagRead + u"["_s + QString::number(i) + u"]"_s))
            return ciclo_.falhaPreparacao(CodigoErro::ERROR_9993, true);
    return true;
}

void LigacaoAsuan::EscreverDsr(const QString& valor) {
    if (const std::shared_ptr<Tags> tags = tags_)
        tags->escrever(kSlotDsr, valor);
}

void LigacaoAsuan::avisarParada() {
    EscreverDsr(u"0"_s);
}

// One look at the PLC's tags. The data-ready tag is polled every few milliseconds, not back to
// back, so that a waiting station stays idle; the two lines of each look are logged only when
// the tag's value changes, not hundreds of times a second.
QString LigacaoAsuan::proximoTexto(std::stop_token parada) {
    StationController& janela = ciclo_.janela();
    Mailbox& mailbox = janela.mailbox();
    if (aguardarTurno_)
        mailbox.waitForChange(mailbox.version(), Mailbox::Clock::now() + kIntervaloDtr, parada);
    aguardarTurno_ = true;
    if (parada.stop_requested())
        return {};
    QString dtr;
    if (!lerTag(kSlotDtr, dtr)) {
        if (!parada.stop_requested() && !parando_)
            ciclo_.vERRO = TabelaErros::texto(CodigoErro::ERROR_9996);
        return {};
    }
    if (dtr != ultimoDtr_) {
        janela.Monitoragem(
            u"Info: Aguardando DTR = 1 para inciar leitura da tag's \"GetValue myitemdata99\""_s);
        janela.Monitoragem(u"Valor DTR = "_s + dtr);
        ultimoDtr_ = dtr;
    }
    if (dtr != u"1"_s)
        return {};
    ciclo_.marcarChegada(Mailbox::Clock::now());
    janela.Monitoragem(u"Try Balança DATA"_s);
    QString lida;
    for (int i = 0; i <= ciclo_.QtdeTagLeitura; ++i) {
        QString valor;
        if (!lerTag(i, valor)) {
            if (!parada.stop_requested() && !parando_)
                ciclo_.vERRO = TabelaErros::texto(CodigoErro::ERROR_9997);
            return {};
        }
        janela.Monitoragem(u"\"GetValue myitemdata%1\" : valor retornado "_s.arg(i) + valor);
        if (!valor.isEmpty())
            lida += QChar(static_cast<char16_t>(ConversoesEstacao::inteiro(valor)));
    }
    janela.Monitoragem(u"String Lida Atual = "_s + lida);
    janela.Monitoragem(u"FStringAnterior = "_s + ciclo_.FStringAnterior);
    const QString resultado = lida == ciclo_.FStringAnterior ? QString() : lida;
    janela.Monitoragem(u"Valor Retorno Balanca: "_s + resultado);
    // The reset of the data-ready tag is queued: until it runs the tag may still read "1".
    ultimoDtr_.clear();
    return resultado;
}

bool LigacaoAsuan::lerTag(int slot, QString& valor) {
    const std::shared_ptr<Tags> tags = tags_;
    if (!tags || !tags->conectada())
        return false;
    return tags->biblioteca->LerItemOPC(tags->conexao, tags->grupo,
                                        tags->itens[static_cast<size_t>(slot)], valor);
}

// The ERP-ready tag is written on the main thread, with the progress text.
void LigacaoAsuan::aguardando() {
    StationController* janela = &ciclo_.janela();
    QMetaObject::invokeMethod(
        janela,
        [janela, tags = tags_, dsr = ciclo_.TagWrite] {
            if (tags)
                tags->escrever(kSlotDsr, u"1"_s);
            janela->setProgresso(u"ERP Disponível - Aguardando Retorno..."_s);
            janela->Monitoragem(u"DSR: "_s + dsr + u" = 1"_s);
        },
        Qt::QueuedConnection);
}

void LigacaoAsuan::sincronizar() {
    StationController* janela = &ciclo_.janela();
    QMetaObject::invokeMethod(
        janela,
        [janela, tags = tags_, dsr = ciclo_.TagWrite, dtr = ciclo_.TagIdent] {
            if (tags)
                tags->escrever(kSlotDsr, u"0"_s);
            janela->setProgresso(u"Processando Retorno..."_s);
            janela->Monitoragem(u"DSR: "_s + dsr + u" = 0"_s);
            if (tags)
                tags->escrever(kSlotDtr, u"0"_s);
            janela->Monitoragem(u"DTR: "_s + dtr + u" = 0"_s);
        },
        Qt::QueuedConnection);
}

// Every registered item, the group, then the connection.
void LigacaoAsuan::desconectar() {
    parando_ = true;
    const std::shared_ptr<Tags> tags = tags_;
    if (!tags || !tags->conectada())
        return;
    BibliotecaTags& biblioteca = *tags->biblioteca;
    const auto remover = [&](int slot) {
        if (tags->itens[static_cast<size_t>(slot)] > 0)
            biblioteca.RemoverItemOPC(tags->conexao, tags->grupo,
                                      tags->itens[static_cast<size_t>(slot)]);
    };
    remover(kSlotDsr);
    remover(kSlotDtr);
    for (int i = 0; i <= ciclo_.QtdeTagLeitura; ++i)
        remover(i);
    biblioteca.RemoverGrupo(tags->conexao, tags->grupo);
    biblioteca.DesconectarOPC(tags->conexao);
    tags->mynumselecteditems = 0;
    tags->conexao = BibliotecaTags::kSemConexao;
}

void LigacaoAsuan::fechar() {}

LigacaoEquipamento::Estado LigacaoAsuan::estado() const {
    const std::shared_ptr<Tags> tags = tags_;
    return tags && tags->conectada() ? Estado::Pronta : Estado::Fechada;
}

} // namespace korvo::station
