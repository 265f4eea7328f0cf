#include "station/TThreadLeitura.h"

#include "host/U_KORVO.h"
#include "platform/AnsiCodec.h"
#include "platform/Error.h"
#include "platform/OleDate.h"
#include "platform/TextFormat.h"
#include "platform/db/Query.h"
#include "production/TabelaErros.h"
#include "station/BibliotecaTags.h"
#include "station/StationController.h"
#include "station/StationLog.h"
#include "station/StationStatements.h"
#include "station/TServerSocket.h"
#include "weighing/Rotinas.h"
#include "weighing/TClientSocket.h"
#include "weighing/TComDataPacket.h"
#include "weighing/TComPort.h"

#include <QDateTime>
#include <QHostAddress>
#include <QMetaObject>

#include <array>
#include <cmath>
#include <utility>

namespace korvo::station {

using namespace Qt::StringLiterals;
using production::CodigoErro;
using production::TabelaErros;
using weighing::Rotinas;

namespace {

const QString kReaderFailure = u"00000000000000000000000000000g"_s;
// How often a waiting Asuan station looks at the data-ready tag.
constexpr std::chrono::milliseconds kIntervaloDtr{10};
constexpr int kTamanhoLeitura = 25;

QString erro(CodigoErro codigo) {
    return TabelaErros::texto(codigo);
}

// The platform's integer conversion: optional sign and digits, else a conversion error that
// ends the cycle.
qint64 paraInteiro(const QString& texto) {
    bool ok = false;
    const qint64 valor = TextFormat::trim(texto).toLongLong(&ok);
    if (!ok || texto.isEmpty() || texto.back().isSpace())
        throw Error(u"'%1' is not a valid integer value"_s.arg(texto));
    return valor;
}

// A number whose decimal point is ".", whatever the locale.
double paraDecimalComPonto(const QString& texto) {
    bool ok = false;
    const double valor = TextFormat::trim(texto).toDouble(&ok);
    if (!ok)
        throw Error(u"'%1' is not a valid floating point value"_s.arg(texto));
    return valor;
}

QString completarZeros(const QString& texto, int tamanho) {
    return texto.rightJustified(tamanho, u'0');
}

// Runs f on the object's thread and waits for it (the devices live on the main thread).
template <typename F> void noThreadDe(QObject* objeto, F f) {
    if (!objeto)
        return;
    if (objeto->thread() == QThread::currentThread())
        f();
    else
        QMetaObject::invokeMethod(objeto, f, Qt::BlockingQueuedConnection);
}

} // namespace

// ---- creation (main thread) -------------------------------------------------------------------

TThreadLeitura::TThreadLeitura(StationController& janela)
    : production::CicloProducao(janela), janela_(janela), mailbox_(janela.mailbox()) {
    ambienteEtiqueta.notificador = &janela.notifier();
    ambienteEtiqueta.pausaConfirmacao = janela.pausaConfirmacao();
}

TThreadLeitura::~TThreadLeitura() {
    for (const QPointer<QObject>& componente : std::as_const(componentes_))
        if (componente)
            componente->deleteLater();
}

TThreadLeitura* TThreadLeitura::Create(StationController& janela) {
    std::unique_ptr<TThreadLeitura> ciclo(new TThreadLeitura(janela));
    if (!ciclo->preparar())
        return nullptr;
    return ciclo.release();
}

bool TThreadLeitura::preparar() {
    FRetorno.clear();
    const db::Query& linha = janela_.Q_Empresa();
    vEsteira = linha.field(u"FORNECEDOR_ESTEIRA_AUTOMAT"_s).asString();
    vImprimiEtiquetaErro = linha.field(u"imprime_etiqueta_erro"_s).asInteger();
    janela_.limparMonitor();
    CriarConsultas();
    if (!ehAsuan())
        return VerificarPerifericos();
    return prepararTags();
}

TThreadLeitura::LigacaoTags::~LigacaoTags() = default;

// The Asuan line's tag link: the library, the tag names of this workstation, the connection
// and the slots 98, 99 and 0-31. The first failure ends the preparation; the station stays
// stopped.
bool TThreadLeitura::prepararTags() {
    QtdeTagLeitura = 31;
    tags_ = std::make_shared<LigacaoTags>();
    tags_->biblioteca = std::make_unique<BibliotecaTags>();
    BibliotecaTags& biblioteca = *tags_->biblioteca;
    if (!biblioteca.carregar(janela_.pastasBibliotecaTags())) {
        janela_.notifier().warning(biblioteca.erro());
        return falhaPreparacao(CodigoErro::ERROR_9994, true);
    }
    try {
        db::Query plc(database(), StationStatements::ParametrosPLC);
        plc.setParam(u"codigo_empresa"_s, janela_.Q_Empresa().field(u"codigo_empresa"_s).value());
        plc.setParam(u"estacao"_s, janela_.edtestacao());
        plc.open();
        TagServer = plc.field(u"PLC_TAG_SERVER"_s).asString();
        TagIdent = plc.field(u"PLC_TAG_IDENTIFICADOR"_s).asString();
        TagRead = plc.field(u"PLC_TAG_READ_ITEM1"_s).asString();
        TagWrite = plc.field(u"PLC_TAG_WRITE_ITEM1"_s).asString();
    } catch (const std::exception& e) {
        qCWarning(lcStation) << "tag names not read:" << e.what();
        TagServer.clear();
    }
    if (TagServer.isEmpty() || TagIdent.isEmpty() || TagRead.isEmpty() || TagWrite.isEmpty())
        return falhaPreparacao(CodigoErro::ERROR_9994, true);

    tags_->conexao = biblioteca.ConectarServidorOPC(TagServer);
    if (tags_->conexao == BibliotecaTags::kSemConexao) {
        janela_.notifier().warning(erro(CodigoErro::ERROR_9995));
        return falhaPreparacao(CodigoErro::ERROR_9995, false);
    }
    tags_->grupo = biblioteca.AdicionarGrupo(tags_->conexao);
    biblioteca.ListarItens(tags_->conexao);
    const auto registrar = [&](int slot, const QString& tag) {
        const int item = biblioteca.AdicionarItemOPC(tags_->conexao, tags_->grupo, tag);
        if (item < 0)
            return false;
        tags_->itens[static_cast<size_t>(slot)] = item;
        ++tags_->mynumselecteditems;
        return true;
    };
    if (!registrar(kSlotDsr, TagWrite) || !registrar(kSlotDtr, TagIdent))
        return falhaPreparacao(CodigoErro::ERROR_9996, true);
    for (int i = 0; i <= QtdeTagLeitura; ++i)
        if (!registrar(i, TagRead + u"["_s + QString::number(i) + u"]"_s))
            return falhaPreparacao(CodigoErro::ERROR_9993, true);
    return true;
}

// A failed preparation: its record when the code has one, the window left stopped, and the
// tag server let go.
bool TThreadLeitura::falhaPreparacao(CodigoErro codigo, bool registrar) {
    vERRO = erro(codigo);
    if (registrar)
        RegistrarErroProducao();
    janela_.vErroThread = true;
    janela_.vReiniciaThread = false;
    DesconectarThread();
    return false;
}

void TThreadLeitura::EscreverDsr(const QString& valor) {
    const std::shared_ptr<LigacaoTags> tags = tags_;
    if (tags && tags->conexao != BibliotecaTags::kSemConexao)
        tags->biblioteca->EscreverItemOPC(tags->conexao, tags->grupo, tags->itens[kSlotDsr], valor);
}

void TThreadLeitura::CriarConsultas() {
    production::CicloProducao::CriarConsultas();
    db::Database& base = database();
    auto criar = [&base](std::unique_ptr<db::Query>& query, const QString& sql) {
        query = std::make_unique<db::Query>(base, sql);
    };
    criar(Q_Balanca, StationStatements::Balanca);
    criar(Q_ListaBalanca, StationStatements::ListaBalanca);
    criar(Q_PreEtiquetaUtilizada, StationStatements::PreEtiquetaUtilizada);
    criar(Q_PreEtiquetaLinha, StationStatements::PreEtiquetaLinha);
    criar(Q_SifEmpresa, StationStatements::SifEmpresa);
    criar(Q_PreEtiquetaGetValue, ehAplipack() ? StationStatements::PreEtiquetaAlfanumerica
                                              : StationStatements::PreEtiquetaLeitor);
}

void TThreadLeitura::LiberarConsultas() {
    for (std::unique_ptr<db::Query>* query :
         {&Q_Balanca, &Q_ListaBalanca, &Q_PreEtiquetaUtilizada, &Q_PreEtiquetaLinha, &Q_SifEmpresa,
          &Q_PreEtiquetaGetValue}) {
        if (*query) {
            (*query)->close();
            query->reset();
        }
    }
    production::CicloProducao::LiberarConsultas();
}

template <typename T> T* TThreadLeitura::criarComponente() {
    // Owned by the window, like the templates they copy; released when the cycle ends.
    T* componente = new T(&janela_);
    componentes_.append(componente);
    return componente;
}

bool TThreadLeitura::VerificarPerifericos() {
    const db::Query& linha = janela_.Q_Empresa();
    Q_LinhaProducao->setParam(u"id_linha_producao"_s, linha.field(u"id_linha_producao"_s).value());
    Q_LinhaProducao->open();
    vHabilitado_UE = janela_.Q_Parametros().field(u"Habilitado_UE"_s).asInteger() == 1;

    if (janela_.todasLinhas()) {
        if (!janela_.Q_ValidaTodasLinhasAplipack().isEmpty())
            vEsteira = u"Aplipack"_s;
        else if (!janela_.Q_ValidaTodasLinhasTorfresma().isEmpty())
            vEsteira = u"Torfresma"_s;
        // The Aplipack line looks its pre-labels up by their alphanumeric id.
        if (ehAplipack())
            Q_PreEtiquetaGetValue->setSql(StationStatements::PreEtiquetaAlfanumerica);
    }
    if (ehAplipack()) {
        abrirClienteAplipack();
        return true;
    }
    if (ehTorfresma()) {
        abrirServidorTorfresma();
        return true;
    }
    return prepararLeitorEBalanca();
}

const db::Query& TThreadLeitura::linhaDoFornecedor() const {
    if (!janela_.todasLinhas())
        return janela_.Q_Empresa();
    return ehAplipack() ? janela_.Q_ValidaTodasLinhasAplipack()
                        : janela_.Q_ValidaTodasLinhasTorfresma();
}

void TThreadLeitura::abrirClienteAplipack() {
    weighing::TClientSocket* cliente = criarComponente<weighing::TClientSocket>();
    ssClientAutomatizacao = cliente;
    QObject::connect(cliente, &QIODevice::readyRead, &janela_,
                     [janela = &janela_, cliente] { janela->ssClientAutomatizacaoRead(*cliente); });
    if (!cliente->active()) {
        Rotinas::FecharDispositivo(cliente);
        QThread::msleep(250);
        const db::Query& linha = linhaDoFornecedor();
        cliente->setHost(linha.field(u"host_automatizacao"_s).asString());
        cliente->setPort(static_cast<quint16>(linha.field(u"port_automatizacao"_s).asInteger()));
        try {
            cliente->activate();
        } catch (const std::exception& e) {
            janela_.notifier().warning(u"Não foi possível abrir a porta de comunicação \""_s +
                                       QString::fromUtf8(e.what()));
        }
    }
    Rotinas::VerificarConexaoSocket(cliente, janela_.notifier());
}

void TThreadLeitura::abrirServidorTorfresma() {
    TServerSocket* servidor = criarComponente<TServerSocket>();
    ssServerAutomatizacao = servidor;
    QObject::connect(servidor, &TServerSocket::clientRead, &janela_,
                     &StationController::ssServerAutomatizacaoClientRead);
    if (servidor->isListening())
        return;
    Rotinas::FecharDispositivo(servidor);
    QThread::msleep(250);
    const int porta = linhaDoFornecedor().field(u"port_automatizacao"_s).asInteger();
    if (!servidor->listen(QHostAddress::Any, static_cast<quint16>(porta)))
        janela_.notifier().warning(u"Não foi possível abrir a porta de comunicação \""_s +
                                   servidor->errorString());
}

bool TThreadLeitura::prepararLeitorEBalanca() {
    ComPortLeitor = criarComponente<weighing::TComPort>();
    DataPacketLeitor = criarComponente<weighing::TComDataPacket>();
    QObject::connect(DataPacketLeitor, &weighing::TComDataPacket::packet, &janela_,
                     &StationController::DataPacketLeitorPacket);
    ComPortBalanca = criarComponente<weighing::TComPort>();
    DataPacketBalanca = criarComponente<weighing::TComDataPacket>();
    QObject::connect(DataPacketBalanca, &weighing::TComDataPacket::packet, &janela_,
                     &StationController::DataPacketBalancaPacket);

    const int empresa = janela_.Q_Empresa().field(u"codigo_empresa"_s).asInteger();
    Q_Balanca->setParam(u"CODIGO_EMPRESA"_s, empresa);
    Q_Balanca->setParam(u"NOME_ESTACAO"_s, host::U_KORVO::RetornaNomeEstacao());
    Q_Balanca->open();
    if (Q_Balanca->isEmpty()) {
        janela_.notifier().warning(
            u"ATENÇÃO! Não existem balanças parametrizadas. Por favor verifique."_s);
        return false;
    }
    weighing::TClientSocket* cliente = criarComponente<weighing::TClientSocket>();
    ssClientBalanca = cliente;
    QObject::connect(cliente, &QIODevice::readyRead, &janela_,
                     [janela = &janela_, cliente] { janela->ssClientBalancaRead(*cliente); });
    objBalanca = std::make_unique<weighing::TBalanca>();
    parametrizado = true;
    parametroPeriferico = Rotinas::BuscarParametrizacaoPeriferico(
        empresa, janela_.nomeEstacao(),
        Q_Balanca->field(u"ID_PARAMETRO_BALANCA_ITEM"_s).asInteger());
    CriaListaBalanca();
    SetarConfiguracaoLeitor();
    if (parametroPeriferico.TipoRotinaBalanca == u"G"_s)
        SetarConfiguracaoBalancaGenerica();
    pesagemAtiva = false;
    SetarConfiguracaoBalanca();
    return true;
}

// ---- the scale set-up -------------------------------------------------------------------------

void TThreadLeitura::CriaListaBalanca() {
    if (listaCriada_)
        return;
    listaCriada_ = true;
    FListaDeBalanca.clear();
    const int empresa = janela_.Q_Empresa().field(u"codigo_empresa"_s).asInteger();
    Q_ListaBalanca->setParam(u"CODIGO_EMPRESA"_s, empresa);
    Q_ListaBalanca->setParam(u"NOME_ESTACAO"_s, janela_.nomeEstacao());
    Q_ListaBalanca->open();
    for (Q_ListaBalanca->first(); !Q_ListaBalanca->eof(); Q_ListaBalanca->next()) {
        const weighing::TParametrizacaoPeriferico item = Rotinas::BuscarParametrizacaoPeriferico(
            empresa, janela_.nomeEstacao(),
            Q_ListaBalanca->field(u"ID_PARAMETRO_BALANCA_ITEM"_s).asInteger());
        if (item.balancaComunicacao == u"S"_s)
            FListaDeBalanca.append(criarComponente<weighing::TComPort>());
        else if (item.balancaComunicacao == u"I"_s)
            FListaDeBalanca.append(criarComponente<weighing::TClientSocket>());
    }
}

QObject* TThreadLeitura::RetornaBalancaLista(int posicao) const {
    if (posicao < 0 || posicao >= FListaDeBalanca.size())
        throw Error(u"List index out of bounds (%1)"_s.arg(posicao));
    return FListaDeBalanca.at(posicao);
}

weighing::TComPort* TThreadLeitura::RetornaBalancaSerial(int posicao) const {
    auto* porta = qobject_cast<weighing::TComPort*>(RetornaBalancaLista(posicao));
    if (!porta)
        throw Error(u"Invalid class typecast"_s);
    return porta;
}

void TThreadLeitura::SetarConfiguracaoBalancaGenerica() {
    const weighing::TParametrizacaoPeriferico& p = parametroPeriferico;
    weighing::TBalanca& b = *objBalanca;
    b.FPosicaoCaracterEstabilizacao = static_cast<std::int16_t>(p.PosicoesInicioEstab);
    b.FCaracterPesoEstavel = p.CaracterEstab;
    b.FPosicaoInicioPeso = static_cast<std::int16_t>(p.PosicoesInicioPeso);
    b.FTamanhoPeso = static_cast<std::int16_t>(p.TamanhoString);
    b.FCasasDecimaisPeso = static_cast<std::int16_t>(p.NumeroDecimais);
    b.FUtilizaEstabilizacaoBalanca = static_cast<std::int16_t>(p.UtilizaEstabilizacaoBalanca);
    b.FQuantidadeVerificacoesPeso = static_cast<std::int16_t>(p.QuantidadeVerificacaoPeso);
    b.FUtilizaProtocoloPrt1 = p.protocoloBalancaPrix == 1;
    b.FTamanhoBuffer = static_cast<std::int16_t>(p.TamanhoBuffer);
    b.FCaracterInicioString = p.CaracterInicio;
}

void TThreadLeitura::SetarConfiguracaoBalanca() {
    OperatorNotifier& notifier = janela_.notifier();
    if (parametroPeriferico.balancaComunicacao == u"S"_s) {
        Rotinas::FecharDispositivo(ssClientBalanca);
        ComPortBalanca = RetornaBalancaSerial(Q_Balanca->field(u"INDICE"_s).asInteger());
        DataPacketBalanca->setComPort(ComPortBalanca);
        const auto caracter = [](int codigo) {
            return codigo == 0 ? QString() : QString(QChar(codigo));
        };
        DataPacketBalanca->setStartString(caracter(parametroPeriferico.CaracterInicio));
        DataPacketBalanca->setStopString(caracter(parametroPeriferico.CaracterFim));
        if (ComPortBalanca->connected())
            ComPortBalanca->close();
        Rotinas::AbrirPortaBalanca(ComPortBalanca, parametroPeriferico, notifier);
        parametroPeriferico.id_parametro_balanca_item =
            Q_Balanca->field(u"ID_PARAMETRO_BALANCA_ITEM"_s).value();
        Rotinas::DetectarPortaSerialBalanca(parametroPeriferico, *ComPortBalanca, notifier);
    } else if (parametroPeriferico.balancaComunicacao == u"I"_s && !ssClientBalanca->active()) {
        Rotinas::FecharDispositivo(ComPortBalanca);
        Rotinas::AbrirPortaBalanca(ssClientBalanca, parametroPeriferico, notifier);
        Rotinas::VerificarConexaoSocket(ssClientBalanca, notifier);
    }
}

void TThreadLeitura::SetarConfiguracaoLeitor() {
    Rotinas::AbrirPortaLeitor(ComPortLeitor, DataPacketLeitor, parametroPeriferico,
                              janela_.notifier());
}

QString TThreadLeitura::LeituraGenerica(const QString& vString) {
    if (!pesagemAtiva)
        return {};
    try {
        Peso_Gravar = 0;
        QThread::msleep(static_cast<unsigned long>(std::max(0, parametroPeriferico.TempoEspera)));
        objBalanca->processarString(Variant(vString));
        Peso_Gravar = static_cast<double>(objBalanca->FPeso);
        return TextFormat::formatGeneral(Peso_Gravar);
    } catch (const std::exception& e) {
        janela_.notifier().messageBox(u"Erro na Rotina de Pesagem Genérica. Erro:"_s +
                                          QString::fromUtf8(e.what()),
                                      u"Erro"_s, OperatorNotifier::Icon::Error);
        return {};
    }
}

// ---- the loop (cycle thread) ------------------------------------------------------------------

void TThreadLeitura::Terminate() {
    terminated_ = true;
    mailbox_.wake();
}

void TThreadLeitura::run() {
    Execute();
}

void TThreadLeitura::Execute() {
    Aguardando();
    FStringAnterior.clear();
    posicoesAmostra.semear();
    try {
        while (!terminated_)
            tratarCaixa();
    } catch (const std::exception& e) {
        const QString mensagem = e.what() == nullptr ? QString() : QString::fromUtf8(e.what());
        const auto* erroSistema = dynamic_cast<const Error*>(&e);
        janela_.Monitoragem(u"ERRO: \"except on E : Exception do\""_s +
                            (erroSistema ? erroSistema->message() : mensagem));
        janela_.vErroThread = true;
        janela_.vReiniciaThread = janela_.cbReiniciaThread();
        try {
            RegistrarErroProducao(Registro::FalhaCiclo);
            marcarRegistro();
        } catch (const std::exception& falha) {
            qCWarning(lcStation) << "the failed box was not recorded:" << falha.what();
        }
        ExecutaBotaoAtualizar();
    }
    encerrar();
}

void TThreadLeitura::tratarCaixa() {
    LimparLeitura();
    registroMarcado_ = false;
    FRetorno = GetValue();
    if (!FRetorno.isEmpty()) {
        janela_.Monitoragem(u"Valor Retorno GetValue(PLC) valido: "_s + FRetorno);
        Sincronizar();
        if (ehAsuan() || ehTorfresma())
            FStringAnterior = FRetorno;
        DecodificarRetorno();
        if (ProcessarCaixa()) {
            if (ehTorfresma())
                responderTorfresma(u"200: Transação OK"_s);
            Aguardando();
            ExecutaBotaoAtualizar();
        }
    }
    if (!vERRO.isEmpty())
        registrarRecusa();
}

void TThreadLeitura::registrarRecusa() {
    if (ehAsuan() || ehTorfresma())
        FStringAnterior = FRetorno;
    const double id = RegistrarErroProducao();
    marcarRegistro();
    if (vImprimiEtiquetaErro == 1)
        janela_.ImpressaoErro(1, TextFormat::formatGeneral(id), idioma_padrao);
    if (ehTorfresma())
        responderTorfresma(u"400: "_s + vERRO);
    Aguardando();
    ExecutaBotaoAtualizar();
}

void TThreadLeitura::encerrar() {
    pesagemAtiva = false;
    fecharComponentes();
    janela_.Monitoragem(u"Finally do execute \"LiberaQuerys\""_s);
    LiberarConsultas();
    janela_.Monitoragem(u"Finally do execute \"Terminate\""_s);
    terminated_ = true;
}

void TThreadLeitura::fecharComponentes() {
    for (QObject* dispositivo :
         {static_cast<QObject*>(ComPortLeitor.data()), static_cast<QObject*>(ComPortBalanca.data()),
          static_cast<QObject*>(ssClientBalanca.data()),
          static_cast<QObject*>(ssClientAutomatizacao.data()),
          static_cast<QObject*>(ssServerAutomatizacao.data())})
        Rotinas::FecharDispositivo(dispositivo);
}

void TThreadLeitura::DesconectarThread() {
    parando_ = true;
    if (ehAsuan()) {
        const std::shared_ptr<LigacaoTags> tags = tags_;
        if (!tags || tags->conexao == BibliotecaTags::kSemConexao)
            return;
        BibliotecaTags& biblioteca = *tags->biblioteca;
        for (const int slot : {kSlotDsr, kSlotDtr})
            if (tags->itens[static_cast<size_t>(slot)] > 0)
                biblioteca.RemoverItemOPC(tags->conexao, tags->grupo,
                                          tags->itens[static_cast<size_t>(slot)]);
        for (int i = 0; i <= QtdeTagLeitura; ++i)
            if (tags->itens[static_cast<size_t>(i)] > 0)
                biblioteca.RemoverItemOPC(tags->conexao, tags->grupo,
                                          tags->itens[static_cast<size_t>(i)]);
        biblioteca.RemoverGrupo(tags->conexao, tags->grupo);
        biblioteca.DesconectarOPC(tags->conexao);
        tags->mynumselecteditems = 0;
        tags->conexao = BibliotecaTags::kSemConexao;
        return;
    }
    if (ehAplipack()) {
        Rotinas::FecharDispositivo(ssClientAutomatizacao);
    } else if (ehTorfresma()) {
        // Only new connections are refused: a box being handled still gets its reply; the
        // clients are closed when the cycle ends.
        noThreadDe(ssServerAutomatizacao, [servidor = ssServerAutomatizacao] {
            if (servidor)
                servidor->close();
        });
    } else if (!ehAsuan()) {
        pesagemAtiva = false;
        Rotinas::FecharDispositivo(ComPortLeitor);
        Rotinas::FecharDispositivo(ComPortBalanca);
        Rotinas::FecharDispositivo(ssClientBalanca);
    }
}

void TThreadLeitura::Aguardando() {
    if (ehAsuan()) {
        // The ERP-ready tag is written on the main thread, with the progress text.
        QMetaObject::invokeMethod(
            &janela_,
            [janela = &janela_, tags = tags_, dsr = TagWrite] {
                if (tags && tags->conexao != BibliotecaTags::kSemConexao)
                    tags->biblioteca->EscreverItemOPC(tags->conexao, tags->grupo,
                                                      tags->itens[kSlotDsr], u"1"_s);
                janela->setProgresso(u"ERP Disponível - Aguardando Retorno..."_s);
                janela->Monitoragem(u"DSR: "_s + dsr + u" = 1"_s);
            },
            Qt::QueuedConnection);
        return;
    }
    janela_.setProgressoDoCiclo(ehAplipack()
                                    ? u"ERP Disponível - Aguardando Retorno Server Aplipack..."_s
                                    : u"ERP Disponível - Aguardando..."_s);
}

void TThreadLeitura::Sincronizar() {
    if (ehAsuan()) {
        QMetaObject::invokeMethod(
            &janela_,
            [janela = &janela_, tags = tags_, dsr = TagWrite, dtr = TagIdent] {
                const bool ligado = tags && tags->conexao != BibliotecaTags::kSemConexao;
                if (ligado)
                    tags->biblioteca->EscreverItemOPC(tags->conexao, tags->grupo,
                                                      tags->itens[kSlotDsr], u"0"_s);
                janela->setProgresso(u"Processando Retorno..."_s);
                janela->Monitoragem(u"DSR: "_s + dsr + u" = 0"_s);
                if (ligado)
                    tags->biblioteca->EscreverItemOPC(tags->conexao, tags->grupo,
                                                      tags->itens[kSlotDtr], u"0"_s);
                janela->Monitoragem(u"DTR: "_s + dtr + u" = 0"_s);
            },
            Qt::QueuedConnection);
        return;
    }
    janela_.setProgressoDoCiclo(ehAplipack() ? u"Executando Processo..."_s : u"Lendo Peso..."_s);
}

void TThreadLeitura::ExecutaBotaoAtualizar() {
    QMetaObject::invokeMethod(&janela_, &StationController::btnatualizarClick,
                              Qt::QueuedConnection);
}

void TThreadLeitura::responderTorfresma(const QString& texto) {
    bool enviado = false;
    QPointer<TServerSocket> servidor = ssServerAutomatizacao;
    noThreadDe(servidor, [servidor, &texto, &enviado] {
        if (servidor)
            enviado = servidor->responder(texto);
    });
    if (!enviado)
        throw Error(u"Nenhum equipamento conectado para receber a resposta \"%1\""_s.arg(texto));
}

labels::ConclusaoEtiqueta TThreadLeitura::CriarEtq(const labels::TEtiqueta& etq) {
    // The box's records are committed before its label is printed.
    marcarRegistro();
    return janela_.CriarEtiqueta(etq, ambienteEtiqueta);
}

void TThreadLeitura::marcarRegistro() {
    if (registroMarcado_)
        return;
    registroMarcado_ = true;
    const auto decorrido = Mailbox::Clock::now() - chegada_;
    emit caixaRegistrada(std::chrono::duration<double, std::milli>(decorrido).count());
}

// ---- the links --------------------------------------------------------------------------------

bool TThreadLeitura::aguardarMensagem(std::uint64_t& visto) {
    if (terminated_)
        return false;
    visto = mailbox_.waitForChange(visto);
    return !terminated_;
}

QString TThreadLeitura::GetValue() {
    vERRO.clear();
    janela_.Monitoragem(u"Inicio GetValue"_s);
    if (ehAplipack())
        return GetValueAplipack();
    if (ehTorfresma())
        return GetValueTorfresma();
    if (ehAsuan())
        return GetValueAsuan();
    return GetValueLeitorBalanca();
}

// One look at the PLC's tags. The data-ready tag is polled every few milliseconds, not back to
// back, so that a waiting station stays idle; the two lines of each look are logged only when
// the tag's value changes, not hundreds of times a second.
QString TThreadLeitura::GetValueAsuan() {
    if (aguardarTurno_) {
        const std::uint64_t visto = mailbox_.version();
        if (!terminated_)
            mailbox_.waitForChange(visto, Mailbox::Clock::now() + kIntervaloDtr);
    }
    aguardarTurno_ = true;
    if (terminated_)
        return {};
    QString dtr;
    if (!lerTag(kSlotDtr, dtr)) {
        if (!terminated_ && !parando_)
            vERRO = erro(CodigoErro::ERROR_9996);
        return {};
    }
    if (dtr != ultimoDtr_) {
        janela_.Monitoragem(
            u"Info: Aguardando DTR = 1 para inciar leitura da tag's \"GetValue myitemdata99\""_s);
        janela_.Monitoragem(u"Valor DTR = "_s + dtr);
        ultimoDtr_ = dtr;
    }
    if (dtr != u"1"_s)
        return {};
    chegada_ = Mailbox::Clock::now();
    janela_.Monitoragem(u"Try Balança DATA"_s);
    QString lida;
    for (int i = 0; i <= QtdeTagLeitura; ++i) {
        QString valor;
        if (!lerTag(i, valor)) {
            if (!terminated_ && !parando_)
                vERRO = erro(CodigoErro::ERROR_9997);
            return {};
        }
        janela_.Monitoragem(u"\"GetValue myitemdata%1\" : valor retornado "_s.arg(i) + valor);
        if (!valor.isEmpty())
            lida += QChar(static_cast<char16_t>(paraInteiro(valor)));
    }
    janela_.Monitoragem(u"String Lida Atual = "_s + lida);
    janela_.Monitoragem(u"FStringAnterior = "_s + FStringAnterior);
    const QString resultado = lida == FStringAnterior ? QString() : lida;
    janela_.Monitoragem(u"Valor Retorno Balanca: "_s + resultado);
    // The reset of the data-ready tag is queued: until it runs the tag may still read "1".
    ultimoDtr_.clear();
    return resultado;
}

bool TThreadLeitura::lerTag(int slot, QString& valor) {
    const std::shared_ptr<LigacaoTags> tags = tags_;
    if (!tags || tags->conexao == BibliotecaTags::kSemConexao)
        return false;
    return tags->biblioteca->LerItemOPC(tags->conexao, tags->grupo,
                                        tags->itens[static_cast<size_t>(slot)], valor);
}

QString TThreadLeitura::GetValueAplipack() {
    QString mensagem;
    for (;;) {
        std::uint64_t visto = mailbox_.version();
        mensagem = TextFormat::trim(mailbox_.get(Mailbox::RetornossClientAutomatizacao));
        if (!mensagem.isEmpty() && mensagem != mailbox_.get(Mailbox::ControleValor))
            break;
        if (!aguardarMensagem(visto))
            break;
    }
    chegada_ = mailbox_.writtenAt(Mailbox::RetornossClientAutomatizacao);
    janela_.Monitoragem(u"Retorno PLC: "_s + mensagem);
    mailbox_.set(Mailbox::ControleValor, mensagem);
    if (terminated_)
        return {};
    if (mensagem.contains(u"NO LEIDO"_s)) {
        vERRO = erro(CodigoErro::ERROR_0023);
        return {};
    }
    const QString id = mensagem.mid(2, 7);
    const QString gramas =
        TextFormat::formatGeneral(paraDecimalComPonto(mensagem.mid(20, 5)) * 1000);
    if (id.isEmpty() || id == u"000000"_s)
        vERRO = erro(CodigoErro::ERROR_0001);
    QString preEtiqueta;
    if (vERRO.isEmpty() &&
        lerPreEtiqueta(u"vIdAlfanumerico"_s, id.isEmpty() ? Variant(u"0"_s) : Variant(id))) {
        preEtiqueta = Q_PreEtiquetaGetValue->field(u"id_pre_etiqueta"_s).asString();
        lerLinhaDaPreEtiqueta();
    }
    if (!vERRO.isEmpty())
        return {};
    const QString produto = QString::number(paraInteiro(mensagem.mid(10, 6)));
    return completarZeros(produto, 9) + completarZeros(preEtiqueta, 10) + u"R1"_s +
           mensagem.mid(16, 3) + u"%"_s + gramas + u"g"_s;
}

QString TThreadLeitura::GetValueTorfresma() {
    QString texto;
    for (;;) {
        std::uint64_t visto = mailbox_.version();
        texto = TextFormat::trim(mailbox_.get(Mailbox::RetornossServerAutomatizacao));
        static const std::array<std::pair<QString, CodigoErro>, 4> falhas{
            {{u"ERRO1"_s, CodigoErro::ERROR_0024},
             {u"ERRO2"_s, CodigoErro::ERROR_0025},
             {u"ERRO3"_s, CodigoErro::ERROR_0026},
             {u"ERRO4"_s, CodigoErro::ERROR_0027}}};
        for (const auto& [marca, codigo] : falhas) {
            if (texto.contains(marca)) {
                vERRO = erro(codigo);
                mailbox_.clear(Mailbox::ControleValor);
                mailbox_.clear(Mailbox::RetornossServerAutomatizacao);
                break;
            }
        }
        if (!texto.isEmpty() && texto != mailbox_.get(Mailbox::ControleValor))
            break;
        if (!aguardarMensagem(visto))
            break;
    }
    chegada_ = mailbox_.writtenAt(Mailbox::RetornossServerAutomatizacao);
    // A stop while waiting ends the wait without a box, whatever text the mailbox still holds.
    const QString resultado = texto != FStringAnterior && !terminated_ ? texto : QString();
    mailbox_.set(Mailbox::ControleValor, texto);
    janela_.Monitoragem(u"FStringAnterior   = "_s + FStringAnterior);
    janela_.Monitoragem(u"String Lida Atual = "_s + texto);
    return resultado;
}

QString TThreadLeitura::GetValueLeitorBalanca() {
    QString leitura;
    // Whatever the box's outcome, the ports start the next box with empty input buffers.
    struct Limpeza {
        TThreadLeitura& ciclo;
        bool ativa = false;
        ~Limpeza() {
            if (ativa)
                ciclo.limparBuffersSeriais();
        }
    } limpeza{*this};
    for (;;) {
        std::uint64_t visto = mailbox_.version();
        leitura = TextFormat::trim(mailbox_.get(Mailbox::RetornoComPortLeitor));
        if (!leitura.isEmpty())
            break;
        if (!aguardarMensagem(visto))
            return {};
    }
    chegada_ = mailbox_.writtenAt(Mailbox::RetornoComPortLeitor);
    limpeza.ativa = true;
    if (leitura.size() != kTamanhoLeitura) {
        vERRO = TabelaErros::textoErro0019(leitura);
        return kReaderFailure;
    }
    const QString preEtiqueta = leitura.mid(9, 10);
    if (preEtiqueta.isEmpty() || preEtiqueta == u"0000000000"_s)
        vERRO = erro(CodigoErro::ERROR_0001);
    if (vERRO.isEmpty() &&
        lerPreEtiqueta(u"id_pre_etiqueta"_s, Rotinas::ConverterTextoReal(preEtiqueta, 0)) &&
        lerLinhaDaPreEtiqueta())
        vLimite = Q_LinhaProducao->field(u"timeout_pesagem"_s).asInteger();
    QString resultado = leitura;
    if (vERRO.isEmpty()) {
        const QString peso = janelaPesagem();
        if (!peso.isEmpty())
            resultado =
                leitura + TextFormat::formatGeneral(TextFormat::parseNumber(peso) * 1000) + u"g"_s;
        else
            vERRO = erro(CodigoErro::ERROR_0002);
    }
    return resultado;
}

bool TThreadLeitura::lerPreEtiqueta(const QString& parametro, const Variant& valor) {
    db::Query& q = *Q_PreEtiquetaGetValue;
    q.close();
    q.setParam(parametro, valor);
    q.open();
    if (q.isEmpty()) {
        vERRO = erro(CodigoErro::ERROR_0004);
        return false;
    }
    vLinhaProducao = q.field(u"id_linha_producao"_s).asInteger();
    return true;
}

bool TThreadLeitura::lerLinhaDaPreEtiqueta() {
    Q_LinhaProducao->close();
    Q_LinhaProducao->setParam(u"id_linha_producao"_s, vLinhaProducao);
    Q_LinhaProducao->open();
    if (Q_LinhaProducao->isEmpty()) {
        vERRO = erro(CodigoErro::ERROR_0014);
        return false;
    }
    vImprimiEtiquetaErro = Q_LinhaProducao->field(u"imprime_etiqueta_erro"_s).asInteger();
    return true;
}

// The weighing window lasts its whole time on a monotonic clock; the reading of its last
// turn is the box's weight. A stop does not shorten it: the box is being handled.
QString TThreadLeitura::janelaPesagem() {
    pesagemAtiva = true;
    Sincronizar();
    const auto fim = Mailbox::Clock::now() + std::chrono::milliseconds(std::max(0, vLimite));
    QString texto;
    std::uint64_t visto = mailbox_.version();
    Mailbox::Clock::time_point lido{};
    for (;;) {
        visto = mailbox_.version();
        texto = leituraDaBalanca(lido, texto);
        if (Mailbox::Clock::now() >= fim)
            break;
        mailbox_.waitForChange(visto, fim);
    }
    pesagemAtiva = false;
    return texto;
}

// One turn of the weighing window. Each packet or chunk goes through the parser once; a turn
// without new data repeats the reading of the turn before.
QString TThreadLeitura::leituraDaBalanca(Mailbox::Clock::time_point& lido, QString atual) {
    if (parametroPeriferico.balancaComunicacao != u"I"_s) {
        const Mailbox::Clock::time_point escrito =
            mailbox_.writtenAt(Mailbox::RetornoComPortBalanca);
        if (escrito == lido && lido != Mailbox::Clock::time_point{})
            return atual;
        lido = escrito;
        const QString pacote = TextFormat::trim(mailbox_.get(Mailbox::RetornoComPortBalanca));
        return pacote.isEmpty() ? QString() : LeituraGenerica(pacote);
    }
    objBalanca->FUltimaLeituraBalanca = OleDate::now();
    const QString trecho = mailbox_.take(Mailbox::RetornossClientBalanca);
    if (trecho.isEmpty())
        return atual;
    const QString quadro = objBalanca->geraStringLeitura(trecho);
    return quadro.isEmpty() ? QString() : LeituraGenerica(quadro);
}

void TThreadLeitura::limparBuffersSeriais() {
    for (const QPointer<weighing::TComPort>& porta : {ComPortLeitor, ComPortBalanca})
        noThreadDe(porta, [porta] {
            if (porta && porta->connected())
                porta->clearBuffer(true, false);
        });
}

// ---- decoding the station string --------------------------------------------------------------

void TThreadLeitura::DecodificarRetorno() {
    if (vERRO.isEmpty()) {
        const QString codigo = FRetorno.mid(0, 9);
        FCodigoProduto = codigo.isEmpty() ? QString() : QString::number(paraInteiro(codigo));
        if (FCodigoProduto.isEmpty() || FCodigoProduto == u"0"_s)
            vERRO = erro(CodigoErro::ERROR_0001);
    }
    if (vERRO.isEmpty()) {
        FNumeroCaixa = FRetorno.mid(9, 10);
        if (FNumeroCaixa.isEmpty() || FNumeroCaixa == u"0000000000"_s)
            vERRO = erro(CodigoErro::ERROR_0001);
    }
    if (vERRO.isEmpty())
        verificarPreEtiquetaUtilizada();
    if (vERRO.isEmpty())
        verificarPreEtiqueta();
    if (vERRO.isEmpty())
        lerSif();
    if (vERRO.isEmpty()) {
        FTemperatura = FRetorno.mid(19, 1);
        FTipoLinha = FRetorno.mid(20, 1);
    }
    if (vERRO.isEmpty())
        decodificarPeso();
    if (vERRO.isEmpty()) {
        FPecas = FRetorno.mid(22, 2);
        if (ehAsuan() && (FPecas.isEmpty() || FPecas == u"00"_s))
            vERRO = erro(CodigoErro::ERROR_0010);
    }
    if (vERRO.isEmpty())
        decodificarOrigem();
    if (vERRO.isEmpty())
        decodificarAlmoxarifado();
    if (vERRO.isEmpty()) {
        producao = false;
        reprocessa = false;
        reimpressao = false;
        if (utiliza_rendimento.isNullOrUnassigned() || utiliza_rendimento.toText().isEmpty()) {
            const Variant valor = host::U_KORVO::BuscaConfiguracao(u"utiliza_rendimento"_s);
            utiliza_rendimento = valor.isNullOrUnassigned() ? Variant(0) : valor;
        }
    }
}

void TThreadLeitura::verificarPreEtiquetaUtilizada() {
    db::Query& q = *Q_PreEtiquetaUtilizada;
    q.close();
    q.setParam(u"id_pre_etiqueta"_s, Rotinas::ConverterTextoReal(FNumeroCaixa, 0));
    q.open();
    if (!q.isEmpty())
        vERRO = erro(CodigoErro::ERROR_0005);
}

void TThreadLeitura::verificarPreEtiqueta() {
    db::Query& q = *Q_PreEtiquetaLinha;
    q.close();
    q.setParam(u"id_pre_etiqueta"_s, Rotinas::ConverterTextoReal(FNumeroCaixa, 0));
    q.open();
    if (q.isEmpty()) {
        vERRO = erro(CodigoErro::ERROR_0004);
        return;
    }
    vLinhaProducao = q.field(u"id_linha_producao"_s).asInteger();
    vEmpresa = q.field(u"codigo_empresa"_s).asFloat();
    lerLinhaDaPreEtiqueta();
    // A sample that was not collected outweighs an inactive line.
    if (q.field(u"amostra"_s).asString() == u"S"_s && q.field(u"data_coleta_amostra"_s).isNull())
        vERRO = erro(CodigoErro::ERROR_0018);
}

void TThreadLeitura::lerSif() {
    db::Query& q = *Q_SifEmpresa;
    q.close();
    q.setParam(u"codigo_empresa"_s, vEmpresa);
    q.open();
    janela_.setCodigoSIF(q.isEmpty() ? 0 : q.field(u"sif"_s).asInteger());
}

void TThreadLeitura::decodificarPeso() {
    FPeso = FRetorno.mid(25);
    const qsizetype g = FPeso.indexOf(u'g');
    if (g >= 0)
        FPeso.remove(g, 1);
    bool numero = false;
    const double gramas = TextFormat::parseNumber(FPeso, &numero);
    Peso_Gravar = numero ? gramas / 1000 : 0;
    if (!numero || Peso_Gravar <= 0)
        vERRO = erro(CodigoErro::ERROR_0002);
}

void TThreadLeitura::decodificarOrigem() {
    Operacao = Q_LinhaProducao->field(u"tipo_processo"_s).asString();
    v_origem = Operacao;
    static const QHash<QString, QString> origens{
        {u"D"_s, u"P"_s}, {u"E"_s, u"E"_s}, {u"M"_s, u"M"_s}, {u"I"_s, u"I"_s}, {u"T"_s, u"T"_s}};
    const auto origem = origens.constFind(Operacao);
    if (origem != origens.constEnd())
        Origem = *origem;
}

void TThreadLeitura::decodificarAlmoxarifado() {
    const double doProcesso = janela_.Q_Processo().field(u"CODIGO_ALMOXARIFADO"_s).asFloat();
    const db::Field daLinha = Q_LinhaProducao->field(u"codigo_almoxarifado_producao"_s);
    if (doProcesso > 0)
        codigo_almoxarifado = doProcesso;
    else if (!daLinha.isNull())
        codigo_almoxarifado = daLinha.asFloat();
    else
        codigo_almoxarifado = Q_OrdemProducao->field(u"codigo_almoxarifado"_s).asFloat();
}

} // namespace korvo::station
