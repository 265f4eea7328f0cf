#include "JanelaTeste.h"

#include "dialogs/ApplicationExceptions.h"
#include "dialogs/TF_Erro.h"
#include "dialogs/TF_MensagemPadrao.h"
#include "dialogs/TF_Preview.h"
#include "platform/db/Query.h"
#include "station/RegistrosProducaoModel.h"
#include "station/StationController.h"
#include "station/TThreadLeitura.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTableView>
#include <QTcpSocket>
#include <QToolButton>
#include <QWindow>

#include <atomic>
#include <thread>

using korvo::Variant;
using korvo::dialogs::ApplicationExceptions;
using korvo::station::RegistrosProducaoModel;
using korvo::station::TF_ProducaoAutomatizada;

namespace {

const QString kCaixaUsada =
    QStringLiteral("ERROR_0005: Código com etiqueta de caixa gerada (Caixa já utilizada)");
const QString kErroImpressao = QStringLiteral("ERROR_9992: Erro na impressão da etiqueta testeira");
const QString kAceita = QStringLiteral("Gerado Lote Entrada");

// The Torfresma equipment of line 3: it connects to the station and sends station strings.
class Torfresma {
public:
    explicit Torfresma(quint16 porta) : porta_(porta) {}
    bool conectar() { return CicloTeste::esperarConexao(socket_, porta_); }
    void enviar(const QString& texto) {
        socket_.write(texto.toLatin1());
        socket_.flush();
    }

private:
    quint16 porta_;
    QTcpSocket socket_;
};

bool temBordaDeFechar(const QWidget& janela) {
    return janela.windowFlags().testFlag(Qt::WindowSystemMenuHint) &&
           janela.windowFlags().testFlag(Qt::WindowCloseButtonHint);
}

} // namespace

class JanelaEstacao : public JanelaTeste {
protected:
    // The cycle runs on line 3 with the equipment connected.
    void iniciarTorfresma() {
        escolherNaLista(QStringLiteral("ESTEIRA TORFRESMA - DESOSSA"));
        janela->btnInicio->click();
        ASSERT_TRUE(estacao().executando()) << diagnosticoJanela();
        equipamento = std::make_unique<Torfresma>(portaTorfresma);
        ASSERT_TRUE(equipamento->conectar()) << diagnosticoJanela();
    }
    void pararEEsperar() {
        if (estacao().executando())
            janela->btnInicio->click();
        EXPECT_TRUE(esperar([this] { return estacao().ciclosAtivos() == 0; }));
    }
    std::string diagnosticoJanela() const {
        QStringList linhas = estacao().monitorLog();
        for (const korvo::RecordingNotifier::Call& aviso : avisos.calls())
            linhas.append(QStringLiteral("AVISO: ") + aviso.text);
        return linhas.join(QLatin1Char('\n')).toStdString();
    }
    // The colour drawn in the middle of an empty cell of the row (the description column of a
    // record without a pre-label is empty).
    QColor corDesenhada(int linha) {
        QTableView* grade = janela->cxGrid1DBTableView1;
        grade->clearSelection();
        grade->setCurrentIndex({});
        const QRect celula = grade->visualRect(grade->model()->index(linha, 3));
        const QImage imagem = grade->viewport()->grab().toImage();
        return imagem.pixelColor(celula.center());
    }

    std::unique_ptr<Torfresma> equipamento;
};

TEST_F(JanelaEstacao, ShowsTheStationReadyToStartWithItsControlsAndLegend) {
    EXPECT_EQ(janela->edtprogresso->text(), QStringLiteral("Parado"));
    EXPECT_EQ(janela->edtprogresso->palette().color(QPalette::Text), QColor(Qt::red));
    mostrar();
    // The first line of the list (by description) is Aplipack's: the serial caption.
    EXPECT_EQ(janela->windowTitle(),
              QStringLiteral("Produção Automática - Conexão Balança/Leitor Serial"));
    EXPECT_EQ(janela->DBLookupComboBox1->count(), 9);
    EXPECT_EQ(janela->DBLookupComboBox1->currentText(),
              QStringLiteral("ESTEIRA APLIPACK - MIÚDOS"));
    EXPECT_GE(janela->DBLookupComboBox1->findText(QStringLiteral("TODAS")), 0);
    EXPECT_EQ(janela->DBLookupComboBox1->font().pixelSize(), 20);
    EXPECT_EQ(janela->cxDateEdit1->date(), QDate(2026, 12, 15));
    EXPECT_EQ(janela->edtestacao->text(), QStringLiteral("DEMO"));
    EXPECT_TRUE(janela->edtestacao->isReadOnly());
    EXPECT_EQ(janela->edtprogresso->text(), QStringLiteral("Aguardando iniciar o processo..."));
    EXPECT_EQ(janela->edtprogresso->palette().color(QPalette::Text), QColor(Qt::black));
    EXPECT_EQ(janela->edtprogresso->font().pixelSize(), 32);
    EXPECT_EQ(janela->btnInicio->text(), QStringLiteral("Iniciar"));
    EXPECT_EQ(janela->corPainelInicio(), QColor(0x00, 0x80, 0x00));
    EXPECT_TRUE(janela->pnInicio->isEnabled());
    EXPECT_TRUE(temBordaDeFechar(*janela));
    EXPECT_EQ(janela->btnatualizar->toolTip(), QStringLiteral("Atualiza Informações"));
    EXPECT_EQ(janela->btnTabelaErros->toolTip(), QStringLiteral("Tabela de Erros PLC/ERP"));
    EXPECT_FALSE(estacao().timerThreadAtivo());

    EXPECT_EQ(janela->lbLegendas->text(), QStringLiteral("Legendas:"));
    EXPECT_EQ(janela->pnERROR_9999->palette().color(QPalette::Window), QColor(0xFF, 0x75, 0x75));
    EXPECT_EQ(janela->lbErrosGerais->text(), QStringLiteral("Erros gerais"));
    EXPECT_EQ(janela->pnERROR_0005->palette().color(QPalette::Window), QColor(0xFF, 0xFF, 0x80));
    EXPECT_EQ(janela->lbCaixaUsada->text(), QStringLiteral("Caixa já utilizada"));
    for (QWidget* oculto :
         {static_cast<QWidget*>(janela->lbF10), static_cast<QWidget*>(janela->lbPararAsuan),
          static_cast<QWidget*>(janela->cbReiniciaThread),
          static_cast<QWidget*>(janela->cbMonitorar), static_cast<QWidget*>(janela->pnlLog),
          static_cast<QWidget*>(janela->mmMonitorar)})
        EXPECT_FALSE(oculto->isVisible()) << oculto->objectName().toStdString();
    EXPECT_FALSE(janela->cbReiniciaThread->isChecked());
    EXPECT_FALSE(janela->cbMonitorar->isChecked());

    const struct {
        const char* titulo;
        int largura;
    } colunas[] = {{"Registro", 145},  {"Serial", 64}, {"Produto", 66},      {"Descrição", 250},
                   {"Peso Bruto", 79}, {"Tara", 56},   {"Peso Liquido", 79}, {"Qtd", 49},
                   {"OP", 80},         {"Número", 98}, {"Mensagem", 400}};
    QTableView* grade = janela->cxGrid1DBTableView1;
    ASSERT_EQ(grade->model()->columnCount(), static_cast<int>(std::size(colunas)));
    for (int i = 0; i < grade->model()->columnCount(); ++i) {
        EXPECT_EQ(grade->model()->headerData(i, Qt::Horizontal).toString(),
                  QString::fromUtf8(colunas[i].titulo));
        EXPECT_EQ(grade->columnWidth(i), colunas[i].largura) << colunas[i].titulo;
    }
    EXPECT_EQ(grade->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(grade->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(grade->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

// Without a line, a date or a workstation the button is grey and disabled and F10 does nothing;
// with all three it is green again.
TEST_F(JanelaEstacao, StartButtonAndF10NeedALineADateAndAWorkstation) {
    mostrar();
    const struct {
        const char* falta;
        std::function<void()> tirar;
        std::function<void()> repor;
    } casos[] = {
        {"line", [this] { janela->DBLookupComboBox1->setCurrentIndex(-1); },
         [this] { escolherNaLista(QStringLiteral("ESTEIRA TORFRESMA - DESOSSA")); }},
        {"date",
         [this] {
             janela->cxDateEdit1->setFocus();
             pressionar(Qt::Key_Delete, janela->cxDateEdit1);
         },
         [this] { janela->cxDateEdit1->setDate(QDate(2026, 12, 15)); }},
        {"workstation", [this] { estacao().setEstacao(QString()); },
         [this] { estacao().setEstacao(QStringLiteral("DEMO")); }},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.falta);
        caso.tirar();
        EXPECT_FALSE(estacao().inicioHabilitado());
        EXPECT_FALSE(janela->pnInicio->isEnabled());
        EXPECT_FALSE(janela->btnInicio->isEnabled());
        EXPECT_EQ(janela->corPainelInicio(), QColor(0xA0, 0xA0, 0xA4));
        pressionar(Qt::Key_F10);
        janela->btnInicio->click();
        EXPECT_FALSE(estacao().executando());
        EXPECT_EQ(estacao().ciclosAtivos(), 0);
        caso.repor();
        EXPECT_TRUE(janela->pnInicio->isEnabled());
        EXPECT_EQ(janela->corPainelInicio(), QColor(0x00, 0x80, 0x00));
    }
    EXPECT_EQ(estacao().dataProducao(), 46371.0);
}

TEST_F(JanelaEstacao, F10StartsAndStopsAndTheWindowFollowsTheCycle) {
    mostrar();
    escolherNaLista(QStringLiteral("ESTEIRA TORFRESMA - DESOSSA"));
    pressionar(Qt::Key_F10, janela->DBLookupComboBox1);
    ASSERT_TRUE(estacao().executando()) << diagnosticoJanela();
    EXPECT_EQ(janela->btnInicio->text(), QStringLiteral("Parar"));
    EXPECT_EQ(janela->corPainelInicio(), QColor(0xCC, 0x00, 0x00));
    EXPECT_TRUE(janela->pnInicio->isEnabled());
    EXPECT_FALSE(janela->DBLookupComboBox1->isEnabled());
    EXPECT_FALSE(janela->cxDateEdit1->isEnabled());
    EXPECT_FALSE(temBordaDeFechar(*janela));
    EXPECT_FALSE(estacao().timerThreadAtivo()); // only Asuan lines rebuild their link
    EXPECT_TRUE(esperar([this] {
        return janela->edtprogresso->text() == QStringLiteral("ERP Disponível - Aguardando...");
    }));
    EXPECT_EQ(janela->edtprogresso->palette().color(QPalette::Text), QColor(Qt::black));

    pressionar(Qt::Key_F10);
    EXPECT_FALSE(estacao().executando());
    EXPECT_EQ(janela->btnInicio->text(), QStringLiteral("Iniciar"));
    EXPECT_EQ(janela->corPainelInicio(), QColor(0x00, 0x80, 0x00));
    EXPECT_TRUE(janela->DBLookupComboBox1->isEnabled());
    EXPECT_TRUE(janela->cxDateEdit1->isEnabled());
    EXPECT_TRUE(temBordaDeFechar(*janela));
    EXPECT_TRUE(esperar([this] { return estacao().ciclosAtivos() == 0; }));
    EXPECT_EQ(janela->edtprogresso->text(), QStringLiteral("Parado"));
    EXPECT_EQ(janela->edtprogresso->palette().color(QPalette::Text), QColor(Qt::red));
}

// The operator cannot close a running station (nor can a window manager's close key); stopped,
// it closes and is released once its cycle has ended. The library's own shutdown closes it
// while running, stopping the cycle first.
TEST_F(JanelaEstacao, ClosingIsRefusedWhileRunningAndFreesTheWindowAfterStop) {
    mostrar();
    iniciarTorfresma();
    EXPECT_FALSE(janela->close());
    EXPECT_TRUE(janela->isVisible());
    EXPECT_TRUE(estacao().executando());
    EXPECT_FALSE(janela->foiLiberada());

    janela->btnInicio->click();
    EXPECT_TRUE(janela->close());
    EXPECT_FALSE(janela->isVisible());
    EXPECT_TRUE(esperar([this] { return janela->foiLiberada(); }));
    EXPECT_EQ(estacao().ciclosAtivos(), 0);

    criarJanela(&avisos);
    mostrar();
    iniciarTorfresma();
    janela->Encerrar();
    EXPECT_FALSE(janela->isVisible());
    EXPECT_TRUE(esperar([this] { return janela->foiLiberada(); })) << diagnosticoJanela();
    EXPECT_EQ(estacao().ciclosAtivos(), 0);
}

TEST_F(JanelaEstacao, RowsAreColouredByTheCodeOfTheirMessage) {
    mostrar();
    registrar(900001, 3, kCaixaUsada);
    registrar(900002, 3, kErroImpressao);
    registrar(900003, 3, kAceita);
    escolherNaLista(QStringLiteral("ESTEIRA TORFRESMA - DESOSSA"));
    janela->btnatualizar->click();
    RegistrosProducaoModel& modelo = janela->registros();
    ASSERT_EQ(modelo.rowCount(), 3);
    const QColor branco = janela->cxGrid1DBTableView1->palette().color(QPalette::Base);
    for (int linha = 0; linha < 3; ++linha) {
        const QString mensagem = modelo.valor(linha, QStringLiteral("mensagem")).toText();
        SCOPED_TRACE(mensagem.toStdString());
        const QColor esperada = mensagem == kCaixaUsada      ? QColor(0xFF, 0xFF, 0x80)
                                : mensagem == kErroImpressao ? QColor(0xFF, 0x75, 0x75)
                                                             : branco;
        EXPECT_EQ(corDesenhada(linha), esperada);
    }
    guardarCaptura(janela->grab().toImage(), "janela-cores");
}

TEST(RegistrosProducaoModelo, ColourOfAMessageFollowsTheCodeAfterError) {
    const QColor amarelo(0xFF, 0xFF, 0x80);
    const QColor vermelho(0xFF, 0x75, 0x75);
    const struct {
        Variant mensagem;
        QColor cor;
    } casos[] = {
        {Variant(kCaixaUsada), amarelo},
        {Variant(kErroImpressao), vermelho},
        {Variant(QStringLiteral("ERROR_0001: Não leitura de pré-etiqueta na balança")), vermelho},
        {Variant(QStringLiteral("ERROR_0004: Código não gerado")), vermelho},
        {Variant(QStringLiteral("ERROR_0006: Código sem ordem de produção")), vermelho},
        {Variant(QStringLiteral("  ERROR_0005: com brancos\r\n")), amarelo},
        {Variant(QStringLiteral("ERROR_0000: sem código")), QColor()},
        {Variant(QStringLiteral("ERROR_ABCD: código que não é número")), QColor()},
        {Variant(kAceita), QColor()},
        {Variant(QString()), QColor()},
        {Variant::null(), QColor()},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(RegistrosProducaoModel::corDaMensagem(caso.mensagem), caso.cor)
            << caso.mensagem.toText().toStdString();
}

TEST(RegistrosProducaoModelo, WeightsDatesAndNumbersAsTheGridShowsThem) {
    using Formato = RegistrosProducaoModel::Formato;
    const struct {
        Variant valor;
        Formato formato;
        const char* texto;
    } casos[] = {
        {Variant(1234.5), Formato::Peso, "1.234,500"},
        {Variant(20.8), Formato::Peso, "20,800"},
        {Variant(-0.8), Formato::Peso, "-0,800"},
        {Variant(0.0), Formato::Peso, "0,000"},
        {Variant::null(), Formato::Peso, ""},
        {Variant::dateTime(46371.5), Formato::DataHora, "15/12/2026 12:00:00"},
        {Variant(1003), Formato::Numero, "1003"},
        {Variant(QStringLiteral("00000005007")), Formato::Texto, "00000005007"},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(RegistrosProducaoModel::formatar(caso.valor, caso.formato),
                  QString::fromUtf8(caso.texto));
}

TEST_F(JanelaEstacao, AllLinesListsEveryLinesRecordsOfTheDayInBlocksOf28) {
    mostrar();
    for (int i = 0; i < 30; ++i)
        registrar(900100 + i, 2 + i % 2, kErroImpressao);
    escolherNaLista(QStringLiteral("TODAS"));
    janela->btnatualizar->click();
    RegistrosProducaoModel& modelo = janela->registros();
    EXPECT_EQ(modelo.totalRegistros(), 30);
    EXPECT_EQ(modelo.valor(0, QStringLiteral("id_producao_automatica")).toInt64(), 900129);
    // The grid takes the rows a block at a time, as it scrolls to them.
    EXPECT_LE(modelo.rowCount(), 30);
    while (modelo.canFetchMore({}))
        modelo.fetchMore({});
    EXPECT_EQ(modelo.rowCount(), 30);

    escolherNaLista(QStringLiteral("ESTEIRA TORFRESMA - DESOSSA"));
    janela->btnatualizar->click();
    EXPECT_EQ(modelo.totalRegistros(), 15);
    janela->cxDateEdit1->setDate(QDate(2026, 12, 14));
    janela->btnatualizar->click();
    EXPECT_EQ(modelo.totalRegistros(), 0);
}

TEST_F(JanelaEstacao, MonitorShowsTimedLinesOnlyWhileChecked) {
    mostrar();
    estacao().Monitoragem(QStringLiteral("ignorada"));
    EXPECT_TRUE(janela->mmMonitorar->toPlainText().isEmpty());
    EXPECT_FALSE(janela->pnlLog->isVisible());

    janela->cbMonitorar->setChecked(true);
    EXPECT_TRUE(janela->pnlLog->isVisible());
    EXPECT_TRUE(janela->mmMonitorar->isVisible());
    estacao().Monitoragem(QStringLiteral("Inicio GetValue"));
    const QRegularExpression linha(
        QStringLiteral("^\\d{2}/\\d{2}/\\d{4} \\d{2}:\\d{2}:\\d{2}:\\d{3}: Inicio GetValue$"));
    EXPECT_TRUE(linha.match(janela->mmMonitorar->toPlainText()).hasMatch())
        << janela->mmMonitorar->toPlainText().toStdString();

    janela->cbMonitorar->setChecked(false);
    EXPECT_FALSE(janela->pnlLog->isVisible());
    estacao().Monitoragem(QStringLiteral("de novo ignorada"));
    EXPECT_FALSE(janela->mmMonitorar->toPlainText().contains(QStringLiteral("ignorada")));
}

// A product code with letters ends the cycle through its error path. Unchecked (the default),
// the window stays stopped; checked, a new cycle takes over at once.
TEST_F(JanelaEstacao, RestartAfterAnErrorOnlyWhenAsked) {
    executarSql(QStringLiteral(
        "UPDATE korvo_ven.produto SET dias_validade = NULL WHERE codigo_produto = 100103"));
    mostrar();
    janela->cbMonitorar->setChecked(true);
    for (const bool reiniciar : {false, true}) {
        SCOPED_TRACE(reiniciar ? "restart" : "no restart");
        janela->cbReiniciaThread->setChecked(reiniciar);
        const int antes = static_cast<int>(registros().size());
        iniciarTorfresma();
        const korvo::station::TThreadLeitura* primeiro = estacao().cicloAtual();
        // A product without shelf life anywhere: its stock entry cannot be stored.
        equipamento->enviar(reiniciar ? QStringLiteral("0001001030000030014R1004%10500g")
                                      : QStringLiteral("0001001030000030013R1004%10500g"));
        ASSERT_TRUE(esperarRegistros(antes + 1)) << diagnosticoJanela();
        if (!reiniciar) {
            EXPECT_TRUE(esperar([this] { return estacao().ciclosAtivos() == 0; }));
            EXPECT_FALSE(estacao().executando());
            EXPECT_EQ(janela->edtprogresso->text(), QStringLiteral("Parado"));
            EXPECT_EQ(janela->edtprogresso->palette().color(QPalette::Text), QColor(Qt::red));
            EXPECT_EQ(janela->btnInicio->text(), QStringLiteral("Iniciar"));
            EXPECT_TRUE(temBordaDeFechar(*janela));
            continue;
        }
        // The failed cycle is still closing for a while: wait for the one that replaces it.
        ASSERT_TRUE(esperar([&] {
            const korvo::station::TThreadLeitura* ciclo = estacao().cicloAtual();
            return estacao().executando() && ciclo && ciclo != primeiro && ciclo->isRunning();
        })) << diagnosticoJanela();
        EXPECT_EQ(janela->btnInicio->text(), QStringLiteral("Parar"));
        EXPECT_FALSE(temBordaDeFechar(*janela));
        // The new cycle listens again and takes the next box.
        equipamento = std::make_unique<Torfresma>(portaTorfresma);
        ASSERT_TRUE(equipamento->conectar()) << diagnosticoJanela();
        equipamento->enviar(QStringLiteral("0001001010000030009R1004%20800g"));
        ASSERT_TRUE(esperarRegistros(antes + 2)) << diagnosticoJanela();
        EXPECT_EQ(registros().last().mensagem, kAceita);
        pararEEsperar();
    }
}

// The screen speaks the host's language; what the station records, sends and compares stays
// Portuguese.
TEST_F(JanelaEstacao, SpanishAndEnglishOnScreenWhileRecordedTextsStayPortuguese) {
    const struct {
        int idioma;
        const char* linha;
        const char* iniciar;
        const char* parar;
        const char* aguardando;
        const char* parado;
        const char* registro;
        const char* legenda;
        const char* titulo;
    } casos[] = {
        {2, "Línea de Producción", "Iniciar", "Detener", "Esperando iniciar el proceso...",
         "Detenido", "Registro",
         "Leyendas:", "Producción Automática - Conexión Balanza/Lector Serial"},
        {3, "Production Line", "Start", "Stop", "Waiting to start the process...", "Stopped",
         "Record", "Legend:", "Automatic Production - Scale/Serial Reader Connection"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.idioma);
        usarIdioma(caso.idioma);
        criarJanela(&avisos);
        mostrar();
        EXPECT_EQ(janela->Label1->text(), QString::fromUtf8(caso.linha));
        EXPECT_EQ(janela->btnInicio->text(), QString::fromUtf8(caso.iniciar));
        EXPECT_EQ(janela->edtprogresso->text(), QString::fromUtf8(caso.aguardando));
        EXPECT_EQ(janela->lbLegendas->text(), QString::fromUtf8(caso.legenda));
        EXPECT_EQ(janela->windowTitle(), QString::fromUtf8(caso.titulo));
        EXPECT_EQ(janela->cxGrid1DBTableView1->model()->headerData(0, Qt::Horizontal).toString(),
                  QString::fromUtf8(caso.registro));
        EXPECT_EQ(estacao().edtprogresso(), QStringLiteral("Aguardando iniciar o processo..."));

        janela->cbMonitorar->setChecked(true);
        iniciarTorfresma();
        EXPECT_EQ(janela->btnInicio->text(), QString::fromUtf8(caso.parar));
        pararEEsperar();
        EXPECT_EQ(janela->edtprogresso->text(), QString::fromUtf8(caso.parado));
        // The red follows the state, not the caption.
        EXPECT_EQ(janela->edtprogresso->palette().color(QPalette::Text), QColor(Qt::red));
        EXPECT_TRUE(
            janela->mmMonitorar->toPlainText().contains(QStringLiteral(": Finalizando Processo")));

        registrar(900200 + caso.idioma, 3, kCaixaUsada);
        janela->btnatualizar->click();
        EXPECT_EQ(janela->registros().valor(0, QStringLiteral("mensagem")).toText(), kCaixaUsada);
        if (caso.idioma == 3)
            guardarCaptura(janela->grab().toImage(), "janela-ingles");
    }
}

TEST_F(JanelaEstacao, ErrorTableOpensInThePreviewWithTheCompanyLogoOnEveryPage) {
    // A logo in pure blue, easy to find on the page.
    QImage logo(240, 90, QImage::Format_RGB32);
    logo.fill(Qt::white);
    {
        QPainter pintor(&logo);
        pintor.fillRect(logo.rect().adjusted(4, 4, -4, -4), QColor(0, 0, 255));
        pintor.setPen(Qt::white);
        pintor.setFont(QFont(QStringLiteral("DejaVu Sans"), 16, QFont::Bold));
        pintor.drawText(logo.rect(), Qt::AlignCenter, QStringLiteral("FRIGORÍFICO\nDEMO"));
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(logo.save(&buffer, "PNG"));
    korvo::db::Query gravar(*connection, QStringLiteral("UPDATE korvo_fis.empresa SET logotipo = "
                                                        ":logo WHERE codigo_empresa = 1"));
    gravar.setParam(QStringLiteral("logo"), Variant::bytes(png));
    gravar.execSql();

    mostrar();
    int paginas = 0;
    bool logoNaPagina = false;
    QString titulo;
    JanelasModais modais([&](QWidget& modal) {
        auto* preview = qobject_cast<korvo::dialogs::TF_Preview*>(&modal);
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(preview->parentWidget(), janela.data());
        preview->setWindowState(Qt::WindowNoState);
        preview->resize(1100, 1000);
        QCoreApplication::processEvents();
        preview->SpeedButton3Click();
        preview->verticalBar()->setValue(preview->pageTopPosition(1));
        QCoreApplication::processEvents();
        paginas = preview->ppViewer1->pageCount();
        titulo = preview->windowTitle();
        const QImage imagem = preview->grab().toImage();
        for (int y = 0; y < imagem.height() && !logoNaPagina; y += 2)
            for (int x = 0; x < imagem.width() && !logoNaPagina; x += 2)
                logoNaPagina = imagem.pixelColor(x, y) == QColor(0, 0, 255);
        guardarCaptura(imagem, "tabela-erros");
        preview->B_Sair->click();
    });
    janela->btnTabelaErros->click();
    EXPECT_EQ(modais.vistas(), 1);
    EXPECT_EQ(paginas, 2); // 30 codes on Letter paper
    EXPECT_TRUE(logoNaPagina);
    EXPECT_EQ(titulo, QStringLiteral("Visualização"));
    EXPECT_TRUE(avisos.calls().isEmpty());
}

// An error in one of the window's handlers reaches the library's error dialog.
TEST_F(JanelaEstacao, ErrorInAHandlerIsShownByTheErrorDialog) {
    criarJanela(nullptr);
    korvo::dialogs::TF_Erro erro;
    ApplicationExceptions::setHandler(
        [&erro](QObject* sender, const std::exception& e) { erro.Translate(sender, e); });
    mostrar();
    executarSql(QStringLiteral("DROP TABLE korvo_pcp.producao_automatica"));
    QString memo;
    JanelasModais modais([&](QWidget& modal) {
        EXPECT_EQ(&modal, &erro);
        memo = erro.Memo1->toPlainText();
        guardarCaptura(erro.grab().toImage(), "dialogo-erro");
    });
    janela->btnatualizar->click();
    ApplicationExceptions::clearHandler();
    EXPECT_EQ(modais.vistas(), 1);
    EXPECT_FALSE(memo.isEmpty());
    EXPECT_TRUE(erro.sMensagemTecnica.contains(QStringLiteral("producao_automatica")))
        << erro.sMensagemTecnica.toStdString();
}

// The error label of a refused box, sent to a printer that is not there: the cycle's thread
// waits while the operator reads the label problem in the large message dialog.
TEST_F(JanelaEstacao, ErrorLabelProblemIsShownInTheMessageDialogOverTheWindow) {
    executarSql(QStringLiteral("UPDATE korvo_pcp.parametro_balanca SET porta_impressora_1 = "
                               "'tcp://127.0.0.1:%1'")
                    .arg(portaLivre()));
    criarJanela(nullptr);
    mostrar();
    escolherNaLista(QStringLiteral("ESTEIRA TORFRESMA - DESOSSA"));
    registrar(900300, 3, kErroImpressao);
    QString texto;
    JanelasModais modais([&](QWidget& modal) {
        auto* dialogo = qobject_cast<korvo::dialogs::TF_MensagemPadrao*>(&modal);
        ASSERT_NE(dialogo, nullptr);
        texto = dialogo->lblMsg->text();
        guardarCaptura(dialogo->grab().toImage(), "dialogo-mensagem");
        dialogo->btnOk->click();
    });
    std::atomic<bool> terminou{false};
    std::thread ciclo([&] {
        estacao().ImpressaoErro(1, QStringLiteral("900300"), 0);
        terminou = true;
    });
    EXPECT_TRUE(esperar([&] { return terminou.load(); }));
    ciclo.join();
    EXPECT_GE(modais.vistas(), 1);
    EXPECT_FALSE(texto.isEmpty());
}
