#pragma once

#include <QList>
#include <QString>

namespace korvo::weighing {

// A settings file in the classic ini layout ("[Section]", "Key=Value"), read and written whole.
// Section and key names compare without regard to case; lines it does not understand are kept.
// The file is in the ANSI code page.
class IniFile {
public:
    explicit IniFile(QString path);

    // Reads the file; a missing file reads as empty.
    bool load();
    // Writes the file, creating its folder when missing.
    bool save() const;

    bool contains(const QString& section, const QString& key) const;
    QString value(const QString& section, const QString& key,
                  const QString& defaultValue = {}) const;
    void setValue(const QString& section, const QString& key, const QString& value);

private:
    struct Line {
        QString text;
        QString section;        // the section the line belongs to
        bool inSection = false; // false before the first section header
        QString key;            // empty for headers, comments and blank lines
        QString value;
    };

    qsizetype find(const QString& section, const QString& key) const;

    QString path_;
    QList<Line> lines_;
};

} // namespace korvo::weighing
