#include "platform/HeadlessNotifier.h"

#include "platform/TextFormat.h"

Q_LOGGING_CATEGORY(lcOperator, "korvo.operator", QtInfoMsg)

namespace korvo {

void HeadlessNotifier::messageBox(const QString& text, const QString& caption, Icon icon) {
    if (icon == Icon::Warning || icon == Icon::Error)
        qCWarning(lcOperator).noquote() << caption << text;
    else
        qCInfo(lcOperator).noquote() << caption << text;
}

void HeadlessNotifier::standardMessage(const QString& text, int, bool errorSound) {
    qCWarning(lcOperator).noquote()
        << (errorSound ? "Mensagem (som de erro):" : "Mensagem:") << TextFormat::trim(text);
}

} // namespace korvo
