#include "host/LanguageDispatcher.h"

#include <QCoreApplication>
#include <QTranslator>

namespace korvo::host {

LanguageDispatcher::LanguageDispatcher(QObject* parent) : QObject(parent) {}

LanguageDispatcher::~LanguageDispatcher() {
    if (translator_ && QCoreApplication::instance())
        QCoreApplication::removeTranslator(translator_);
    delete translator_;
}

QStringList LanguageDispatcher::languageNames() {
    return {QStringLiteral("Portuguese"), QStringLiteral("Spanish"), QStringLiteral("English")};
}

void LanguageDispatcher::setActiveLanguage(int language) {
    if (language < Portuguese || language > English)
        language = Portuguese;
    if (translator_) {
        if (QCoreApplication::instance())
            QCoreApplication::removeTranslator(translator_);
        delete translator_;
        translator_ = nullptr;
    }
    active_ = language;
    if (language != Portuguese) {
        auto* translator = new QTranslator;
        const QString file = language == Spanish ? QStringLiteral(":/i18n/korvo_es.qm")
                                                 : QStringLiteral(":/i18n/korvo_en.qm");
        if (translator->load(file) && QCoreApplication::instance()) {
            QCoreApplication::installTranslator(translator);
            translator_ = translator;
        } else {
            delete translator;
        }
    }
    emit languageChanged(active_);
}

} // namespace korvo::host
