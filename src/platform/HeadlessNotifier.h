#pragma once

#include "platform/OperatorNotifier.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcOperator)

namespace korvo {

// A station without a screen: each message becomes a log line and nobody is waited for.
class HeadlessNotifier : public OperatorNotifier {
public:
    void messageBox(const QString& text, const QString& caption, Icon icon) override;
    void standardMessage(const QString& text, int fontSize, bool errorSound) override;
};

} // namespace korvo
