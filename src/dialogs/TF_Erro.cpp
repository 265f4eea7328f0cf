#include "dialogs/TF_Erro.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcDialogs, "korvo.dialogs", QtInfoMsg)

namespace korvo::dialogs {

TF_Erro::TF_Erro(QObject* owner) : QObject(owner) {
    setObjectName(QStringLiteral("F_Erro"));
}

void TF_Erro::Translate(const std::exception& error) {
    qCWarning(lcDialogs).noquote() << QString::fromUtf8(error.what());
}

} // namespace korvo::dialogs
