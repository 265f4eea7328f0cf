#pragma once

#include "dialogs/DataSetModel.h"
#include "dialogs/RelatorioInconsistencia.h"
#include "dialogs/TF_Single_Form5.h"
#include "platform/db/Query.h"

class QLabel;
class QTableView;

namespace korvo::dialogs {

// The list and printed report of the postings the accounting engine refused, opened by the
// error dialog when an accounting posting fails.
class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget* parent = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    QAction* ToolButton1 = nullptr;
    QToolButton* B_Imprime = nullptr;
    db::Query Q_Inconsistencia;
    DataSetModel* DS_Inconsistencia = nullptr;
    QTableView* cxGrid1 = nullptr;
    QLabel* cxGrid1Total = nullptr;
    RelatorioInconsistencia Relatorio;

    QString sEmpresaContabil;
    QString sPeriodoContabil;

    // Closes and opens the query again, and the grid shows its rows.
    void reopenQuery();

public slots:
    void B_ImprimeClick();

private:
    void FormCreate();
    void RelatorioBeforePrint();
    void createGrid();
    void openQuery();
    void placeTotal();
};

} // namespace korvo::dialogs
