#include "dialogs/TF_Erro.h"

#include "dialogs/ApplicationExceptions.h"
#include "dialogs/DialogsLogging.h"
#include "dialogs/DialogsStatements.h"
#include "dialogs/TF_ProcessarContabilizacaoInconsistencia.h"
#include "host/TDataModule_Library.h"
#include "platform/Error.h"
#include "platform/db/Query.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

#include <memory>

namespace korvo::dialogs {

namespace {

const QSize kClientSize(479, 208);
const QColor kNavy(0, 0, 128);

db::Database& dataBase() {
    if (!host::DataModule_Library)
        throw Error(QStringLiteral("The library's data module does not exist"));
    return host::DataModule_Library->Database1;
}

// The dialog's background: a white card with a navy band on the left and a navy frame.
QPixmap backgroundPicture() {
    QPixmap picture(kClientSize);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient band(0, 0, 0, kClientSize.height());
    band.setColorAt(0, QColor(40, 60, 150));
    band.setColorAt(1, kNavy);
    painter.fillRect(QRect(0, 0, 146, kClientSize.height()), band);
    painter.setPen(QPen(Qt::white, 6));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(73, 92), 38, 38);
    QFont mark(QStringLiteral("Arial"), 40, QFont::Bold);
    painter.setFont(mark);
    painter.drawText(QRectF(35, 54, 76, 76), Qt::AlignCenter, QStringLiteral("!"));
    painter.setPen(QPen(kNavy, 2));
    painter.drawRect(QRectF(1, 1, kClientSize.width() - 2, kClientSize.height() - 2));
    return picture;
}

// The small picture above the text.
QPixmap warningPicture(const QStyle* style) {
    return style->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(48, 48);
}

} // namespace

TF_Erro::TF_Erro(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("F_Erro"));
    setWindowTitle(tr("Mensagem"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(kClientSize);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    createControls();
}

void TF_Erro::createControls() {
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(QRect(QPoint(0, 0), kClientSize));
    Image1->setPixmap(backgroundPicture());

    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(164, 14, 53, 57);
    Image2->setAlignment(Qt::AlignCenter);
    Image2->setPixmap(warningPicture(style()));

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(159, 71, 305, 90);
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setStyleSheet(QStringLiteral("QPlainTextEdit { color: navy; background: white; }"));
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);

    SpeedButton1 = new QPushButton(tr("&OK"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setGeometry(270, 169, 100, 25);
    SpeedButton1->setFlat(true);
    SpeedButton1->setAutoDefault(false);
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    SpeedButton1->setStyleSheet(
        QStringLiteral("QPushButton { color: navy; font-weight: bold; border: 1px solid #9eb6dc; }"
                       "QPushButton:hover { background: #eef3fb; }"));
    connect(SpeedButton1, &QPushButton::clicked, this, &TF_Erro::SpeedButton1Click);

    PopupMenu1 = new QMenu(this);
    Copiarinformaestcnicas1 = PopupMenu1->addAction(tr("Copiar informações técnicas"));
    Fechar1 = PopupMenu1->addAction(tr("Fechar"));
    Fechar1->setShortcut(Qt::Key_Return);
    addAction(Fechar1);
    connect(Copiarinformaestcnicas1, &QAction::triggered, this,
            &TF_Erro::Copiarinformaestcnicas1Click);
    connect(Fechar1, &QAction::triggered, this, &TF_Erro::SpeedButton1Click);
    connect(Memo1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(Memo1->mapToGlobal(at)); });
}

void TF_Erro::Translate(QObject*, const std::exception& E) {
    const QString message = ApplicationExceptions::messageOf(E);
    if (!message.contains(QLatin1String("CTB_ONLINE")))
        ShowTranslated(message);
    else
        ShowAccountingInconsistencies();
}

void TF_Erro::ShowTranslated(const QString& message) {
    sMensagemTecnica = message;
    Memo1->setPlainText(TranslatedMessage(message));
    exec();
}

// When the database cannot give its wording (or gives none), the operator reads the raw
// message rather than an empty dialog.
QString TF_Erro::TranslatedMessage(const QString& message) {
    try {
        db::Query query(dataBase(), DialogsStatements::MensagemErro);
        query.setParam(QStringLiteral("1"), message);
        query.open();
        const QString translated = query.field(QStringLiteral("mensagem")).asString();
        if (!translated.isEmpty())
            return translated;
    } catch (const std::exception& e) {
        qCWarning(lcDialogs).noquote()
            << "The error message could not be translated:" << ApplicationExceptions::messageOf(e);
    }
    return message;
}

void TF_Erro::ShowAccountingInconsistencies() {
    RunBlock(DialogsStatements::GravaInconsistencia);
    try {
        auto form = std::make_unique<TF_ProcessarContabilizacaoInconsistencia>();
        form->reopenQuery();
        if (!form->Q_Inconsistencia.isEmpty())
            form->exec();
    } catch (...) {
        RunBlock(DialogsStatements::ZeraInconsistencia);
        throw;
    }
    RunBlock(DialogsStatements::ZeraInconsistencia);
}

void TF_Erro::RunBlock(const db::SqlStatement& block) {
    db::Query query(dataBase(), block);
    query.execSql();
}

void TF_Erro::SpeedButton1Click() {
    accept();
}

void TF_Erro::Copiarinformaestcnicas1Click() {
    const QStringList lines = {QStringLiteral("****** Mensagem Exibida ******"),
                               Memo1->toPlainText(), QString(),
                               QStringLiteral("****** Mensagem Técnica ******"), sMensagemTecnica};
    QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

} // namespace korvo::dialogs
