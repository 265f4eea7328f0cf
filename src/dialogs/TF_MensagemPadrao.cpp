#include "dialogs/TF_MensagemPadrao.h"

#include "dialogs/SomErro.h"

#include "platform/PlatformPaths.h"
#include "platform/TextFormat.h"

#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSettings>

#include <memory>

Q_LOGGING_CATEGORY(lcMensagemPadrao, "korvo.dialogs.message", QtInfoMsg)

namespace korvo::dialogs {

namespace {

QPushButton* botao(QWidget* pai, const QString& texto, int x, int resultado, QDialog* dialogo) {
    auto* b = new QPushButton(texto, pai);
    b->setGeometry(x, 256, 137, 28);
    QFont fonte = b->font();
    fonte.setBold(true);
    b->setFont(fonte);
    QObject::connect(b, &QPushButton::clicked, dialogo,
                     [dialogo, resultado] { dialogo->done(resultado); });
    return b;
}

// The label shows line breaks written as CR, CR LF or LF.
QString paraExibicao(const QString& texto) {
    QString exibido = texto;
    exibido.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    exibido.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return exibido;
}

} // namespace

TF_MensagemPadrao::TF_MensagemPadrao(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("F_MensagemPadrao"));
    setWindowTitle(QStringLiteral("Mensagem"));
    setFixedSize(710, 295);

    pnlMsg = new QFrame(this);
    pnlMsg->setObjectName(QStringLiteral("pnlMsg"));
    pnlMsg->setGeometry(0, 0, 710, 295);
    pnlMsg->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pnlMsg->setLineWidth(3);

    lblMsg = new QLabel(pnlMsg);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    lblMsg->setGeometry(12, 12, 682, 242);
    lblMsg->setAlignment(Qt::AlignCenter);
    lblMsg->setWordWrap(true);
    lblMsg->setTextFormat(Qt::PlainText);
    QFont fonte(QStringLiteral("Verdana"));
    fonte.setPixelSize(19);
    fonte.setBold(true);
    lblMsg->setFont(fonte);
    QPalette cores = lblMsg->palette();
    cores.setColor(QPalette::WindowText, Qt::red);
    lblMsg->setPalette(cores);

    btnOk = botao(pnlMsg, QStringLiteral("Ok"), 287, QMessageBox::Ok, this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnSim = botao(pnlMsg, QStringLiteral("&Sim"), 144, QMessageBox::Yes, this);
    btnSim->setObjectName(QStringLiteral("btnSim"));
    btnNao = botao(pnlMsg, QStringLiteral("&Não"), 430, QMessageBox::No, this);
    btnNao->setObjectName(QStringLiteral("btnNao"));
    PlayerErro = new SomErro(this);
}

QString TF_MensagemPadrao::arquivoSomErro() {
    const QString ambiente = qEnvironmentVariable("KORVO_ERROR_SOUND");
    if (!ambiente.isEmpty())
        return ambiente;
    const QSettings ini(PlatformPaths::configurationFile(), QSettings::IniFormat);
    const QString configurado = ini.value(QStringLiteral("Station/ErrorSound")).toString();
    if (!configurado.isEmpty())
        return configurado;
    return QDir(QDir::tempPath()).filePath(QStringLiteral("BREVANE/Erro.wav"));
}

void TF_MensagemPadrao::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (const QScreen* tela = screen())
        move(tela->availableGeometry().center() - rect().center());
    FormShow();
}

void TF_MensagemPadrao::FormShow() {
    if (DisparaSomErro)
        TocarSomErro();
    // Painted at once; pending events are left to the dialog's own loop, since one that closed
    // the dialog before that loop runs would leave the loop waiting for ever.
    repaint();
}

void TF_MensagemPadrao::TocarSomErro() {
    PlayerErro->tocar(arquivoSomErro());
}

void MostrarMensagemPadrao(const QString& texto, int tamanhoFonte, bool disparaSomErro) {
    auto dialogo = std::make_unique<TF_MensagemPadrao>();
    QFont fonte = dialogo->lblMsg->font();
    fonte.setPointSize(tamanhoFonte > 0 ? tamanhoFonte : 1);
    dialogo->lblMsg->setFont(fonte);
    dialogo->lblMsg->setText(paraExibicao(TextFormat::trim(texto)));
    dialogo->DisparaSomErro = disparaSomErro;
    dialogo->btnSim->hide();
    dialogo->btnNao->hide();
    dialogo->btnOk->show();
    dialogo->exec();
}

} // namespace korvo::dialogs
