#include "labels/SituacaoZebra.h"

#include "labels/LabelsLog.h"

#include <QDeadlineTimer>
#include <QTcpSocket>
#include <QUrl>

namespace korvo::labels {

namespace {

constexpr char kStx = 0x02;
constexpr char kEtx = 0x03;
constexpr int kCamposTexto1 = 12;
constexpr int kCamposTexto2 = 11;
// Three strings of a few dozen characters: anything longer is not a ~HS answer.
constexpr qsizetype kMaiorResposta = 1024;

// The comma-separated fields of each STX ... ETX string, in order.
QList<QList<QByteArray>> textos(const QByteArray& resposta) {
    QList<QList<QByteArray>> lidos;
    qsizetype inicio = resposta.indexOf(kStx);
    while (inicio >= 0) {
        const qsizetype fim = resposta.indexOf(kEtx, inicio + 1);
        if (fim < 0)
            break;
        lidos.append(resposta.mid(inicio + 1, fim - inicio - 1).split(','));
        inicio = resposta.indexOf(kStx, fim + 1);
    }
    return lidos;
}

// A flag field is one digit; anything else is no answer of a Zebra printer.
std::optional<bool> bandeira(const QByteArray& campo) {
    const QByteArray limpo = campo.trimmed();
    if (limpo == "0")
        return false;
    if (limpo == "1")
        return true;
    return std::nullopt;
}

bool completa(const QByteArray& resposta) {
    return textos(resposta).size() >= 3;
}

} // namespace

const QString SituacaoZebra::kSemResposta = QStringLiteral("Impressora sem comunicação");

std::optional<SituacaoZebra> SituacaoZebra::interpretar(const QByteArray& resposta) {
    const QList<QList<QByteArray>> lidos = textos(resposta);
    if (lidos.size() < 2 || lidos.at(0).size() < kCamposTexto1 ||
        lidos.at(1).size() < kCamposTexto2)
        return std::nullopt;
    const QList<QByteArray>& um = lidos.at(0);
    const QList<QByteArray>& dois = lidos.at(1);
    const std::optional<bool> campos[] = {
        bandeira(um.at(1)),  bandeira(um.at(2)),  bandeira(um.at(5)),   bandeira(um.at(9)),
        bandeira(um.at(10)), bandeira(um.at(11)), bandeira(dois.at(2)), bandeira(dois.at(3))};
    for (const std::optional<bool>& campo : campos)
        if (!campo)
            return std::nullopt;
    SituacaoZebra s;
    s.semPapel = *campos[0];
    s.pausada = *campos[1];
    s.bufferCheio = *campos[2];
    s.memoriaCorrompida = *campos[3];
    s.temperaturaBaixa = *campos[4];
    s.temperaturaAlta = *campos[5];
    s.cabecaAberta = *campos[6];
    s.semRibbon = *campos[7];
    return s;
}

std::optional<SituacaoZebra> SituacaoZebra::consultar(const QString& endereco,
                                                      std::chrono::milliseconds limite) {
    const QUrl url(endereco);
    if (!url.isValid() || url.host().isEmpty() || url.port() <= 0)
        return std::nullopt;
    const QDeadlineTimer prazo(limite);
    QTcpSocket socket;
    socket.connectToHost(url.host(), static_cast<quint16>(url.port()));
    if (!socket.waitForConnected(static_cast<int>(prazo.remainingTime()))) {
        qCInfo(lcLabels) << "Printer" << endereco << "not reached for its status";
        return std::nullopt;
    }
    socket.write("~HS\r\n");
    QByteArray resposta;
    while (!completa(resposta) && resposta.size() <= kMaiorResposta && !prazo.hasExpired()) {
        if (socket.bytesAvailable() == 0 &&
            !socket.waitForReadyRead(static_cast<int>(prazo.remainingTime())))
            break;
        resposta += socket.readAll();
    }
    socket.abort();
    const std::optional<SituacaoZebra> situacao = interpretar(resposta);
    if (!situacao)
        qCInfo(lcLabels) << "Printer" << endereco << "gave no host status:" << resposta.left(80);
    return situacao;
}

QStringList SituacaoZebra::avisos() const {
    QStringList lista;
    const std::pair<bool, const char*> bandeiras[] = {
        {cabecaAberta, "Cabeça aberta"},
        {semPapel, "Impressora sem papel"},
        {semRibbon, "Impressora sem ribbon"},
        {pausada, "Impressora pausada"},
        {temperaturaAlta, "Cabeça superaquecida"},
        {temperaturaBaixa, "Cabeça fria"},
        {memoriaCorrompida, "Memória da impressora corrompida"},
        {bufferCheio, "Memória de recepção da impressora cheia"},
    };
    for (const auto& [ligada, texto] : bandeiras)
        if (ligada)
            lista.append(QString::fromUtf8(texto));
    return lista;
}

} // namespace korvo::labels
