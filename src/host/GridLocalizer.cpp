#include "host/GridLocalizer.h"

#include <QFile>
#include <QTextStream>

namespace korvo::host {

namespace {
const QHash<QString, QString>& builtIns() {
    static const QHash<QString, QString> texts = {
        {QStringLiteral("scxGridNoDataInfoText"), QStringLiteral("<No data to display>")},
        {QStringLiteral("scxGridGroupByBoxCaption"),
         QStringLiteral("Drag a column header here to group by that column")},
        {QStringLiteral("scxGridFilterIsEmpty"), QStringLiteral("<Filter is Empty>")},
        {QStringLiteral("scxGridDeletingConfirmationCaption"), QStringLiteral("Confirm")},
        {QStringLiteral("scxDateEditToday"), QStringLiteral("Today")},
        {QStringLiteral("scxDateEditClear"), QStringLiteral("Clear")},
        {QStringLiteral("scxGridCustomizationFormCaption"), QStringLiteral("Customization")},
        {QStringLiteral("cxSGridSortColumnAsc"), QStringLiteral("Sort Ascending")},
        {QStringLiteral("cxSGridSortColumnDesc"), QStringLiteral("Sort Descending")},
        {QStringLiteral("cxSGridClearSorting"), QStringLiteral("Clear Sorting")},
        {QStringLiteral("cxSGridGroupByBox"), QStringLiteral("Group By Box")},
        {QStringLiteral("cxSGridRemoveColumn"), QStringLiteral("Remove This Column")},
        {QStringLiteral("cxSGridFieldChooser"), QStringLiteral("Field Chooser")},
        {QStringLiteral("cxSGridBestFit"), QStringLiteral("Best Fit")},
        {QStringLiteral("cxSGridBestFitAllColumns"), QStringLiteral("Best Fit (all columns)")},
    };
    return texts;
}
// The localizer's own files write values in double quotes; plain values are taken as they are.
QString unquoted(const QString& value) {
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        return value.mid(1, value.size() - 2);
    return value;
}
} // namespace

bool GridLocalizer::loadFromFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    // Read by hand: QSettings would reorder sections and treat some characters specially.
    QList<QHash<QString, QString>> languages;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            languages.append(QHash<QString, QString>());
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && !languages.isEmpty())
            languages.last().insert(line.left(eq).trimmed(), unquoted(line.mid(eq + 1)));
    }
    languages_ = languages;
    return true;
}

void GridLocalizer::setLanguageIndex(int index) {
    languageIndex_ = index;
}

QString GridLocalizer::text(const QString& name) const {
    if (active_ && languageIndex_ >= 1 && languageIndex_ <= languages_.size()) {
        const auto& language = languages_.at(languageIndex_ - 1);
        auto it = language.constFind(name);
        if (it != language.constEnd())
            return *it;
    }
    return builtInText(name);
}

QString GridLocalizer::builtInText(const QString& name) {
    return builtIns().value(name, name);
}

} // namespace korvo::host
