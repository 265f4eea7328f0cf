#pragma once

#include "platform/Variant.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>

namespace korvo::db {
class Query;
}

namespace korvo::dialogs {

// The data source between a query and the grids and reports over it: the rows of the query's
// last open, every column kept, the chosen ones shown as the grid's columns.
class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString field;
        QString caption;
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    };

    explicit DataSetModel(QList<Column> columns, QObject* parent = nullptr);

    // Takes the rows of the query (none when it is closed); leaves its cursor on the first row.
    void load(db::Query& query);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // Any column of the query at row, by name without regard to case; Null when absent.
    Variant value(int row, const QString& field) const;

private:
    QList<Column> columns_;
    QHash<QString, qsizetype> fieldIndex_; // upper-case name -> position in a row
    QList<QList<Variant>> rows_;
};

} // namespace korvo::dialogs
