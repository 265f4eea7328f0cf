#include "weighing/IniFile.h"

#include "platform/AnsiCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace korvo::weighing {

IniFile::IniFile(QString path) : path_(std::move(path)) {}

bool IniFile::load() {
    lines_.clear();
    QFile file(path_);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString text = AnsiCodec::decode(file.readAll());
    QString section;
    bool inSection = false;
    for (QString raw : text.split(QLatin1Char('\n'))) {
        if (raw.endsWith(QLatin1Char('\r')))
            raw.chop(1);
        Line line{raw, section, inSection, {}, {}};
        const QString trimmed = raw.trimmed();
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            section = trimmed.mid(1, trimmed.size() - 2);
            inSection = true;
            line.section = section;
            line.inSection = true;
        } else if (const qsizetype eq = raw.indexOf(QLatin1Char('='));
                   inSection && eq > 0 && !trimmed.startsWith(QLatin1Char(';'))) {
            line.key = raw.left(eq).trimmed();
            line.value = raw.mid(eq + 1).trimmed();
        }
        lines_.append(line);
    }
    while (!lines_.isEmpty() && lines_.last().text.isEmpty())
        lines_.removeLast();
    return true;
}

bool IniFile::save() const {
    QDir().mkpath(QFileInfo(path_).absolutePath());
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QString text;
    for (const Line& line : lines_)
        text += line.text + QLatin1Char('\n');
    file.write(AnsiCodec::encode(text));
    return file.commit();
}

qsizetype IniFile::find(const QString& section, const QString& key) const {
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        const Line& line = lines_.at(i);
        if (!line.key.isEmpty() && line.section.compare(section, Qt::CaseInsensitive) == 0 &&
            line.key.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool IniFile::contains(const QString& section, const QString& key) const {
    return find(section, key) >= 0;
}

QString IniFile::value(const QString& section, const QString& key,
                       const QString& defaultValue) const {
    const qsizetype i = find(section, key);
    return i >= 0 ? lines_.at(i).value : defaultValue;
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value) {
    const Line line{key + QLatin1Char('=') + value, section, true, key, value};
    if (const qsizetype i = find(section, key); i >= 0) {
        lines_[i] = line;
        return;
    }
    // After the last line of the section, or in a new section at the end.
    qsizetype last = -1;
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        const Line& line = lines_.at(i);
        if (line.inSection && line.section.compare(section, Qt::CaseInsensitive) == 0 &&
            !line.text.trimmed().isEmpty())
            last = i;
    }
    if (last < 0) {
        if (!lines_.isEmpty())
            lines_.append({QString(), lines_.last().section, lines_.last().inSection, {}, {}});
        lines_.append({QLatin1Char('[') + section + QLatin1Char(']'), section, true, {}, {}});
        last = lines_.size() - 1;
    }
    lines_.insert(last + 1, line);
}

} // namespace korvo::weighing
