#include "labels/SaidaImpressora.h"

#include "labels/FalhaEntrega.h"
#include "labels/ImpressoraCorrente.h"
#include "labels/LabelsLog.h"
#include "labels/PortaImpressora.h"
#include "labels/SaidaArquivo.h"
#include "labels/SaidaImpressoraTexto.h"
#include "labels/SaidaRede.h"
#include "labels/SpoolCups.h"
#include "platform/AnsiCodec.h"
#include "platform/Error.h"
#include "platform/TextFormat.h"

#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace korvo::labels {

namespace {

const QString kFimDeLinha = QStringLiteral("\r\n");
const QString kDocumentoSpool = QStringLiteral("Spooler Document Name");
constexpr int kFonteArquivo = 20;
constexpr int kFonteSpool = 9;

QString mensagemAbrirPorta(const QString& porta) {
    return QStringLiteral("Problemas ao abrir a porta ") + porta +
           QStringLiteral(" da impressora !");
}
QString mensagemEnviar() {
    return QStringLiteral("Problemas ao enviar dados para a impressora !");
}
QString mensagemFechar() {
    return QStringLiteral("Problemas ao fechar a conexão com a impressora !");
}
QString mensagemConexao(const QString& porta) {
    return QStringLiteral("Problemas ao abrir conexão com a porta ") + porta +
           QStringLiteral(" da impressora !");
}
QString comCodigo(const QString& texto, int codigo) {
    return texto + QStringLiteral("\r\rCódigo Técnico do Erro => ") + QString::number(codigo);
}

// The spooler's last error, never 0 for a failure.
int codigoFalha() {
    const int codigo = SpoolCups::ultimoErro();
    return codigo != 0 ? codigo : 0x0406; // client-error-not-found
}

} // namespace

std::unique_ptr<SaidaTexto> SaidaImpressora::criarSaida(const QString& porta,
                                                        bool impressoraDoSistema,
                                                        SaidaTexto::Codificacao codificacao,
                                                        std::chrono::milliseconds limiteRede) {
    if (impressoraDoSistema)
        return std::make_unique<SaidaImpressoraTexto>();
    if (PortaImpressora::ehRede(porta))
        return std::make_unique<SaidaRede>(porta, codificacao, limiteRede);
    return std::make_unique<SaidaArquivo>(PortaImpressora::caminho(porta), codificacao);
}

bool SaidaImpressora::EnviarTextoImpressora(const QString& texto, const QString& porta) {
    if (TextFormat::trim(texto).isEmpty())
        return true;
    try {
        if (porta.toUpper() == QLatin1String("GENERIC"))
            return EnviarTextoSpoolRaw(QStringLiteral("Generic"), texto);
        const bool impressoraDoSistema = porta == QLatin1String("TSPRN");
        auto saida = criarSaida(porta, impressoraDoSistema, SaidaTexto::Codificacao::Utf8);
        if (!saida->abrir())
            throw FalhaEntrega(mensagemAbrirPorta(porta));
        const bool escrito = saida->escrever(texto + kFimDeLinha);
        const bool fechado = saida->fechar();
        if (!escrito)
            throw FalhaEntrega(mensagemEnviar());
        if (!fechado)
            throw FalhaEntrega(mensagemFechar());
        return true;
    } catch (const FalhaEntrega&) {
        throw;
    } catch (const std::exception& e) {
        qCWarning(lcLabels) << "Label text to" << porta << "failed:" << e.what();
        throw FalhaEntrega(mensagemConexao(porta));
    }
}

bool SaidaImpressora::EnviarTextoSpoolRaw(const QString& parteNome, const QString& texto) {
    const QString procurado = parteNome.toUpper();
    for (const QString& nome : SpoolCups::impressoras()) {
        if (nome.toUpper().contains(procurado)) {
            ImpressoraCorrente::selecionar(nome);
            break;
        }
    }
    const QString impressora = ImpressoraCorrente::nome();
    // Like the platform's printer object, which raises when asked for the current printer while
    // there is none; the port writers report it, instead of the label going nowhere unnoticed.
    if (impressora.isEmpty())
        throw std::runtime_error("no current printer: none matches and there is no default");
    if (!SpoolCups::existe(impressora)) {
        qCWarning(lcLabels) << "Raw spooler text: printer" << impressora << "not found";
        return false;
    }
    const int trabalho = SpoolCups::criarTrabalho(impressora, kDocumentoSpool);
    if (trabalho == 0)
        return false;
    if (!SpoolCups::enviarDocumento(impressora, trabalho, kDocumentoSpool, texto.toUtf8())) {
        SpoolCups::cancelarTrabalho(impressora, trabalho);
        return false;
    }
    return SpoolCups::concluirDocumento(impressora);
}

bool SaidaImpressora::EnviarArquivoPorta(const QString& arquivo, const QString& porta,
                                         const Mensageiro& mensageiro) {
    bool falhou = false;
    auto mostrar = [&](const QString& texto) {
        falhou = true;
        mensageiro(texto, kFonteArquivo, true);
    };
    if (!QFile::exists(arquivo))
        return true;

    QString texto;
    QFile entrada(arquivo);
    if (!entrada.open(QIODevice::ReadOnly)) {
        mostrar(QStringLiteral("Problemas ao acessar o arquivo de impressão \"") + arquivo +
                QStringLiteral("\"!"));
    } else {
        const QByteArray bytes = entrada.readAll();
        if (entrada.error() != QFileDevice::NoError)
            mostrar(QStringLiteral("Problemas ao ler o arquivo de impressão \"") + arquivo +
                    QStringLiteral("\"!"));
        // The lines are joined without any separator.
        texto = korvo::AnsiCodec::decode(bytes).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    }
    if (texto.isEmpty())
        return falhou;

    try {
        if (porta.toUpper() == QLatin1String("GENERIC"))
            return !EnviarTextoSpoolRaw(porta, texto) || falhou;
        const bool impressoraDoSistema =
            porta == QLatin1String("TSPRN") || porta == QLatin1String("PRN");
        auto saida = criarSaida(porta, impressoraDoSistema, SaidaTexto::Codificacao::Ansi);
        if (!saida->abrir()) {
            mostrar(mensagemAbrirPorta(porta));
            return falhou;
        }
        if (!saida->escrever(texto + kFimDeLinha))
            mostrar(mensagemEnviar());
        if (!saida->fechar())
            mostrar(mensagemFechar());
    } catch (const std::exception& e) {
        qCWarning(lcLabels) << "Print file to" << porta << "failed:" << e.what();
        mostrar(mensagemConexao(porta));
    }
    return falhou;
}

int SaidaImpressora::EnviarArquivoSpool(const QString& arquivo, const QString& impressora,
                                        const Mensageiro& mensageiro) {
    const QString nome = impressora.isEmpty() ? ImpressoraCorrente::nome() : impressora;
    if (!SpoolCups::existe(nome)) {
        mensageiro(QStringLiteral("Impressora Padrão não localizada !\rCaso não exista impressora "
                                  "Padrão Instale uma ou use impressão diretamente para porta da "
                                  "Impressora selecionando por exemplo a porta \"LPT1\"!"),
                   kFonteSpool, true);
        return codigoFalha();
    }
    const int trabalho = SpoolCups::criarTrabalho(nome, QFileInfo(arquivo).fileName());
    if (trabalho == 0) {
        const int codigo = codigoFalha();
        mensageiro(
            comCodigo(QStringLiteral("Problemas ao adicionar a impressão na fila de Impressão!"),
                      codigo),
            kFonteSpool, true);
        return codigo;
    }
    QFile entrada(arquivo);
    const bool lido = entrada.open(QIODevice::ReadOnly);
    const QByteArray bytes = lido ? entrada.readAll() : QByteArray();
    if (!lido || entrada.error() != QFileDevice::NoError ||
        !SpoolCups::enviarDocumento(nome, trabalho, QFileInfo(arquivo).fileName(), bytes)) {
        const int codigo = codigoFalha();
        SpoolCups::cancelarTrabalho(nome, trabalho);
        mensageiro(
            comCodigo(QStringLiteral("Problemas ao transferir dados da impressão para fila de "
                                     "Impressão!"),
                      codigo),
            kFonteSpool, true);
        return codigo;
    }
    if (!SpoolCups::concluirDocumento(nome)) {
        const int codigo = codigoFalha();
        mensageiro(
            comCodigo(QStringLiteral("Problemas ao escalonar impressão na fila de Impressão!"),
                      codigo),
            kFonteSpool, true);
        return codigo;
    }
    return 0;
}

} // namespace korvo::labels
