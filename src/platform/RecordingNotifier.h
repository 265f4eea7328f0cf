#pragma once

#include "platform/OperatorNotifier.h"

#include <QList>

#include <mutex>

namespace korvo {

// Keeps every message it is given, for tests to read back; safe from any thread.
class RecordingNotifier : public OperatorNotifier {
public:
    struct Call {
        enum class Kind { MessageBox, StandardMessage } kind;
        QString text;
        QString caption;
        Icon icon = Icon::None;
        int fontSize = 0;
        bool errorSound = false;
    };

    void messageBox(const QString& text, const QString& caption, Icon icon) override;
    void standardMessage(const QString& text, int fontSize, bool errorSound) override;

    QList<Call> calls() const;
    void clear();

private:
    mutable std::mutex mutex_;
    QList<Call> calls_;
};

} // namespace korvo
