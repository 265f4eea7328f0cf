#pragma once

#include <QTableView>

namespace korvo::dialogs {

// The platform's data-aware grid kind: a plain table over a data set in which Enter moves to the
// next column (see TF_Single_Form5). The plant's richer grids are plain table views and take
// Enter as a field change like any other control.
class TDBGrid : public QTableView {
    Q_OBJECT
public:
    using QTableView::QTableView;
};

} // namespace korvo::dialogs
