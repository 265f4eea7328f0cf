#include "labels/PortaImpressora.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace korvo::labels {

bool PortaImpressora::ehRede(const QString& porta) {
    return porta.startsWith(QLatin1String("tcp://"), Qt::CaseInsensitive);
}

QString PortaImpressora::pastaTrabalho() {
    const QString pasta = QDir(QDir::tempPath()).filePath(QStringLiteral("BREVANE"));
    QDir().mkpath(pasta);
    return pasta;
}

QString PortaImpressora::caminho(const QString& porta) {
    static const QRegularExpression dispositivo(QStringLiteral("^(LPT|COM)([1-9][0-9]?):?$"),
                                                QRegularExpression::CaseInsensitiveOption);
    QString nome = porta;
    if (nome.compare(QLatin1String("PRN"), Qt::CaseInsensitive) == 0 ||
        nome.compare(QLatin1String("PRN:"), Qt::CaseInsensitive) == 0)
        nome = QStringLiteral("LPT1");
    const QRegularExpressionMatch match = dispositivo.match(nome);
    if (!match.hasMatch())
        return porta;
    const QString tipo = match.captured(1).toLower();
    const int numero = match.captured(2).toInt();
    const QString link =
        QDir(pastaTrabalho())
            .filePath(QStringLiteral("dosdevices/") + tipo + QString::number(numero));
    if (QFileInfo::exists(link) || QFileInfo(link).isSymLink())
        return link;
    return tipo == QLatin1String("lpt") ? QStringLiteral("/dev/lp") + QString::number(numero - 1)
                                        : QStringLiteral("/dev/ttyS") + QString::number(numero - 1);
}

} // namespace korvo::labels
