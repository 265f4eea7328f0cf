#pragma once

#include <QHash>
#include <QString>

namespace korvo::host {

// The built-in texts of the grid and editors, which a translation file beside the executable
// may replace. The file is an INI file with one section per language; each key is a text's
// name, each value its translation.
class GridLocalizer {
public:
    static constexpr const char* kFileName = "traducaodevexpress.ini";

    bool active() const { return active_; }
    // Loads the file; false (and nothing changes) when it is missing.
    bool loadFromFile(const QString& path);
    // Language index: 1 is the file's first section.
    void setLanguageIndex(int index);
    void setActive(bool active) { active_ = active; }

    // The text of a name: the translation when active and present, else the built-in text.
    QString text(const QString& name) const;
    static QString builtInText(const QString& name);

private:
    QList<QHash<QString, QString>> languages_;
    int languageIndex_ = 1;
    bool active_ = false;
};

} // namespace korvo::host
