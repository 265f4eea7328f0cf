#include "weighing/Rotinas.h"

#include "host/TDataModule_Library.h"
#include "platform/OperatorNotifier.h"
#include "platform/TextFormat.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "weighing/NumberText.h"
#include "weighing/TClientSocket.h"
#include "weighing/TComDataPacket.h"
#include "weighing/TComPort.h"
#include "weighing/WeighingLog.h"
#include "weighing/WeighingStatements.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTcpServer>
#include <QThread>

#include <algorithm>
#include <array>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace korvo::weighing {

namespace {

const QString kPastaTrabalho = QStringLiteral("BREVANE");
const QString kCaptionAviso = QStringLiteral("Aviso");
constexpr int kTentativasLeitura = 31;
constexpr int kPausaLeituraMs = 4;
constexpr int kTamanhoLeitura = 1024;
constexpr int kUltimaPortaCom = 20;
constexpr int kEsperaDesconexaoMs = 1000;

constexpr std::array kTaxasLeitor{2400, 4800, 9600, 14400, 19200, 38400};

db::Database& dataBase() {
    if (!host::DataModule_Library)
        throw db::DatabaseError(QStringLiteral("Database Data_Base is not available"));
    return host::DataModule_Library->databaseByName(QStringLiteral("Data_Base"));
}

TParidadePeriferico paridade(const QString& palavra) {
    const QString p = QLocale().toUpper(palavra);
    if (p == QLatin1String("NENHUM"))
        return ppNenhum;
    if (p == QLatin1String("PAR"))
        return ppPar;
    if (p == QStringLiteral("ÍMPAR"))
        return ppImpar;
    if (p == QLatin1String("MARCA"))
        return ppMarca;
    return ppEspaco;
}

TControleFluxo controleFluxo(const QString& palavra) {
    const QString c = QLocale().toUpper(palavra);
    if (c == QLatin1String("HARDWARE"))
        return cfHardware;
    if (c == QLatin1String("SOFTWARE"))
        return cfSoftware;
    return cfNenhum;
}

// The serial settings of one device of the record, as the port component takes them.
struct ConfiguracaoSerial {
    QString porta;
    std::int32_t bitsSegundos;
    std::int32_t bitsDados;
    double bitsParada;
    TParidadePeriferico paridade;
    TControleFluxo controleFluxo;
};

// Rates and data bits the port does not take leave the port's own.
void configurarPorta(TComPort& porta, const ConfiguracaoSerial& c, bool taxaAceita) {
    porta.setPort(c.porta);
    if (taxaAceita)
        porta.setBaudRate(c.bitsSegundos);
    if (c.bitsDados >= 5 && c.bitsDados <= 8)
        porta.setDataBits(c.bitsDados);
    if (c.bitsParada == 1)
        porta.setStopBits(TComPort::StopBits::One);
    else if (c.bitsParada == 1.5)
        porta.setStopBits(TComPort::StopBits::OneAndHalf);
    else
        porta.setStopBits(TComPort::StopBits::Two);
    switch (c.paridade) {
    case ppNenhum:
        porta.setParity(TComPort::Parity::None);
        break;
    case ppPar:
        porta.setParity(TComPort::Parity::Even);
        break;
    case ppImpar:
        porta.setParity(TComPort::Parity::Odd);
        break;
    case ppMarca:
        porta.setParity(TComPort::Parity::Mark);
        break;
    default:
        porta.setParity(TComPort::Parity::Space);
        break;
    }
    switch (c.controleFluxo) {
    case cfHardware:
        porta.setFlowControl(TComPort::FlowControl::Hardware);
        break;
    case cfSoftware:
        porta.setFlowControl(TComPort::FlowControl::Software);
        break;
    default:
        porta.setFlowControl(TComPort::FlowControl::None);
        break;
    }
}

QString arquivoConfiguracao() {
    return Rotinas::PastaTrabalho() + Rotinas::kArquivoConfiguracaoPorta;
}

bool abrirPortaSerialBalanca(TComPort& porta, const TParametrizacaoPeriferico& p,
                             OperatorNotifier& notifier) {
    if (p.Parametrizado) {
        configurarPorta(porta,
                        {p.PortaComunicacao, p.BitsSegundos, p.BitsDados, p.BitsParada, p.Paridade,
                         p.ControleFluxo},
                        TComPort::isStandardBaudRate(p.BitsSegundos));
    } else {
        porta.loadSettings(arquivoConfiguracao());
    }
    if (p.PortaComunicacao.isEmpty())
        return false;
    if (!Rotinas::PortaSerialExiste(p.PortaComunicacao)) {
        notifier.warning(Rotinas::avisoPorta(p.PortaComunicacao));
        return false;
    }
    if (!porta.open())
        return false;
    porta.clearBuffer(true, true);
    return true;
}

// Qt connects in the background: only a missing address fails at once. Lookup and connection
// failures show in VerificarConexaoSocket.
void abrirClienteBalanca(QAbstractSocket& cliente, const TParametrizacaoPeriferico& p,
                         OperatorNotifier& notifier) {
    cliente.abort();
    QThread::msleep(250);
    const auto portaIp = static_cast<quint16>(p.balancaIpPorta);
    auto* socket = qobject_cast<TClientSocket*>(&cliente);
    if (socket) {
        socket->setHost(p.balancaIP);
        socket->setPort(portaIp);
    }
    QString falha;
    if (TextFormat::trim(p.balancaIP).isEmpty()) {
        falha = QStringLiteral("Host not found");
    } else {
        const QMetaObject::Connection erro = QObject::connect(
            &cliente, &QAbstractSocket::errorOccurred, &cliente,
            [&falha, &cliente](QAbstractSocket::SocketError) { falha = cliente.errorString(); });
        if (socket)
            socket->activate();
        else
            cliente.connectToHost(p.balancaIP, portaIp);
        QObject::disconnect(erro);
    }
    if (!falha.isEmpty()) {
        notifier.warning(QStringLiteral("Não foi possível abrir a porta de comunicação \"") +
                         p.balancaIP + QLatin1Char(':') + QString::number(portaIp) +
                         QLatin1Char('\r') + falha);
    }
}

void fecharPortaSerial(TComPort& porta) {
    if (!porta.connected())
        return;
    if (!Rotinas::GravarConfiguracaoPorta(porta, {}, Rotinas::kArquivoConfiguracaoPorta))
        qCInfo(lcWeighing) << "port settings of" << porta.port() << "not stored";
    porta.clearBuffer(true, true);
    porta.close();
}

void fecharSocket(QAbstractSocket& socket) {
    if (socket.state() == QAbstractSocket::UnconnectedState)
        return;
    // What was written (a reply to the equipment) leaves before the connection ends.
    socket.disconnectFromHost();
    if (socket.state() != QAbstractSocket::UnconnectedState)
        socket.waitForDisconnected(kEsperaDesconexaoMs);
    socket.close();
}

// The server's clients are closed too when it no longer listens (a stop refuses new ones
// first).
void fecharServidor(QTcpServer& servidor) {
    const auto clientes = servidor.findChildren<QAbstractSocket*>(Qt::FindDirectChildrenOnly);
    for (QAbstractSocket* cliente : clientes)
        fecharSocket(*cliente);
    if (servidor.isListening())
        servidor.close();
}

} // namespace

TParametrizacaoPeriferico
Rotinas::BuscarParametrizacaoPeriferico(int codigoEmpresa, const QString& estacao, int item) {
    TParametrizacaoPeriferico p;
    db::Query q(dataBase(), item != 0 ? WeighingStatements::ParametrizacaoPerifericoItem
                                      : WeighingStatements::ParametrizacaoPerifericoPadrao);
    q.setParam(QStringLiteral("NOME_ESTACAO"), estacao);
    q.setParam(QStringLiteral("CODIGO_EMPRESA"), codigoEmpresa);
    if (item != 0)
        q.setParam(QStringLiteral("ITEM_BALANCA"), item);
    q.open();
    if (q.isEmpty())
        return p;

    const auto texto = [&q](const char* coluna) {
        return q.field(QLatin1String(coluna)).asString();
    };
    const auto maiusculo = [&texto](const char* coluna) { return texto(coluna).toUpper(); };
    const auto inteiro = [&q](const char* coluna) {
        return static_cast<std::int32_t>(q.field(QLatin1String(coluna)).asInteger());
    };
    const auto curto = [&inteiro](const char* coluna) {
        return static_cast<std::int16_t>(inteiro(coluna));
    };
    const auto real = [&q](const char* coluna) { return q.field(QLatin1String(coluna)).asFloat(); };

    p.Parametrizado = true;
    p.ArmazenaBuffer = inteiro("ARMAZENA_BUFFER") == 1;
    p.Balanca = maiusculo("NOME_MODELO_BALANCA");
    p.TipoRotinaBalanca = maiusculo("ROTINA");
    p.PortaComunicacao = maiusculo("PORTA");
    p.TempoEspera = inteiro("SLEEP");
    p.CaracterEstab = texto("CARACTER_ESTAB").left(1);
    p.CaracterOsc = texto("CARACTER_ZERADA").left(1);
    p.MascaraStringPeso = texto("MASCARA_STRING_PESO");
    p.UtilizaEstabilizacaoBalanca = inteiro("UTILIZA_ESTABILIZACAO_BALANCA");
    p.UtilizaEstabilizacaoBalancao = inteiro("UTILIZA_ESTABILIZACAO_BALANCAO");
    p.TamanhoBuffer = inteiro("TAMANHO_BUFFER");
    p.TamanhoString = inteiro("TAMANHO_STRING");
    p.NumeroDecimais = inteiro("NUMERO_DECIMAIS");
    p.CaracterInicio = inteiro("INICIO_STRING");
    p.CaracterFim = inteiro("FIM_STRING");
    p.PosicoesInicioPeso = inteiro("POSICOES_PESO");
    p.PosicoesInicioEstab = inteiro("POSICOES_ESTAB");
    p.QuantidadeVerificacaoPeso = inteiro("QUANTIDADE_VERIFICACAO_PESO");
    p.VariacaoVerificacaoPeso = inteiro("VARIACAO_VERIFICACAO_PESO");
    p.BitsSegundos = inteiro("BITS_SEGUNDOS");
    p.BitsDados = inteiro("BITS_DADOS");
    p.BitsParada = real("BITS_PARADA");
    p.Paridade = paridade(texto("PARIDADE"));
    p.ControleFluxo = controleFluxo(texto("CONTROLE_FLUXO"));
    p.IntervaloPeso = inteiro("INTERVALO_PESO");

    p.PortaComunicacaoLeitor = maiusculo("PORTA_LEITOR");
    p.TipoLeitor = texto("TIPO_LEITOR");
    p.StringInicioLeitor = texto("STRING_INICIO_LEITOR");
    p.StringFimLeitor = texto("STRING_FIM_LEITOR");
    p.BitsSegundosLeitor = inteiro("BITS_SEGUNDOS_LEITOR");
    p.BitsDadosLeitor = inteiro("BITS_DADOS_LEITOR");
    p.BitsParadaLeitor = real("BITS_PARADA_LEITOR");
    p.ParidadeLeitor = paridade(texto("PARIDADE_LEITOR"));
    p.ControleFluxoLeitor = controleFluxo(texto("CONTROLE_FLUXO_LEITOR"));
    p.EnviarFeedBackLeitorSerial = inteiro("ENVIAR_FEEDBACK_LEITOR_SERIAL");

    p.FormaEnvioPeso = inteiro("FORMA_ENVIO_PESO");
    p.PosicaoInicioIndicadorPesagem = inteiro("POSICAO_INICIO_SEQ_PESAGEM");
    p.TamanhoIndicadorPesagem = inteiro("TAMANHO_SEQ_PESAGEM");

    p.AtivaLeitor2 = inteiro("ATIVA_LEITOR_2");
    p.PortaComunicacaoLeitor2 = maiusculo("PORTA_LEITOR_2");
    p.TipoLeitor2 = texto("TIPO_LEITOR_2");
    p.StringInicioLeitor2 = texto("STRING_INICIO_LEITOR_2");
    p.StringFimLeitor2 = texto("STRING_FIM_LEITOR_2");
    p.BitsSegundosLeitor2 = inteiro("BITS_SEGUNDOS_LEITOR_2");
    p.BitsDadosLeitor2 = inteiro("BITS_DADOS_LEITOR_2");
    p.BitsParadaLeitor2 = real("BITS_PARADA_LEITOR_2");
    p.ParidadeLeitor2 = paridade(texto("PARIDADE_LEITOR_2"));
    p.ControleFluxoLeitor2 = controleFluxo(texto("CONTROLE_FLUXO_LEITOR_2"));
    p.EnviarFeedBackLeitorSerial2 = inteiro("ENV_FEEDBACK_LEITOR_SERIAL_2");

    p.PortaComunicacaoLeitorPH = maiusculo("PORTA_LEITOR_PH");
    p.TipoLeitorPH = texto("TIPO_LEITOR_PH");
    p.BitsSegundosLeitorPH = inteiro("BITS_SEGUNDOS_LEITOR_PH");
    p.BitsDadosLeitorPH = inteiro("BITS_DADOS_LEITOR_PH");
    p.BitsParadaLeitorPH = real("BITS_PARADA_LEITOR_PH");
    p.ParidadeLeitorPH = paridade(texto("PARIDADE_LEITOR_PH"));
    p.ControleFluxoLeitorPH = controleFluxo(texto("CONTROLE_FLUXO_LEITOR_PH"));
    p.TerminalPossuiLeitorPH = inteiro("UTILIZA_LEITOR_PH");
    p.StringInicioLeitorPH = texto("STRING_INICIO_LEITOR_PH");
    p.StringFimLeitorPH = texto("STRING_FIM_LEITOR_PH");
    p.TamanhoMedicaoPH = inteiro("TAMANHO_MEDICAO_PH");
    p.PosicaoInicioMedicaoPH = inteiro("POSICAO_INICIO_MEDICAO_PH");
    p.NumeroDecimaisMedicaoPH = inteiro("NUMERO_DECIMAIS_MEDICAO_PH");

    p.UsaSpoolImpressaoEtiqueta = inteiro("USA_SPOOL_IMPRESSAO_ETIQUETA") == 1;
    p.TerminalSemPortaSerial = inteiro("TERMINAL_SEM_PORTA_SERIAL");
    p.utilizaRFID = inteiro("UTILIZA_RFID");

    p.EquipClasConfirmacaoAuto = inteiro("EQUIP_CLAS_CONFIRMACAO_AUTO") == 1;
    p.EquipClasCarcIniStr = texto("EQUIP_CLAS_CARC_INI_STR");
    p.EquipClasCarcFimStr = texto("EQUIP_CLAS_CARC_FIM_STR");
    p.EquipClasPortaComunicacao = maiusculo("EQUIP_CLAS_PORTA");
    p.EquipClasBitsSegundos = inteiro("EQUIP_CLAS_BITS_SEGUNDOS");
    p.EquipClasBitsDados = inteiro("EQUIP_CLAS_BITS_DADOS");
    p.EquipClasBitsParada = inteiro("EQUIP_CLAS_BITS_PARADA");
    p.EquipClasParidade = paridade(texto("EQUIP_CLAS_PARIDADE"));
    p.EquipClasControleFluxo = controleFluxo(texto("EQUIP_CLAS_CONTROLE_FLUXO"));
    p.PosicaoInicialToucinho = curto("EQUIP_CLAS_INICIO_TOUCINHO");
    p.TamanhoToucinho = curto("EQUIP_CLAS_TAMANHO_TOUCINHO");
    p.PosicaoInicialLombo = curto("EQUIP_CLAS_INICIO_LOMBO");
    p.TamanhoLombo = curto("EQUIP_CLAS_TAMANHO_LOMBO");
    p.PosicaoCarneMagra = curto("EQUIP_CLAS_INICIO_PCM");
    p.TamanhoCarneMagra = curto("EQUIP_CLAS_TAMANHO_PCM");

    p.ComandoLeituraPrix = curto("COMANDO_LEITURA_BALANCA");
    p.protocoloBalancaPrix = curto("PROTOCOLO_CAPTURA_PESO");
    p.trocarProdBalancaZerada = curto("TROCAR_PROD_BALANCA_ZERADA");
    p.protocoloCapturaPeso = curto("PROTOCOLO_CAPTURA_PESO");
    p.portaImpressora1 = texto("PORTA_IMPRESSORA_1");
    p.portaImpressora2 = texto("PORTA_IMPRESSORA_2");
    p.balancaComunicacao = texto("COMUNICACAO");
    p.balancaIP = texto("IP");
    p.balancaIpPorta = curto("IP_PORTA");
    p.terminalDIF = curto("TERMINAL_DIF");
    p.detectar_porta_serial = curto("DETECTAR_PORTA_SERIAL");
    p.id_parametro_balanca_item = Variant(real("ID_PARAMETRO_BALANCA_ITEM"));
    p.id_parametro_balanca = Variant(real("ID_PARAMETRO_BALANCA"));
    return p;
}

bool Rotinas::AbrirPortaBalanca(QObject* dispositivo, const TParametrizacaoPeriferico& parametro,
                                OperatorNotifier& notifier) {
    FecharDispositivo(dispositivo);
    if (auto* porta = qobject_cast<TComPort*>(dispositivo))
        return abrirPortaSerialBalanca(*porta, parametro, notifier);
    if (auto* cliente = qobject_cast<QAbstractSocket*>(dispositivo)) {
        abrirClienteBalanca(*cliente, parametro, notifier);
        return false;
    }
    notifier.warning(avisoDispositivoDesconhecido());
    return false;
}

bool Rotinas::AbrirPortaLeitor(QObject* dispositivo, TComDataPacket* pacote,
                               TParametrizacaoPeriferico& parametro, OperatorNotifier& notifier) {
    FecharDispositivo(dispositivo);
    auto* porta = qobject_cast<TComPort*>(dispositivo);
    if (!porta) {
        notifier.warning(avisoDispositivoDesconhecido());
        return false;
    }
    if (!parametro.Parametrizado) {
        porta->loadSettings(arquivoConfiguracao());
        parametro.PortaComunicacaoLeitor = porta->port();
    }
    if (!PortaSerialExiste(parametro.PortaComunicacaoLeitor)) {
        notifier.warning(avisoPorta(parametro.PortaComunicacaoLeitor));
        return false;
    }
    if (parametro.Parametrizado) {
        const TParametrizacaoPeriferico& p = parametro;
        configurarPorta(*porta,
                        {p.PortaComunicacaoLeitor, p.BitsSegundosLeitor, p.BitsDadosLeitor,
                         p.BitsParadaLeitor, p.ParidadeLeitor, p.ControleFluxoLeitor},
                        std::find(kTaxasLeitor.begin(), kTaxasLeitor.end(), p.BitsSegundosLeitor) !=
                            kTaxasLeitor.end());
    }
    if (pacote) {
        pacote->setComPort(porta);
        pacote->setStartString(parametro.StringInicioLeitor);
        pacote->setStopString(parametro.StringFimLeitor);
    }
    if (!porta->open())
        return false;
    porta->clearBuffer(true, true);
    return true;
}

void Rotinas::FecharDispositivo(QObject* dispositivo) {
    if (!dispositivo)
        return;
    // Devices belong to the thread that made them; the reading cycle closes them from its own.
    if (dispositivo->thread() != QThread::currentThread()) {
        QMetaObject::invokeMethod(
            dispositivo, [dispositivo] { FecharDispositivo(dispositivo); },
            Qt::BlockingQueuedConnection);
        return;
    }
    if (auto* porta = qobject_cast<TComPort*>(dispositivo))
        fecharPortaSerial(*porta);
    else if (auto* socket = qobject_cast<QAbstractSocket*>(dispositivo))
        fecharSocket(*socket);
    else if (auto* servidor = qobject_cast<QTcpServer*>(dispositivo))
        fecharServidor(*servidor);
}

bool Rotinas::GravarConfiguracaoPorta(const TComPort& porta, const QString& pasta,
                                      const QString& arquivo) {
    const QString destino = TextFormat::trim(pasta).isEmpty() ? PastaTrabalho() : pasta;
    return porta.storeSettings(QDir(destino).filePath(arquivo));
}

bool Rotinas::PortaSerialExiste(const QString& dispositivo) {
#ifdef Q_OS_WIN
    const auto abre = [](const QString& nome) {
        const HANDLE h =
            CreateFileW(reinterpret_cast<LPCWSTR>(nome.utf16()), GENERIC_READ | GENERIC_WRITE, 0,
                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            return false;
        CloseHandle(h);
        return true;
    };
    return abre(dispositivo) || abre(QStringLiteral("\\\\.\\") + dispositivo);
#else
    const QString local = TComPort::systemLocation(dispositivo);
    if (local.isEmpty())
        return false;
    const int fd =
        ::open(QFile::encodeName(local).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool livre = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return livre;
#endif
}

bool Rotinas::VerificarConexaoSocket(QAbstractSocket* cliente, OperatorNotifier& notifier) {
    for (int i = 0; i < 2; ++i) {
        QThread::msleep(300);
        QCoreApplication::processEvents();
    }
    if (cliente && cliente->state() == QAbstractSocket::ConnectedState)
        return true;
    QString endereco;
    if (auto* socket = qobject_cast<TClientSocket*>(cliente))
        endereco = socket->host() + QLatin1Char(':') + QString::number(socket->port());
    else if (cliente)
        endereco = cliente->peerName() + QLatin1Char(':') + QString::number(cliente->peerPort());
    notifier.warning(avisoPorta(endereco));
    return false;
}

QString Rotinas::LerPortaSerial(TComPort& porta, const QString& nome) {
    porta.close();
    porta.setPort(nome);
    if (!porta.open())
        return {};
    for (int i = 0; i < kTentativasLeitura; ++i) {
        QThread::msleep(kPausaLeituraMs);
        const QString lido = porta.readStr(kTamanhoLeitura);
        if (!lido.isEmpty())
            return lido;
    }
    return {};
}

void Rotinas::DetectarPortaSerialBalanca(const TParametrizacaoPeriferico& parametro,
                                         TComPort& porta, OperatorNotifier& notifier) {
    if (parametro.detectar_porta_serial != 1)
        return;
    QString lido = LerPortaSerial(porta, porta.port());
    QString encontrada;
    for (int n = 1; lido.isEmpty() && n <= kUltimaPortaCom; ++n) {
        encontrada = QStringLiteral("COM%1").arg(n);
        lido = LerPortaSerial(porta, encontrada);
    }
    if (lido.isEmpty()) {
        notifier.messageBox(avisoBalancaNaoLocalizada(), kCaptionAviso,
                            OperatorNotifier::Icon::Warning);
        return;
    }
    qCInfo(lcWeighing) << "scale answers on" << porta.port();
    if (!encontrada.isEmpty() && encontrada != parametro.PortaComunicacao)
        GravarPortaSerialBalanca(parametro, encontrada);
}

void Rotinas::GravarPortaSerialBalanca(const TParametrizacaoPeriferico& parametro,
                                       const QString& porta) {
    if (TextFormat::trim(porta).isEmpty())
        return;
    db::Query q(dataBase(), WeighingStatements::SetarPortaSerialBalanca);
    q.setParam(QStringLiteral("p_id_parametro_balanca_item"),
               parametro.id_parametro_balanca_item.toDouble());
    q.setParam(QStringLiteral("p_porta"), porta);
    q.execSql();
}

QString Rotinas::PastaTrabalho() {
    QString pasta = qEnvironmentVariable(kWorkFolderVariable);
    if (pasta.isEmpty()) {
        const QString temporaria = QDir::tempPath();
        pasta = temporaria.isEmpty() ? QStringLiteral("C:/TEMP/KORVO")
                                     : QDir(temporaria).filePath(kPastaTrabalho);
    }
    pasta = QDir::cleanPath(pasta);
    QDir().mkpath(pasta);
    if (!pasta.endsWith(QLatin1Char('/')))
        pasta += QLatin1Char('/');
    return pasta;
}

QString Rotinas::SomenteDigitos(const QString& texto) {
    QString digitos;
    digitos.reserve(texto.size());
    for (const QChar c : texto) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digitos += c;
    }
    return digitos;
}

double Rotinas::ConverterTextoReal(const QString& texto, double padrao) {
    const QChar decimal = NumberText::localeDecimalSeparator();
    QString numero = texto;
    if (decimal == QLatin1Char(','))
        numero.remove(QLatin1Char('.'));
    else if (const QChar grupo = NumberText::localeGroupSeparator(); !grupo.isNull())
        numero.remove(grupo);
    const std::optional<long double> valor = NumberText::parse(numero, decimal);
    return valor ? static_cast<double>(*valor) : padrao;
}

QString Rotinas::avisoPorta(const QString& porta) {
    return QStringLiteral("Porta de Comunicação parametrizada \"") + porta +
           QStringLiteral("\" não existe ou está indisponível.");
}

QString Rotinas::avisoDispositivoDesconhecido() {
    return QStringLiteral("Dispositivo desconhecido.\rEntre em contato com o suporte técnico!");
}

QString Rotinas::avisoBalancaNaoLocalizada() {
    return QStringLiteral("Atenção! Balança não localizada! Verifique se a Balança está ligada e "
                          "conectada na Estação de Trabalho!!");
}

} // namespace korvo::weighing
