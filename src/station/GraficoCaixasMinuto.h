#pragma once

#include <QList>
#include <QWidget>

namespace korvo::station {

// Boxes per minute over the last hour, one bar per minute: accepted boxes below, refused ones
// stacked on top. Drawn with QPainter.
class GraficoCaixasMinuto : public QWidget {
    Q_OBJECT
public:
    static const QColor kCorAceitas;
    static const QColor kCorRecusadas;

    explicit GraficoCaixasMinuto(QWidget* parent = nullptr);
    void mostrar(const QList<int>& aceitas, const QList<int>& recusadas);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<int> aceitas_;
    QList<int> recusadas_;
};

} // namespace korvo::station
