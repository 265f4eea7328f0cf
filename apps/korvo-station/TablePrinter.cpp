#include "TablePrinter.h"

#include "platform/OleDate.h"

void TablePrinter::print(QTextStream& out, const korvo::db::StatementResult& result,
                         const QList<bool>& dateColumns) {
    const qsizetype columns = result.columns.size();
    QList<qsizetype> widths(columns, 0);
    QList<QStringList> cells;
    for (qsizetype c = 0; c < columns; ++c)
        widths[c] = result.columns.at(c).name.size();
    for (const auto& row : result.rows) {
        QStringList line;
        for (qsizetype c = 0; c < columns; ++c) {
            const bool date = c < dateColumns.size() && dateColumns.at(c);
            QString text =
                cellText(row.at(c), date).replace(QLatin1Char('\n'), QLatin1String("\\n"));
            if (text.size() > 60)
                text = text.left(57) + QLatin1String("...");
            widths[c] = std::max(widths[c], text.size());
            line.append(text);
        }
        cells.append(line);
    }
    auto rule = [&] {
        QString text;
        for (qsizetype c = 0; c < columns; ++c)
            text += (c ? QLatin1String("-+-") : QLatin1String("")) +
                    QString(widths[c], QLatin1Char('-'));
        out << text << '\n';
    };
    QString header;
    for (qsizetype c = 0; c < columns; ++c)
        header += (c ? QLatin1String(" | ") : QLatin1String("")) +
                  result.columns.at(c).name.leftJustified(widths[c]);
    out << header << '\n';
    rule();
    for (const QStringList& line : cells) {
        QString text;
        for (qsizetype c = 0; c < columns; ++c)
            text += (c ? QLatin1String(" | ") : QLatin1String("")) +
                    line.at(c).leftJustified(widths[c]);
        out << text << '\n';
    }
    out << "(" << result.rows.size() << (result.rows.size() == 1 ? " row)" : " rows)") << '\n';
}

QString TablePrinter::cellText(const korvo::Variant& value, bool date) {
    if (value.isNull())
        return QStringLiteral("<null>");
    if (value.kind() == korvo::Variant::Kind::Bytes)
        return QStringLiteral("<%1 bytes>").arg(value.toBytes().size());
    if (date && (value.kind() == korvo::Variant::Kind::DateTime || value.isNumeric()))
        return korvo::OleDate::toDateTime(value.toDateTimeDays())
            .toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    return value.toText();
}
