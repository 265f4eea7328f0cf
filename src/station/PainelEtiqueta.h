#pragma once

#include <QByteArray>
#include <QFrame>
#include <QImage>

class QLabel;

namespace korvo::station {

class StationController;

// Beside the grid: a label drawn from its ZPL as the printer prints it, scaled to the panel, with
// what it shows (the last label printed, or the selected record's) and any problem in drawing it.
class PainelEtiqueta : public QFrame {
    Q_OBJECT
public:
    enum class Origem { UltimaImpressa, RegistroSelecionado };

    explicit PainelEtiqueta(QWidget* parent = nullptr);

    // Draws the label's bytes; an empty text says there is none yet.
    void mostrar(Origem origem, const QByteArray& etiqueta);
    // No picture, only why (the selected record has no label, its layout failed, ...).
    void mostrarAviso(Origem origem, const QString& aviso);
    // The label of one of the day's records, made again by its layout without printing.
    // False when the record has no label at all (a refusal on a line without error labels).
    bool mostrarRegistro(StationController& estacao, double idProducaoAutomatica);

    Origem origem() const { return origem_; }
    const QImage& imagem() const { return imagem_; }
    QString aviso() const;
    void retraduzir();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void desenhar();

    QLabel* titulo_ = nullptr;
    QLabel* figura_ = nullptr;
    QLabel* aviso_ = nullptr;
    Origem origem_ = Origem::UltimaImpressa;
    QImage imagem_;
    QString textoAviso_;
};

} // namespace korvo::station
