#pragma once

#include <QObject>
#include <QStringList>

class QTranslator;

namespace korvo::host {

// The language of what people read on screen: 1 Portuguese (the texts as written in the code),
// 2 Spanish, 3 English. Texts the system records or sends are never translated.
class LanguageDispatcher : public QObject {
    Q_OBJECT
public:
    enum Language { Portuguese = 1, Spanish = 2, English = 3 };

    explicit LanguageDispatcher(QObject* parent = nullptr);
    ~LanguageDispatcher() override;

    static QStringList languageNames();
    int activeLanguage() const { return active_; }
    // Unknown numbers fall back to Portuguese.
    void setActiveLanguage(int language);

signals:
    void languageChanged(int language);

private:
    int active_ = Portuguese;
    QTranslator* translator_ = nullptr;
};

} // namespace korvo::host
