#pragma once

#include "platform/Variant.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QList>

namespace korvo::db {
class Query;
}

namespace korvo::station {

// The station window's grid over the day's records (MainTable): its columns with captions,
// widths and formats, and each row's colour by the error code of its message. Rows are handed
// to the view in blocks of 28, as the view scrolls to them.
class RegistrosProducaoModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class Formato { Texto, DataHora, Peso, Numero };
    struct Coluna {
        const char* campo;
        const char* titulo; // Portuguese; shown translated
        int largura;
        Formato formato;
    };

    static constexpr int kRegistrosPorBloco = 28;
    static const QColor kCorErroGeral;  // "Erros gerais"
    static const QColor kCorCaixaUsada; // "Caixa já utilizada"
    static const QList<Coluna>& colunas();

    explicit RegistrosProducaoModel(QObject* parent = nullptr);

    // Takes the rows of the query's last open (none when it is closed); leaves its cursor on the
    // first row.
    void carregar(db::Query& query);
    // Column captions again, after the screen language changed.
    void retraduzir();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    // The operator's sorting from the column menu; kept when the rows are read again. A column
    // below 0 clears it: newest record first, as read.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    int colunaOrdenada() const { return colunaOrdenada_; }
    // The row of a record by its id_producao_automatica, handing rows to the view until it is
    // among them; -1 when the record is not there.
    int linhaDoRegistro(qint64 idProducaoAutomatica);

    // Every record taken, also those not handed to the view yet.
    int totalRegistros() const { return static_cast<int>(linhas_.size()); }
    // A column of the query at row, by name without regard to case; Null when absent.
    Variant valor(int row, const QString& campo) const;

    // The background of a row whose "Mensagem" holds mensagem: the code in the four
    // characters after "ERROR_" (1 to 4 and 6 to 9999 light red, 5 yellow); no colour (an
    // invalid QColor) for other messages and for Null.
    static QColor corDaMensagem(const Variant& mensagem);
    // A cell's text as the grid shows it.
    static QString formatar(const Variant& valor, Formato formato);

private:
    void ordenar();

    QList<QList<Variant>> linhas_;
    QList<QList<Variant>> lidas_; // in the order read
    int colunaOrdenada_ = -1;
    Qt::SortOrder ordem_ = Qt::AscendingOrder;
    QHash<QString, qsizetype> indiceCampo_; // upper-case name -> position in a row
    int visiveis_ = 0;
};

} // namespace korvo::station
