/*
 * Copies the rows of a query into memory and serves them to the grid, sorted, formatted and
 * coloured. carregar fills two lists: lidas_ keeps the order read and linhas_ is the order shown,
 * which sort rebuilds from lidas_. visiveis_ says how many rows of linhas_ the view knows about;
 * fetchMore raises it block by block. Cells find their value by field name through indiceCampo_,
 * so the order of the query's columns does not matter.
 */
#include "station/RegistrosProducaoModel.h"

#include "platform/TextFormat.h"
#include "platform/db/Query.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>

namespace korvo::station {

namespace {

// Must equal the context in the QT_TRANSLATE_NOOP marks below. Those only mark the captions;
// headerData translates them at each request, so retraduzir has merely to announce the change.
constexpr const char* kContexto = "korvo::station::RegistrosProducaoModel";
constexpr int kCodigoCaixaUsada = 5;
constexpr int kMaiorCodigo = 9999;

} // namespace

const QColor RegistrosProducaoModel::kCorErroGeral(0xFF, 0x75, 0x75);
const QColor RegistrosProducaoModel::kCorCaixaUsada(0xFF, 0xFF, 0x80);

// The position in this list is the column number that the view, sort and data use. A field the
// query lacks gives blank cells, not an error.
const QList<RegistrosProducaoModel::Coluna>& RegistrosProducaoModel::colunas() {
    static const QList<Coluna> lista = {
        {"data_criacao", QT_TRANSLATE_NOOP("korvo::station::RegistrosProducaoModel", "Registro"),
         145, Formato::DataHora},
        {"id_pre_etiqueta", QT_TRANSLATE_NOOP("korvo::station::RegistrosProducaoModel", "Serial"),
         64, Formato::Texto},
        {"codigo_produto", QT_TRANSLATE_NOOP("korvo::station::RegistrosProducaoModel", "Produto"),
         66, Formato::Texto},
        {"descproduto", QT_TRANSLATE_NOOP("korvo::station::RegistrosProducaoModel", "Descrição"),
         250, Formato::Texto},
        {"peso", QT_TRANSLATE_NOOP("korvo::station::RegistrosProducaoModel", "Peso Bruto"), 79,
         Formato::Peso},
        {"tara", QT_TRANSLATE_NOOP("korvo::station::RegistrosProducaoModel", "Tara"), 56,
         Formato::Peso},
        {"peso_liquido",
         QT_TRANSLATE_NOOP("korvo::station::RegistrosProducaoModel", "Peso Liquido"), 79,
         Formato::Peso},
        {"qtd_pecas", QT_TRANSLATE_NOOP("korvo::station::RegistrosProducaoModel", "Qtd"), 49,
         Formato::Numero},
        {"op", QT_TRANSLATE_NOOP("korvo::station::RegistrosProducaoModel", "OP"), 80,
         Formato::Numero},
        {"numero_caixa", QT_TRANSLATE_NOOP("korvo::station::RegistrosProducaoModel", "Número"), 98,
         Formato::Texto},
        {"mensagem", QT_TRANSLATE_NOOP("korvo::station::RegistrosProducaoModel", "Mensagem"), 400,
         Formato::Texto},
    };
    return lista;
}

RegistrosProducaoModel::RegistrosProducaoModel(QObject* parent) : QAbstractTableModel(parent) {}

// Values are copied, so the grid no longer depends on the query afterwards. All changes, the
// sorting included, lie between beginResetModel and endResetModel, so the view does not read
// half-filled lists.
void RegistrosProducaoModel::carregar(db::Query& query) {
    beginResetModel();
    linhas_.clear();
    indiceCampo_.clear();
    if (query.isOpen()) {
        const QList<db::ColumnInfo>& info = query.columns();
        for (qsizetype i = 0; i < info.size(); ++i)
            indiceCampo_.insert(info.at(i).name.toUpper(), i);
        linhas_.reserve(query.recordCount());
        for (query.first(); !query.eof(); query.next()) {
            QList<Variant> linha;
            linha.reserve(info.size());
            for (qsizetype i = 0; i < info.size(); ++i)
                linha.append(query.field(i).value());
            linhas_.append(linha);
        }
        // The loop has left the cursor past the last row.
        query.first();
    }
    lidas_ = linhas_;
    ordenar();
    visiveis_ = qMin(static_cast<int>(linhas_.size()), kRegistrosPorBloco);
    endResetModel();
}

// Each sort starts from the order read, not from the one shown, so equal values stay in the order
// read: sorting by product and then by weight leaves no trace of the product order. It covers all
// the records, also those not handed out yet, while visiveis_ stays as it was.
void RegistrosProducaoModel::sort(int column, Qt::SortOrder order) {
    beginResetModel();
    colunaOrdenada_ = column >= 0 && column < colunas().size() ? column : -1;
    ordem_ = order;
    linhas_ = lidas_;
    ordenar();
    endResetModel();
}

// Values compare by their kind (numbers as numbers, dates as dates); Null comes first.
void RegistrosProducaoModel::ordenar() {
    if (colunaOrdenada_ < 0)
        return;
    const auto posicao =
        indiceCampo_.constFind(QString::fromLatin1(colunas().at(colunaOrdenada_).campo).toUpper());
    // The query does not have this field, so the rows stay in the order read.
    if (posicao == indiceCampo_.constEnd())
        return;
    const qsizetype c = *posicao;
    const bool texto = colunas().at(colunaOrdenada_).formato == Formato::Texto;
    auto menor = [c, texto](const QList<Variant>& a, const QList<Variant>& b) {
        const Variant& x = a.at(c);
        const Variant& y = b.at(c);
        // Two Nulls must count as equal, since stable_sort needs a strict order.
        if (x.isNullOrUnassigned() || y.isNullOrUnassigned())
            return x.isNullOrUnassigned() && !y.isNullOrUnassigned();
        if (texto)
            return QString::localeAwareCompare(x.toText(), y.toText()) < 0;
        return x.toDouble() < y.toDouble();
    };
    // Descending swaps the arguments instead of negating the result, which would make equal rows
    // each come before the other. Nulls therefore come last here.
    if (ordem_ == Qt::AscendingOrder)
        std::stable_sort(linhas_.begin(), linhas_.end(), menor);
    else
        std::stable_sort(
            linhas_.begin(), linhas_.end(),
            [&menor](const QList<Variant>& a, const QList<Variant>& b) { return menor(b, a); });
}

// Searches all the rows in the order now shown, so the result holds until the next sort or load.
// For row 60 of 100 the visible count goes from 28 to 56 and then 84 before the row is returned,
// so that the view can select it.
int RegistrosProducaoModel::linhaDoRegistro(qint64 idProducaoAutomatica) {
    for (int r = 0; r < linhas_.size(); ++r) {
        if (valor(r, QStringLiteral("id_producao_automatica")).toInt64() != idProducaoAutomatica)
            continue;
        while (r >= visiveis_ && canFetchMore({}))
            fetchMore({});
        return r;
    }
    return -1;
}

void RegistrosProducaoModel::retraduzir() {
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

int RegistrosProducaoModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : visiveis_;
}

int RegistrosProducaoModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(colunas().size());
}

bool RegistrosProducaoModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && visiveis_ < linhas_.size();
}

void RegistrosProducaoModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent))
        return;
    // With 70 records the count goes 28, 56, 70. beginInsertRows takes the last row inclusively,
    // hence ate - 1, and the count may change only after that call.
    const int ate = qMin(static_cast<int>(linhas_.size()), visiveis_ + kRegistrosPorBloco);
    beginInsertRows({}, visiveis_, ate - 1);
    visiveis_ = ate;
    endInsertRows();
}

// Reaches every record taken, also those beyond visiveis_; data sets the tighter limit for the
// view.
Variant RegistrosProducaoModel::valor(int row, const QString& campo) const {
    const auto posicao = indiceCampo_.constFind(campo.toUpper());
    if (row < 0 || row >= linhas_.size() || posicao == indiceCampo_.constEnd())
        return Variant::null();
    return linhas_.at(row).at(*posicao);
}

QVariant RegistrosProducaoModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= visiveis_ || index.column() >= colunas().size())
        return {};
    const Coluna& coluna = colunas().at(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return formatar(valor(index.row(), QLatin1String(coluna.campo)), coluna.formato);
    case Qt::TextAlignmentRole: {
        const bool numero = coluna.formato == Formato::Peso || coluna.formato == Formato::Numero;
        return QVariant::fromValue(
            Qt::Alignment((numero ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    }
    case Qt::BackgroundRole: {
        // The whole row takes the colour of its message.
        const QColor cor = corDaMensagem(valor(index.row(), QStringLiteral("mensagem")));
        return cor.isValid() ? QVariant(cor) : QVariant();
    }
    case Qt::ForegroundRole:
        // Coloured rows keep dark text whatever the style's palette.
        if (corDaMensagem(valor(index.row(), QStringLiteral("mensagem"))).isValid())
            return QColor(Qt::black);
        return {};
    default:
        return {};
    }
}

QVariant RegistrosProducaoModel::headerData(int section, Qt::Orientation orientation,
                                            int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= colunas().size())
        return QAbstractTableModel::headerData(section, orientation, role);
    const Coluna& coluna = colunas().at(section);
    if (role == Qt::DisplayRole)
        return QCoreApplication::translate(kContexto, coluna.titulo);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(
            (coluna.formato == Formato::Peso ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    return {};
}

// The code is read at a fixed place after trimming, so only a message that begins with "ERROR_"
// yields one: "ERROR_0005" gives 5 and yellow, "ERROR_0012" gives 12 and light red. In "X
// ERROR_0005" the same four characters are "R_00", not a number, so there is no colour.
QColor RegistrosProducaoModel::corDaMensagem(const Variant& mensagem) {
    if (mensagem.isNullOrUnassigned())
        return {};
    const QString texto = TextFormat::trim(mensagem.toText());
    if (!texto.contains(QLatin1String("ERROR")))
        return {};
    bool ok = false;
    const int codigo = texto.mid(6, 4).toInt(&ok);
    if (!ok || codigo < 1 || codigo > kMaiorCodigo)
        return {};
    return codigo == kCodigoCaixaUsada ? kCorCaixaUsada : kCorErroGeral;
}

// Null is handled before the formats, so a missing weight shows as blank and not as zero.
QString RegistrosProducaoModel::formatar(const Variant& valor, Formato formato) {
    if (valor.isNullOrUnassigned())
        return {};
    switch (formato) {
    case Formato::DataHora:
        return TextFormat::formatDateTime(valor.toDateTimeDays());
    case Formato::Peso:
        // ",0.000;-,0.000": thousands grouped, three decimals, the locale's separators.
        return QLocale().toString(valor.toDouble(), 'f', 3);
    case Formato::Numero:
        return TextFormat::formatGeneral(valor.toDouble());
    case Formato::Texto:
        break;
    }
    return valor.toText();
}

} // namespace korvo::station
