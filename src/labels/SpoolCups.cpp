#include "labels/SpoolCups.h"

#include "labels/LabelsLog.h"

#include <cups/cups.h>

namespace korvo::labels {

QStringList SpoolCups::impressoras() {
    cups_dest_t* destinos = nullptr;
    const int total = cupsGetDests2(CUPS_HTTP_DEFAULT, &destinos);
    QStringList nomes;
    for (int i = 0; i < total; ++i) {
        if (!destinos[i].instance)
            nomes.append(QString::fromUtf8(destinos[i].name));
    }
    cupsFreeDests(total, destinos);
    return nomes;
}

QString SpoolCups::impressoraPadrao() {
    cups_dest_t* destinos = nullptr;
    const int total = cupsGetDests2(CUPS_HTTP_DEFAULT, &destinos);
    const cups_dest_t* padrao = cupsGetDest(nullptr, nullptr, total, destinos);
    const QString nome = padrao ? QString::fromUtf8(padrao->name) : QString();
    cupsFreeDests(total, destinos);
    return nome;
}

bool SpoolCups::existe(const QString& impressora) {
    if (impressora.isEmpty())
        return false;
    cups_dest_t* destino =
        cupsGetNamedDest(CUPS_HTTP_DEFAULT, impressora.toUtf8().constData(), nullptr);
    if (!destino)
        return false;
    cupsFreeDests(1, destino);
    return true;
}

int SpoolCups::criarTrabalho(const QString& impressora, const QString& titulo) {
    const int trabalho = cupsCreateJob(CUPS_HTTP_DEFAULT, impressora.toUtf8().constData(),
                                       titulo.toUtf8().constData(), 0, nullptr);
    if (trabalho == 0)
        qCWarning(lcLabels) << "Spooler job on" << impressora
                            << "not created:" << ultimaMensagemErro();
    return trabalho;
}

bool SpoolCups::enviarDocumento(const QString& impressora, int trabalho, const QString& documento,
                                const QByteArray& dados) {
    const QByteArray nome = impressora.toUtf8();
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, nome.constData(), trabalho,
                          documento.toUtf8().constData(), CUPS_FORMAT_RAW,
                          1) != HTTP_STATUS_CONTINUE) {
        qCWarning(lcLabels) << "Spooler document of job" << trabalho
                            << "not started:" << ultimaMensagemErro();
        return false;
    }
    if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, dados.constData(),
                             static_cast<size_t>(dados.size())) != HTTP_STATUS_CONTINUE) {
        qCWarning(lcLabels) << "Spooler document of job" << trabalho
                            << "not sent:" << ultimaMensagemErro();
        // The request is answered all the same, so that the connection stays usable.
        cupsFinishDocument(CUPS_HTTP_DEFAULT, nome.constData());
        return false;
    }
    return true;
}

bool SpoolCups::concluirDocumento(const QString& impressora) {
    if (cupsFinishDocument(CUPS_HTTP_DEFAULT, impressora.toUtf8().constData()) == IPP_STATUS_OK)
        return true;
    qCWarning(lcLabels) << "Spooler document on" << impressora
                        << "not queued:" << ultimaMensagemErro();
    return false;
}

void SpoolCups::cancelarTrabalho(const QString& impressora, int trabalho) {
    cupsCancelJob2(CUPS_HTTP_DEFAULT, impressora.toUtf8().constData(), trabalho, 0);
}

int SpoolCups::ultimoErro() {
    return static_cast<int>(cupsLastError());
}

QString SpoolCups::ultimaMensagemErro() {
    return QString::fromUtf8(cupsLastErrorString());
}

} // namespace korvo::labels
