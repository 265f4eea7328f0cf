#pragma once

#include "CicloTeste.h"
#include "station/TF_ProducaoAutomatizada.h"

#include <QImage>
#include <QPointer>
#include <QTimer>

#include <functional>

// Hands every modal window that opens while it lives to olhar, then closes it (unless olhar
// did).
class JanelasModais {
public:
    using Olhar = std::function<void(QWidget& modal)>;
    explicit JanelasModais(Olhar olhar = {});
    ~JanelasModais();
    int vistas() const { return vistas_; }

private:
    void verificar();

    Olhar olhar_;
    QTimer timer_;
    QPointer<QWidget> atual_;
    int vistas_ = 0;
};

// The station window over a copy of the demo database (Torfresma line 3 listening on a free
// port, labels to a network printer), drawn offscreen; the operator's messages are recorded
// unless a test gives the window its own dialogs.
class JanelaTeste : public CicloTeste {
protected:
    static void SetUpTestSuite() {}
    void SetUp() override;
    void TearDown() override;

    // A new window (the previous one closed first); notificador nullptr: its own dialogs.
    void criarJanela(korvo::OperatorNotifier* notificador);
    void mostrar();
    // Closes the window and waits until it is released.
    void fechar();
    korvo::station::StationController& estacao() const { return janela->controller(); }
    void escolherNaLista(const QString& descricao);
    void pressionar(Qt::Key tecla, QWidget* alvo = nullptr);
    void registrar(int id, int linha, const QString& mensagem);
    // The window's screen language for this test (1 again afterwards).
    void usarIdioma(int idioma);

    // Saves the image as NAME.png in KORVO_SCREENSHOT_DIR when that is set (the project's
    // screenshots).
    static void guardarCaptura(const QImage& imagem, const char* nome);

    quint16 portaTorfresma = 0;
    QPointer<korvo::station::TF_ProducaoAutomatizada> janela;
};
