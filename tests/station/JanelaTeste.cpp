/*
 * Builds the station window for each test, drives it by list choices and key presses, and takes it
 * down again. The window comes after the base fixture's database and the line's port are ready,
 * and goes before the base fixture is torn down. JanelasModais works beside it: a timer looks for
 * modal windows, so a test can go on while a dialog runs its own event loop.
 */
#include "JanelaTeste.h"

#include "host/TDataModule_Library.h"
#include "platform/db/Query.h"
#include "station/StationController.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>

using korvo::host::DataModule_Library;
using korvo::station::TF_ProducaoAutomatizada;

namespace {

// The window tests need a widget application; it is made before any test of the program runs,
// so that the other fixtures find it instead of making a plain one.
class AplicacaoDeJanelas : public ::testing::Environment {
public:
    void SetUp() override {
        if (QCoreApplication::instance())
            return;
        // QApplication keeps references to argc and argv for its whole life, so they are static
        // rather than locals of SetUp.
        static int argc = 1;
        static char nome[] = "test_station";
        static char* argv[] = {nome, nullptr};
        new QApplication(argc, argv);
    }
};

// Registered while static objects are initialized, so before the tests run; GoogleTest takes
// ownership of the environment and deletes it.
[[maybe_unused]] ::testing::Environment* const aplicacao =
    ::testing::AddGlobalTestEnvironment(new AplicacaoDeJanelas);

} // namespace

JanelasModais::JanelasModais(Olhar olhar) : olhar_(std::move(olhar)) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] { verificar(); });
    timer_.start();
}

JanelasModais::~JanelasModais() {
    timer_.stop();
}

// A window is handled once: atual_ remembers it, and a later tick that finds the same one returns
// at once.
void JanelasModais::verificar() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == atual_ || !modal->isVisible())
        return;
    // Set before olhar_ runs, because olhar_ may process events and let the timer fire again for
    // this same window.
    atual_ = modal;
    ++vistas_;
    if (olhar_)
        olhar_(*modal);
    // olhar_ may have deleted the window; atual_ is then null, whereas modal would dangle.
    if (atual_ && atual_->isVisible())
        atual_->close();
}

void JanelaTeste::SetUp() {
    CicloTeste::SetUp();
    // The window makes its own controller.
    controller.reset();
    portaTorfresma = portaLivre();
    executarSql(QStringLiteral("UPDATE korvo_pcp.linha_producao SET port_automatizacao = %1 WHERE "
                               "id_linha_producao = 3")
                    .arg(portaTorfresma));
    criarJanela(&avisos);
}

// The window goes first, while the database it was built on is still there. The language belongs
// to the shared data module and would otherwise carry over into the next test.
void JanelaTeste::TearDown() {
    fechar();
    DataModule_Library->siLangDispatcher_Main.setActiveLanguage(1);
    CicloTeste::TearDown();
}

void JanelaTeste::criarJanela(korvo::OperatorNotifier* notificador) {
    fechar();
    janela = new TF_ProducaoAutomatizada(DataModule_Library->Database1, notificador);
    janela->controller().setPausaConfirmacao(std::chrono::milliseconds(0));
}

void JanelaTeste::mostrar() {
    janela->resize(1500, 800);
    janela->show();
    QCoreApplication::processEvents();
}

void JanelaTeste::fechar() {
    if (!janela)
        return;
    janela->Encerrar();
    // A failed expectation does not return, so the window is deleted even when the wait runs out.
    // The QPointer is null afterwards, which makes a second fechar do nothing.
    EXPECT_TRUE(esperar([this] { return janela->foiLiberada(); })) << "the window was not released";
    delete janela.data();
}

void JanelaTeste::escolherNaLista(const QString& descricao) {
    const int indice = janela->DBLookupComboBox1->findText(descricao);
    // The assertion leaves only this helper, not the test that called it; the list then keeps its
    // old choice.
    ASSERT_GE(indice, 0) << descricao.toStdString();
    janela->DBLookupComboBox1->setCurrentIndex(indice);
}

void JanelaTeste::pressionar(Qt::Key tecla, QWidget* alvo) {
    // Without a target the key goes to the widget that has the focus in the window, or to the
    // window itself when none has it.
    if (!alvo)
        alvo = janela->focusWidget() ? janela->focusWidget() : janela.data();
    QKeyEvent evento(QEvent::KeyPress, tecla, Qt::NoModifier);
    QCoreApplication::sendEvent(alvo, &evento);
}

void JanelaTeste::registrar(int id, int linha, const QString& mensagem) {
    korvo::db::Query q(*connection,
                       QStringLiteral("INSERT INTO korvo_pcp.producao_automatica "
                                      "(id_producao_automatica, id_linha_producao, data_criacao, "
                                      "mensagem_erro, origem_automatica) VALUES (:id, :linha, "
                                      "SYSDATE, :mensagem, 1)"));
    q.setParam(QStringLiteral("id"), id).setParam(QStringLiteral("linha"), linha);
    q.setParam(QStringLiteral("mensagem"), mensagem);
    q.execSql();
}

void JanelaTeste::usarIdioma(int idioma) {
    DataModule_Library->siLangDispatcher_Main.setActiveLanguage(idioma);
}

void JanelaTeste::guardarCaptura(const QImage& imagem, const char* nome) {
    const QString pasta = qEnvironmentVariable("KORVO_SCREENSHOT_DIR");
    if (pasta.isEmpty())
        return;
    QDir().mkpath(pasta);
    EXPECT_TRUE(imagem.save(
        QDir(pasta).filePath(QString::fromLatin1(nome) + QStringLiteral(".png")), "PNG"));
}

// Under the leak checker: fontconfig keeps its configuration for the life of the process and
// never frees it; Qt loads it with the first text a window draws.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
