#include "platform/RecordingNotifier.h"

namespace korvo {

void RecordingNotifier::messageBox(const QString& text, const QString& caption, Icon icon) {
    std::lock_guard lock(mutex_);
    calls_.append({Call::Kind::MessageBox, text, caption, icon, 0, false});
}

void RecordingNotifier::standardMessage(const QString& text, int fontSize, bool errorSound) {
    std::lock_guard lock(mutex_);
    calls_.append({Call::Kind::StandardMessage, text, {}, Icon::None, fontSize, errorSound});
}

QList<RecordingNotifier::Call> RecordingNotifier::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

void RecordingNotifier::clear() {
    std::lock_guard lock(mutex_);
    calls_.clear();
}

} // namespace korvo
