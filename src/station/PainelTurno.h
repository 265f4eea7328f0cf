#pragma once

#include "station/FigurasTurno.h"

#include <QFrame>

class QLabel;
class QTableWidget;

namespace korvo::station {

class GraficoCaixasMinuto;

// The shift figures beside the grid: the day's and the last hour's boxes, boxes per minute with
// their chart, refusals by code, and mean net weight and give-away per product.
class PainelTurno : public QFrame {
    Q_OBJECT
public:
    explicit PainelTurno(QWidget* parent = nullptr);

    void mostrar(const FigurasTurno& figuras);
    void retraduzir();

    QTableWidget* tbContagem = nullptr;
    QLabel* lbCaixasMinuto = nullptr;
    GraficoCaixasMinuto* grafico = nullptr;
    QTableWidget* tbRecusas = nullptr;
    QTableWidget* tbProdutos = nullptr;

private:
    QLabel* titulo(const QString& nome);
    void preencherContagem();
    void preencherRecusas();
    void preencherProdutos();

    QLabel* lbTitulo_ = nullptr;
    QLabel* lbRecusas_ = nullptr;
    QLabel* lbProdutos_ = nullptr;
    FigurasTurno figuras_;
};

} // namespace korvo::station
