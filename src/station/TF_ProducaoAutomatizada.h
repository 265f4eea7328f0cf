#pragma once

#include "station/GradeRegistros.h"
#include "station/LimitesPesoTurno.h"

#include <QColor>
#include <QWidget>

#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QAction;
class QToolButton;

namespace korvo {
class OperatorNotifier;
}

namespace korvo::db {
class Database;
}

namespace korvo::station {

class PainelEtiqueta;
class PainelTurno;
class RegistrosProducaoModel;
class RelatorioTabelaErros;
class StationController;

// The window of one automated production station over its controller: the operator picks the
// line, checks the date and the workstation, starts and stops the reading cycle (button or
// F10), follows its progress and the day's records coloured by error, and prints the table of
// error codes. While a cycle runs the window has no system menu and cannot be closed by the
// operator; once closed it is released only after its last cycle has ended.
class TF_ProducaoAutomatizada : public QWidget {
    Q_OBJECT
public:
    static const QColor kCorIniciar;
    static const QColor kCorParar;
    static const QColor kCorDesabilitado;

    // notificador: where the operator's messages go; the window's own dialogs when nullptr.
    explicit TF_ProducaoAutomatizada(db::Database& database,
                                     OperatorNotifier* notificador = nullptr,
                                     QWidget* parent = nullptr);
    ~TF_ProducaoAutomatizada() override;

    StationController& controller() const { return *controller_; }
    RegistrosProducaoModel& registros() const { return *modelo_; }

    // Shows the window maximised and returns when it has been closed and released.
    void ShowModal();
    // Shows the window maximised and returns at once; it frees itself once closed and released.
    void Show();
    // The line chosen when the window is shown and, with iniciar, a press on "Iniciar" right
    // after (kiosks and demos).
    void preselecionar(double idLinhaProducao, bool iniciar);
    // Closes the window even while a cycle runs (the library's own shutdown): the cycle is
    // told to stop and the window is released once it has ended.
    void Encerrar();
    // Closed, and no cycle uses the window any more.
    bool foiLiberada() const { return liberada_; }

    QLabel* Label1 = nullptr;
    QComboBox* DBLookupComboBox1 = nullptr;
    QLabel* Label2 = nullptr;
    QDateEdit* cxDateEdit1 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* edtestacao = nullptr;
    QFrame* pnInicio = nullptr;
    QPushButton* btnInicio = nullptr;
    QLineEdit* edtprogresso = nullptr;
    QToolButton* btnatualizar = nullptr;
    QToolButton* btnTabelaErros = nullptr;
    GradeRegistros* cxGrid1DBTableView1 = nullptr;
    // Shown from the grid's column menu ("Group By Box"); hidden as the grid opens.
    QLabel* cxGrid1GroupBox = nullptr;
    // Beside the grid: the last label printed (or the selected record's) and the shift figures.
    PainelEtiqueta* pnEtiqueta = nullptr;
    PainelTurno* pnTurno = nullptr;
    // "Reimprimir etiqueta" (grid row menu, Ctrl+P) for the selected record.
    QAction* actReimprimir = nullptr;
    QFrame* pnLegenda = nullptr;
    QLabel* lbLegendas = nullptr;
    QFrame* pnERROR_9999 = nullptr;
    QLabel* lbErrosGerais = nullptr;
    QFrame* pnERROR_0005 = nullptr;
    QLabel* lbCaixaUsada = nullptr;
    QLabel* lbF10 = nullptr;
    QLabel* lbPararAsuan = nullptr;
    QCheckBox* cbReiniciaThread = nullptr;
    QCheckBox* cbMonitorar = nullptr;
    QFrame* pnlLog = nullptr;
    QPlainTextEdit* mmMonitorar = nullptr;

    // The colour of the start/stop panel.
    QColor corPainelInicio() const;
    // A text of the station (progress, caption) as the operator reads it in the screen language.
    static QString traduzir(const QString& texto);

signals:
    // After the window was closed, once no cycle uses it.
    void liberada();

public slots:
    void FormShow();
    void btnInicioClick();
    // True when the key was used (F10 while the start/stop button can be pressed).
    bool FormKeyDown(QKeyEvent* key);
    // The Asuan line's 25-minute rebuild (the controller's timer runs it while an Asuan cycle
    // runs): a stop and a start in a row.
    void TimerThreadTimer();
    void btnatualizarClick();
    void btnTabelaErrosClick();
    // Sends the selected record's label again (its box's, or its error label).
    void ReimprimirEtiquetaClick();
    void cbMonitorarClick();
    void DBLookupComboBox1CloseUp();
    void cxDateEdit1PropertiesEditValueChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* criarTopo();
    QWidget* criarPainelInicio();
    QWidget* criarGradeEBotoes();
    QWidget* criarLegenda();
    QWidget* criarLog();
    QWidget* criarColunaDireita();
    void ligarGrade();
    void registrosAtualizados();
    void registroSelecionado();
    double idRegistroSelecionado() const;
    void criarControles();
    void ligarController();
    void retraduzir();

    void AtualizarBotaoInicio();
    void edtprogressoChange(const QString& texto);
    void aplicarBordas(bool executando);
    void preencherLinhas();
    void mostrarDataProducao();
    void ppRListErrorBeforePrint(RelatorioTabelaErros& relatorio);
    void aoLiberar();
    void mostrarMaximizada();
    void aplicarPreselecao();

    std::unique_ptr<OperatorNotifier> notificadorProprio_;
    std::unique_ptr<StationController> controller_;
    RegistrosProducaoModel* modelo_ = nullptr;
    LimitesPesoTurno limitesPeso_;
    bool mostrada_ = false;
    bool preenchendo_ = false;
    bool liberarAoFechar_ = false;
    bool liberada_ = false;
    bool encerrando_ = false;
    bool temPreselecao_ = false;
    double linhaPreselecionada_ = 0;
    bool iniciarPreselecao_ = false;
    double registroMostrado_ = -1;
};

} // namespace korvo::station
