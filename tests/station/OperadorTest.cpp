// What the operator sees beside the grid and does from it: the label preview, the shift
// figures and the reprint, on the Torfresma line with its labels going to a network printer.

#include "JanelaTeste.h"

#include "host/TDataModule_Library.h"
#include "platform/db/Query.h"
#include "station/FigurasTurno.h"
#include "station/LimitesPesoTurno.h"
#include "station/PainelEtiqueta.h"
#include "station/RegistrosProducaoModel.h"
#include "station/StationController.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTcpSocket>

using korvo::station::FigurasTurno;
using korvo::station::LimitesPesoTurno;
using korvo::station::PainelEtiqueta;
using korvo::station::RegistrosProducaoModel;

namespace {

QByteArray caixa(int preEtiqueta, int gramas) {
    return QStringLiteral("000100101%1R1004")
               .arg(preEtiqueta, 10, 10, QLatin1Char('0'))
               .toLatin1() +
           '%' + QByteArray::number(gramas) + "g\r\n";
}

class Operador : public JanelaTeste {
protected:
    // The boxes through the running cycle of line 3, then the cycle stopped and the grid read.
    // registrosPorCaixa: the records each box leaves (three for a box whose label failed).
    void produzir(const QList<QByteArray>& caixas, int registrosPorCaixa = 1) {
        mostrar();
        escolherNaLista(QStringLiteral("ESTEIRA TORFRESMA - DESOSSA"));
        janela->btnInicio->click();
        ASSERT_TRUE(estacao().executando()) << diagnostico();
        QTcpSocket equipamento;
        ASSERT_TRUE(esperarConexao(equipamento, portaTorfresma));
        int n = 0;
        for (const QByteArray& texto : caixas) {
            equipamento.write(texto);
            equipamento.flush();
            n += registrosPorCaixa;
            ASSERT_TRUE(esperarRegistros(n)) << texto.toStdString() << diagnostico();
        }
        janela->btnInicio->click();
        ASSERT_TRUE(esperar([this] { return estacao().ciclosAtivos() == 0; }));
        janela->btnatualizarClick();
        // The reprints' lines from here on.
        janela->cbMonitorar->setChecked(true);
    }
    bool monitorou(const QString& trecho) const {
        return estacao().monitorLog().filter(trecho).size() == 1;
    }
    // The window owns the controller: its monitor log and the operator's messages.
    std::string diagnostico() const {
        QStringList linhas = estacao().monitorLog();
        for (const korvo::RecordingNotifier::Call& aviso : avisos.calls())
            linhas.append(QStringLiteral("AVISO: ") + aviso.text);
        return linhas.join(QLatin1Char('\n')).toStdString();
    }
    int linhaDaMensagem(const QString& inicio) const {
        const auto* modelo =
            qobject_cast<RegistrosProducaoModel*>(janela->cxGrid1DBTableView1->model());
        for (int r = 0; r < modelo->totalRegistros(); ++r)
            if (modelo->valor(r, QStringLiteral("mensagem")).toText().startsWith(inicio))
                return r;
        return -1;
    }
    QString numeroCaixa(int preEtiqueta) {
        korvo::db::Query q(
            *connection, QStringLiteral("SELECT le.numero_caixa FROM korvo_pcp.producao_automatica "
                                        "pa JOIN korvo_pcp.lote_entrada le ON le.id_lote_entrada "
                                        "= pa.id_lote_entrada WHERE pa.id_pre_etiqueta = %1")
                             .arg(preEtiqueta));
        q.open();
        return q.field(QStringLiteral("numero_caixa")).asString();
    }
};

// The last label printed shows beside the grid; a selected row shows its own label, made again
// without printing; "Reimprimir etiqueta" sends it again with the same box number and the
// monitor log says so. A refusal on a line that prints no error labels has nothing to reprint.
TEST_F(Operador, PreviewAndReprintOfAStoredBox) {
    produzir({caixa(30001, 20800)});
    ASSERT_TRUE(esperar([this] { return impressora->etiquetas().size() == 1; }));
    const QString numero = numeroCaixa(30001);
    ASSERT_FALSE(numero.isEmpty());
    ASSERT_TRUE(impressora->etiquetas().first().contains(numero.toLatin1()));
    ASSERT_TRUE(esperar([this] { return !janela->pnEtiqueta->imagem().isNull(); }));
    EXPECT_EQ(janela->pnEtiqueta->origem(), PainelEtiqueta::Origem::UltimaImpressa);

    const QImage ultima = janela->pnEtiqueta->imagem();
    EXPECT_FALSE(janela->actReimprimir->isEnabled()) << "no row selected";
    janela->cxGrid1DBTableView1->selectRow(linhaDaMensagem(QStringLiteral("Gerado Lote Entrada")));
    EXPECT_TRUE(janela->actReimprimir->isEnabled());
    EXPECT_EQ(janela->pnEtiqueta->origem(), PainelEtiqueta::Origem::RegistroSelecionado);
    // The row's label made again is the label that was printed.
    EXPECT_EQ(janela->pnEtiqueta->imagem(), ultima) << janela->pnEtiqueta->aviso().toStdString();
    EXPECT_TRUE(janela->pnEtiqueta->aviso().isEmpty()) << janela->pnEtiqueta->aviso().toStdString();
    esperar([] { return false; }, 300);
    EXPECT_EQ(impressora->etiquetas().size(), 1) << "the preview printed";

    janela->actReimprimir->trigger();
    ASSERT_TRUE(esperar([this] { return impressora->etiquetas().size() == 2; })) << diagnostico();
    // The same label again: same box number, values and layout.
    EXPECT_EQ(impressora->etiquetas().at(1), impressora->etiquetas().at(0));
    ASSERT_TRUE(esperar([&] {
        return monitorou(QStringLiteral("Reimpressão da etiqueta da caixa ") + numero +
                         QStringLiteral(": concluída"));
    })) << diagnostico();
    korvo::db::Query lotes(*connection,
                           QStringLiteral("SELECT count(*) n FROM korvo_pcp.lote_entrada"));
    lotes.open();
    EXPECT_EQ(lotes.field(QStringLiteral("n")).asInteger(), 1);
    guardarCaptura(janela->grab().toImage(), "estacao-reimpressao");

    registrar(900001, 5, QStringLiteral("ERROR_0004: Código da pré-etiqueta não encontrado"));
    EXPECT_FALSE(estacao().ReimprimirEtiqueta(900001));
}

// A refused box on a line that prints error labels: its error label is sent again.
TEST_F(Operador, ReprintOfARefusedBoxsErrorLabel) {
    produzir({caixa(99999, 20800)});
    ASSERT_TRUE(esperar([this] { return impressora->etiquetas().size() == 1; })) << diagnostico();
    janela->cxGrid1DBTableView1->selectRow(linhaDaMensagem(QStringLiteral("ERROR_0004")));
    janela->actReimprimir->trigger();
    ASSERT_TRUE(esperar([this] { return impressora->etiquetas().size() == 2; })) << diagnostico();
    EXPECT_EQ(impressora->etiquetas().at(1), impressora->etiquetas().at(0));
    EXPECT_TRUE(esperar([this] {
        return monitorou(QStringLiteral("Reimpressão da etiqueta de erro do registro "));
    })) << diagnostico();
}

// The figures of the records the grid read: accepted and refused boxes, refusals by code, mean
// net weight and the give-away above the order item's minimum weight (18 kg for product 1001).
TEST_F(Operador, ShiftFiguresFromTheDaysRecords) {
    produzir({caixa(30001, 20800), caixa(30002, 19300), caixa(99999, 20000), caixa(30001, 20000),
              caixa(30003, 21000)});
    const auto* modelo =
        qobject_cast<RegistrosProducaoModel*>(janela->cxGrid1DBTableView1->model());
    // Half a minute after the records (the database clock stands at noon).
    const double agora = kHoje + 0.5 + 0.5 / (24 * 60);
    LimitesPesoTurno limites;
    const QHash<qint64, double> porRegistro =
        limites.paraRegistros(estacao().database(), kHoje, estacao().linhaSelecionada(), *modelo);
    const FigurasTurno f = FigurasTurno::calcular(*modelo, porRegistro, agora);
    EXPECT_EQ(f.dia.aceitas, 3);
    EXPECT_EQ(f.dia.recusadas, 2);
    EXPECT_EQ(f.ultimaHora.aceitas, 3);
    EXPECT_EQ(f.ultimaHora.recusadas, 2);
    EXPECT_EQ(f.dia.semEtiqueta, 0);
    EXPECT_DOUBLE_EQ(f.caixasPorMinuto(), 5.0 / 60);
    EXPECT_EQ(f.aceitasPorMinuto.back(), 3);
    EXPECT_EQ(f.recusadasPorMinuto.back(), 2);
    ASSERT_EQ(f.recusas.size(), 2);
    QStringList codigos;
    for (const FigurasTurno::Recusa& r : f.recusas)
        codigos.append(r.codigo);
    codigos.sort();
    EXPECT_EQ(codigos, (QStringList{QStringLiteral("ERROR_0004"), QStringLiteral("ERROR_0005")}));
    ASSERT_EQ(f.produtos.size(), 1);
    const FigurasTurno::Produto& p = f.produtos.first();
    EXPECT_EQ(p.caixas, 3);
    // Net weights 20.0, 18.5 and 20.2 kg (the box's 0.8 kg tare off).
    EXPECT_NEAR(p.pesoMedio, (20.0 + 18.5 + 20.2) / 3, 1e-9);
    EXPECT_EQ(p.caixasComLimite, 3);
    EXPECT_NEAR(p.sobrepeso, 2.0 + 0.5 + 2.2, 1e-9);
    EXPECT_NEAR(p.percentual, 4.7 / 54 * 100, 1e-9);

    // The grid is read after every box: the limits are asked again only for an item not seen
    // before, or for another day or line.
    executarSql(QStringLiteral("UPDATE korvo_pcp.item_tabela_pcp SET limite_minimo_peso = NULL"));
    EXPECT_EQ(
        limites.paraRegistros(estacao().database(), kHoje, estacao().linhaSelecionada(), *modelo),
        porRegistro);
    EXPECT_TRUE(
        limites
            .paraRegistros(estacao().database(), kHoje, estacao().linhaSelecionada() + 1, *modelo)
            .isEmpty());

    // A minute later than the hour: nothing in the last hour, the day unchanged.
    const FigurasTurno depois = FigurasTurno::calcular(*modelo, {}, agora + 1.0 / 24);
    EXPECT_EQ(depois.ultimaHora.aceitas + depois.ultimaHora.recusadas, 0);
    EXPECT_EQ(depois.dia.aceitas, 3);
    EXPECT_EQ(depois.produtos.first().caixasComLimite, 0);
}

// The grid's own texts (its empty-grid text, its column menu, the group box) come from the
// plant's grid translation file when one is loaded, else they are the built-in ones.
TEST_F(Operador, GridTextsFromItsTranslationFile) {
    const QString arquivo = dir.filePath(QStringLiteral("traducaodevexpress.ini"));
    QFile ini(arquivo);
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Portugues]\r\nscxGridNoDataInfoText=\"<Nenhum registro>\"\r\n"
              "cxSGridSortColumnAsc=Ordem crescente\r\ncxSGridGroupByBox=Caixa de agrupamento\r\n"
              "scxGridGroupByBoxCaption=Arraste um cabe\xc3\xa7"
              "alho aqui\r\n");
    ini.close();
    const struct {
        bool carregado;
        QString vazia, crescente, agrupamento, caixa;
    } casos[] = {
        {false, QStringLiteral("<No data to display>"), QStringLiteral("Sort Ascending"),
         QStringLiteral("Group By Box"),
         QStringLiteral("Drag a column header here to group by that column")},
        {true, QStringLiteral("<Nenhum registro>"), QStringLiteral("Ordem crescente"),
         QStringLiteral("Caixa de agrupamento"), QStringLiteral("Arraste um cabeçalho aqui")},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.carregado);
        auto& localizador = korvo::host::DataModule_Library->cxLocalizer;
        if (caso.carregado) {
            ASSERT_TRUE(localizador.loadFromFile(arquivo));
            localizador.setActive(true);
        }
        criarJanela(&avisos);
        auto* grade = janela->cxGrid1DBTableView1;
        EXPECT_EQ(grade->texto(QStringLiteral("scxGridNoDataInfoText")), caso.vazia);
        std::unique_ptr<QMenu> menu(grade->criarMenuColuna(2, janela));
        const auto* crescente = menu->findChild<QAction*>(QStringLiteral("cxSGridSortColumnAsc"));
        const auto* agrupar = menu->findChild<QAction*>(QStringLiteral("cxSGridGroupByBox"));
        ASSERT_TRUE(crescente && agrupar);
        EXPECT_EQ(crescente->text(), caso.crescente);
        EXPECT_EQ(agrupar->text(), caso.agrupamento);
        EXPECT_EQ(janela->cxGrid1GroupBox->text().trimmed(), caso.caixa);
    }
    korvo::host::DataModule_Library->cxLocalizer.setActive(false);
}

// The printer's own words reach the progress text in the screen language; the controller keeps
// them in Portuguese. The new panels and the reprint speak it too.
TEST_F(Operador, PrinterStatusAndPanelsInTheScreenLanguage) {
    const struct {
        int idioma;
        const char* situacao;
        const char* reimprimir;
    } casos[] = {
        {1, "Cabeça aberta - Impressora sem papel", "Reimprimir etiqueta"},
        {2, "Cabezal abierto - Impresora sin papel", "Reimprimir etiqueta"},
        {3, "Head open - Printer out of paper", "Reprint label"},
    };
    const QString situacao = QStringLiteral("Cabeça aberta - Impressora sem papel");
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.idioma);
        usarIdioma(caso.idioma);
        criarJanela(&avisos);
        mostrar();
        estacao().setProgresso(situacao);
        EXPECT_EQ(janela->edtprogresso->text(), QString::fromUtf8(caso.situacao));
        EXPECT_EQ(estacao().edtprogresso(), situacao);
        EXPECT_EQ(janela->actReimprimir->text(), QString::fromUtf8(caso.reimprimir));
    }
}

// A printer out of paper (korvo-sim printer --status paper-out) refuses the labels: each box
// stays stored with its ERROR_9992 rows, so the grid shows it without its label, and before the
// next label the progress text shows what the printer says of itself.
TEST_F(Operador, ALabelThePrinterRefusedShowsInTheGridAndThePrinterSaysWhy) {
    QProcess simulador;
    const QString pronto = dir.filePath(QStringLiteral("impressora.pronta"));
    simulador.start(QStringLiteral(KORVO_SIM_PROGRAM),
                    {QStringLiteral("printer"), QStringLiteral("--port"), QStringLiteral("0"),
                     QStringLiteral("--out"), dir.filePath(QStringLiteral("etiquetas")),
                     QStringLiteral("--status"), QStringLiteral("paper-out"),
                     QStringLiteral("--ready-file"), pronto});
    QString porta;
    ASSERT_TRUE(esperar([&] {
        QFile f(pronto);
        if (f.open(QIODevice::ReadOnly))
            porta = QString::fromLatin1(f.readAll().trimmed());
        return !porta.isEmpty();
    }));
    executarSql(QStringLiteral("UPDATE korvo_pcp.parametro_balanca SET porta_impressora_1 = "
                               "'tcp://127.0.0.1:%1'")
                    .arg(porta));
    criarJanela(&avisos);
    QStringList progresso;
    QObject escuta; // the connection ends with the test's locals
    QObject::connect(
        &estacao(), &korvo::station::StationController::progressoAlterado, &escuta,
        [&](const QString& texto) {
            progresso.append(texto);
            // The first time, while the cycle runs.
            if (texto == QLatin1String("Impressora sem papel") && progresso.count(texto) == 1)
                guardarCaptura(janela->grab().toImage(), "estacao-situacao-impressora");
        });
    produzir({caixa(30001, 20800), caixa(30002, 20800)}, 3);
    simulador.kill();
    simulador.waitForFinished();

    EXPECT_TRUE(progresso.contains(QStringLiteral("Impressora sem papel"))) << diagnostico();
    const auto* modelo =
        qobject_cast<RegistrosProducaoModel*>(janela->cxGrid1DBTableView1->model());
    int semEtiqueta = 0;
    for (int r = 0; r < modelo->totalRegistros(); ++r)
        if (modelo->valor(r, QStringLiteral("mensagem")).toText().startsWith(u"ERROR_9992"))
            ++semEtiqueta;
    EXPECT_EQ(semEtiqueta, 4);
    const FigurasTurno f = FigurasTurno::calcular(*modelo, {}, kHoje + 0.51);
    EXPECT_EQ(f.dia.aceitas, 2);
    EXPECT_EQ(f.dia.semEtiqueta, 2);
    EXPECT_EQ(f.dia.recusadas, 0);
}

} // namespace
