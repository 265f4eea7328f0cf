#include "dialogs/DataSetModel.h"

#include "platform/db/Query.h"

namespace korvo::dialogs {

DataSetModel::DataSetModel(QList<Column> columns, QObject* parent)
    : QAbstractTableModel(parent), columns_(std::move(columns)) {}

void DataSetModel::load(db::Query& query) {
    beginResetModel();
    rows_.clear();
    fieldIndex_.clear();
    if (query.isOpen()) {
        const QList<db::ColumnInfo>& info = query.columns();
        for (qsizetype i = 0; i < info.size(); ++i)
            fieldIndex_.insert(info.at(i).name.toUpper(), i);
        for (query.first(); !query.eof(); query.next()) {
            QList<Variant> row;
            row.reserve(info.size());
            for (qsizetype i = 0; i < info.size(); ++i)
                row.append(query.field(i).value());
            rows_.append(row);
        }
        query.first();
    }
    endResetModel();
}

int DataSetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int DataSetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.column() >= columns_.size())
        return {};
    const Column& column = columns_.at(index.column());
    if (role == Qt::DisplayRole)
        return value(index.row(), column.field).toText();
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(column.alignment);
    return {};
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columns_.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return columns_.at(section).caption;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return {};
}

Variant DataSetModel::value(int row, const QString& field) const {
    const auto position = fieldIndex_.constFind(field.toUpper());
    if (row < 0 || row >= rows_.size() || position == fieldIndex_.constEnd())
        return Variant::null();
    return rows_.at(row).at(*position);
}

} // namespace korvo::dialogs
