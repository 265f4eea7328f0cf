/*
 * Turns a label's ZPL, or the reason why there is no picture, into a titled image with a notice
 * below it. Each request first replaces the shared state (origin, image, untranslated notice),
 * then calls retraduzir for the texts and desenhar for the picture. mostrarRegistro builds on
 * this: it reads the record, has its label assembled and hands it to mostrar, or turns a failure
 * into a notice. The image is kept as rendered, so a resize or a change of language needs no new
 * rendering.
 */
#include "station/PainelEtiqueta.h"

#include "labels/MontagemEtiqueta.h"
#include "labels/ZplRenderer.h"
#include "platform/Error.h"
#include "station/EtiquetaDoRegistro.h"
#include "station/StationController.h"
#include "station/StationLog.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace korvo::station {

namespace {
constexpr int kDpi = 203;
constexpr const char* kContexto = "korvo::station::PainelEtiqueta";
const QColor kFundo(0x60, 0x60, 0x60);
// Listed so that the translation tools find these texts, because retraduzir translates them
// through a variable. Each must match, letter for letter, the text that mostrar or mostrarRegistro
// stores.
[[maybe_unused]] const char* const kTextos[] = {
    QT_TRANSLATE_NOOP("korvo::station::PainelEtiqueta", "Nenhuma etiqueta impressa ainda"),
    QT_TRANSLATE_NOOP("korvo::station::PainelEtiqueta", "Este registro não tem etiqueta"),
};
} // namespace

PainelEtiqueta::PainelEtiqueta(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("pnEtiqueta"));
    setFrameShape(QFrame::StyledPanel);
    auto* coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(4, 4, 4, 4);
    titulo_ = new QLabel(this);
    QFont negrito = titulo_->font();
    negrito.setBold(true);
    titulo_->setFont(negrito);
    titulo_->setStyleSheet(QStringLiteral("color: #000080;"));
    figura_ = new QLabel(this);
    figura_->setObjectName(QStringLiteral("imgEtiqueta"));
    figura_->setAlignment(Qt::AlignCenter);
    figura_->setMinimumSize(200, 150);
    // Ignored keeps the pixmap's size out of the layout; otherwise the picture drawn last would
    // influence the space given to the next one.
    figura_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    figura_->setAutoFillBackground(true);
    QPalette fundo = figura_->palette();
    fundo.setColor(QPalette::Window, kFundo);
    fundo.setColor(QPalette::WindowText, Qt::white);
    figura_->setPalette(fundo);
    figura_->installEventFilter(this);
    aviso_ = new QLabel(this);
    aviso_->setWordWrap(true);
    aviso_->setStyleSheet(QStringLiteral("color: #A00000;"));
    coluna->addWidget(titulo_);
    coluna->addWidget(figura_, 1);
    coluna->addWidget(aviso_);
    // Comes last because it writes to all three labels.
    mostrar(Origem::UltimaImpressa, {});
}

void PainelEtiqueta::mostrar(Origem origem, const QByteArray& etiqueta) {
    origem_ = origem;
    imagem_ = QImage();
    textoAviso_.clear();
    if (etiqueta.trimmed().isEmpty()) {
        textoAviso_ = QStringLiteral("Nenhuma etiqueta impressa ainda");
    } else {
        const labels::ZplRenderer::Resultado r = labels::ZplRenderer::renderizar(etiqueta, kDpi);
        imagem_ = r.imagem;
        // Only what changes the picture is worth the operator's eye; skipped commands are not.
        if (!r.avisos.isEmpty())
            textoAviso_ = r.avisos.join(QLatin1Char('\n'));
    }
    retraduzir();
    desenhar();
}

void PainelEtiqueta::mostrarAviso(Origem origem, const QString& aviso) {
    origem_ = origem;
    imagem_ = QImage();
    textoAviso_ = aviso;
    retraduzir();
    desenhar();
}

bool PainelEtiqueta::mostrarRegistro(StationController& estacao, double idProducaoAutomatica) {
    try {
        const EtiquetaDoRegistro::Resultado registro =
            EtiquetaDoRegistro::ler(estacao.database(), estacao, idProducaoAutomatica);
        if (registro.tipo == EtiquetaDoRegistro::Tipo::Nenhuma) {
            mostrarAviso(Origem::RegistroSelecionado,
                         QStringLiteral("Este registro não tem etiqueta"));
            return false;
        }
        mostrar(Origem::RegistroSelecionado, labels::MontagemEtiqueta::montar(registro.etiqueta));
    } catch (const Error& e) {
        // Error is caught first so that its own message is shown; other exceptions also go to the
        // log. mostrar runs inside the try, so a failure while drawing ends here too.
        mostrarAviso(Origem::RegistroSelecionado, e.message());
    } catch (const std::exception& e) {
        qCWarning(lcStation) << "label of record" << idProducaoAutomatica
                             << "not made:" << e.what();
        mostrarAviso(Origem::RegistroSelecionado, QString::fromUtf8(e.what()));
    }
    // A label that could not be made now may still be sent by the label job, which says why not.
    return true;
}

QString PainelEtiqueta::aviso() const {
    return aviso_->text();
}

void PainelEtiqueta::retraduzir() {
    titulo_->setText(origem_ == Origem::UltimaImpressa ? tr("Última etiqueta impressa")
                                                       : tr("Etiqueta do registro selecionado"));
    // A text without a translation comes back unchanged, so renderer warnings and exception
    // messages pass through as they are.
    aviso_->setText(QCoreApplication::translate(kContexto, textoAviso_.toUtf8().constData()));
    aviso_->setVisible(!textoAviso_.isEmpty());
}

bool PainelEtiqueta::eventFilter(QObject* watched, QEvent* event) {
    if (watched == figura_ && event->type() == QEvent::Resize)
        desenhar();
    return QFrame::eventFilter(watched, event);
}

// The label keeps its proportions inside the panel, white on the panel's grey.
void PainelEtiqueta::desenhar() {
    if (imagem_.isNull()) {
        figura_->setPixmap({});
        return;
    }
    // Leaves a 4-pixel margin on each side. At the minimum of 200 x 150 the room is 192 x 142, so
    // an 800 x 600 image becomes 189 x 142.
    const QSize caber = imagem_.size().scaled(figura_->size() - QSize(8, 8), Qt::KeepAspectRatio);
    if (caber.isEmpty())
        return;
    figura_->setPixmap(
        QPixmap::fromImage(imagem_.convertToFormat(QImage::Format_RGB32)
                               .scaled(caber, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

} // namespace korvo::station
