#include "dialogs/TF_MensagemPadrao.h"

#include "DialogsTestSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using korvo::dialogs::MostrarMensagemPadrao;
using korvo::dialogs::TF_MensagemPadrao;

namespace {

QStringList* registroSom = nullptr;

void capturarSom(QtMsgType, const QMessageLogContext& contexto, const QString& mensagem) {
    if (registroSom && contexto.category &&
        QByteArray(contexto.category) == "korvo.dialogs.message")
        registroSom->append(mensagem);
}

class MensagemPadraoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { korvo::dialogs::test::ensureApplication(); }
    void SetUp() override {
        qputenv("KORVO_ERROR_SOUND", "/nao/existe/Erro.wav");
        registroSom = &sons;
        anterior = qInstallMessageHandler(capturarSom);
    }
    void TearDown() override {
        qInstallMessageHandler(anterior);
        registroSom = nullptr;
        qunsetenv("KORVO_ERROR_SOUND");
    }
    // Shows a message; while it is open, olhar sees the dialog, then Enter closes it.
    void mostrar(const QString& texto, int fonte, bool som,
                 const std::function<void(TF_MensagemPadrao&)>& olhar) {
        bool visto = false;
        QTimer::singleShot(0, [&] {
            auto* dialogo = qobject_cast<TF_MensagemPadrao*>(QApplication::activeModalWidget());
            ASSERT_NE(dialogo, nullptr);
            visto = true;
            olhar(*dialogo);
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(dialogo, &enter);
        });
        MostrarMensagemPadrao(texto, fonte, som);
        EXPECT_TRUE(visto);
    }

    QStringList sons;
    QtMessageHandler anterior = nullptr;
};

TEST_F(MensagemPadraoTest, FormLayout) {
    TF_MensagemPadrao dialogo;
    EXPECT_EQ(dialogo.windowTitle(), QStringLiteral("Mensagem"));
    EXPECT_EQ(dialogo.size(), QSize(710, 295));
    EXPECT_TRUE(dialogo.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(dialogo.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(dialogo.lblMsg->geometry(), QRect(12, 12, 682, 242));
    EXPECT_EQ(dialogo.lblMsg->alignment(), Qt::AlignCenter);
    EXPECT_TRUE(dialogo.lblMsg->wordWrap());
    EXPECT_TRUE(dialogo.lblMsg->font().bold());
    EXPECT_EQ(dialogo.lblMsg->font().family(), QStringLiteral("Verdana"));
    EXPECT_EQ(dialogo.lblMsg->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(dialogo.btnOk->geometry(), QRect(287, 256, 137, 28));
    EXPECT_EQ(dialogo.btnSim->geometry(), QRect(144, 256, 137, 28));
    EXPECT_EQ(dialogo.btnNao->geometry(), QRect(430, 256, 137, 28));
    EXPECT_EQ(dialogo.btnSim->text(), QStringLiteral("&Sim"));
    EXPECT_EQ(dialogo.btnNao->text(), QStringLiteral("&Não"));
    EXPECT_TRUE(dialogo.btnOk->isDefault());
    QTimer::singleShot(0, dialogo.btnNao, &QPushButton::click);
    EXPECT_EQ(dialogo.exec(), QMessageBox::No);
    QTimer::singleShot(0, [&] {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(&dialogo, &enter);
    });
    EXPECT_EQ(dialogo.exec(), QMessageBox::Ok);
}

TEST_F(MensagemPadraoTest, TrimmedTextInTheGivenSizeClosedByEnter) {
    mostrar(
        QStringLiteral("\r\n\r\nProblemas ao abrir a porta LPT1 da impressora !\r\rCódigo 9\r\n "),
        20, false, [](TF_MensagemPadrao& dialogo) {
            EXPECT_EQ(
                dialogo.lblMsg->text(),
                QStringLiteral("Problemas ao abrir a porta LPT1 da impressora !\n\nCódigo 9"));
            EXPECT_EQ(dialogo.lblMsg->font().pointSize(), 20);
            EXPECT_TRUE(dialogo.btnOk->isVisible());
            EXPECT_FALSE(dialogo.btnSim->isVisible());
            EXPECT_FALSE(dialogo.btnNao->isVisible());
        });
    EXPECT_TRUE(sons.isEmpty());
}

TEST_F(MensagemPadraoTest, ErrorWithoutSoundFileBeepsOnce) {
    mostrar(QStringLiteral("Erro"), 9, true,
            [](TF_MensagemPadrao& dialogo) { EXPECT_TRUE(dialogo.DisparaSomErro); });
    ASSERT_EQ(sons.size(), 1);
    EXPECT_TRUE(sons.first().startsWith(QStringLiteral("Error sound: beep")));
}

} // namespace
