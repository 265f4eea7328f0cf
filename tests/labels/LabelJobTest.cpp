#include "LabelsTestSupport.h"

#include "labels/ImpressoraCorrente.h"
#include "labels/MontagemEtiqueta.h"
#include "labels/TGeraEtiquetaTesteira.h"
#include "platform/RecordingNotifier.h"

#include <QCoreApplication>
#include <QThread>

using korvo::RecordingNotifier;
using namespace korvo::labels;
using namespace korvo::labels::test;
using namespace std::chrono_literals;

namespace {

class LabelJobTest : public LabelsFixture {
protected:
    void SetUp() override {
        LabelsFixture::SetUp();
        criarLayoutZpl(901, QStringLiteral("SELECT :NUMERO_CAIXA NUMERO_CAIXA FROM DUAL"),
                       QStringLiteral("CX <<NUMERO_CAIXA>>"));
        criarLayoutZpl(903, QStringLiteral("SELECT :NUMERO_CAIXA NUMERO_CAIXA FROM DUAL"),
                       QStringLiteral("SEC <<NUMERO_CAIXA>>"));
        criarLayoutZpl(904, QStringLiteral("SELECT :CODIGO_PRODUTO P FROM DUAL"),
                       QStringLiteral("<<P>>"));
        criarLayoutZpl(905, QStringLiteral("SELECT :NAO_PREVISTO X FROM DUAL"),
                       QStringLiteral("<<X>>"));
    }
    TEtiqueta etiqueta() const {
        TEtiqueta e;
        e.imprimeTesteira = true;
        e.qtdEtiquetas = 1;
        e.idLinhaProducao = 1;
        e.idLayoutImpressao = 901;
        e.portaImpressora = impressora.endereco();
        e.numeroCaixa = QStringLiteral("ABC");
        return e;
    }
    ConclusaoEtiqueta iniciar(const TEtiqueta& e, std::chrono::milliseconds pausa = 0ms) {
        return TGeraEtiquetaTesteira::CriarEtq(e, false, {&notificador, pausa});
    }
    // Runs a job to its end and gives what the printer received.
    QList<QByteArray> imprimir(const TEtiqueta& e) {
        impressora.limpar();
        EXPECT_TRUE(esperarTrabalho(iniciar(e)));
        esperar([] { return false; }, 50); // the printer's last connection closes
        return impressora.recebidos();
    }
    QStringList mensagens() const {
        QStringList textos;
        for (const auto& chamada : notificador.calls()) {
            EXPECT_EQ(chamada.kind, RecordingNotifier::Call::Kind::StandardMessage);
            textos.append(chamada.text);
        }
        return textos;
    }

    ImpressoraRede impressora;
    RecordingNotifier notificador;
};

TEST_F(LabelJobTest, FirstLabelKeepsItsNumberLaterOnesGetNewOnes) {
    struct Caso {
        const char* numero;
        QList<QByteArray> esperado;
    };
    const Caso casos[] = {
        {"ABC", {"CX ABC\r\n", "CX 00000001007\r\n", "CX 00000002007\r\n"}},
        {"isento", {"CX isento\r\n", "CX isento\r\n", "CX isento\r\n"}},
        {"", {"CX 00000003007\r\n", "CX 00000004007\r\n", "CX 00000005007\r\n"}},
    };
    for (const Caso& caso : casos) {
        TEtiqueta e = etiqueta();
        e.qtdEtiquetas = 3;
        e.numeroCaixa = QString::fromUtf8(caso.numero);
        EXPECT_EQ(imprimir(e), caso.esperado) << "box number '" << caso.numero << "'";
    }
    EXPECT_TRUE(mensagens().isEmpty());
}

TEST_F(LabelJobTest, NoQuantityPrintsOneLabel) {
    TEtiqueta e = etiqueta();
    e.qtdEtiquetas = 0;
    EXPECT_EQ(imprimir(e), QList<QByteArray>{"CX ABC\r\n"});
}

TEST_F(LabelJobTest, SecondaryLayoutFollowsThePrimaryWhenItsIntegerPartIsSet) {
    TEtiqueta e = etiqueta();
    e.idLayoutImpressaoSecundaria = 903;
    EXPECT_EQ(imprimir(e), (QList<QByteArray>{"CX ABC\r\n", "SEC ABC\r\n"}));
    e.idLayoutImpressaoSecundaria = 0.9;
    EXPECT_EQ(imprimir(e), QList<QByteArray>{"CX ABC\r\n"});
}

TEST_F(LabelJobTest, FailedPrimarySkipsSecondaryAndPauseButNotTheNextLabel) {
    TEtiqueta e = etiqueta();
    e.qtdEtiquetas = 2;
    e.idLayoutImpressao = 905;
    e.idLayoutImpressaoSecundaria = 903;
    QList<bool> painel;
    e.pnlConfirmaPesagem = [&](bool visivel) { painel.append(visivel); };
    EXPECT_TRUE(imprimir(e).isEmpty());
    const QString mensagem =
        QStringLiteral("Parâmetro (NAO_PREVISTO) informado no SQL do Layout de Etiqueta (905) não "
                       "previsto na Rotina de Impressão");
    EXPECT_EQ(mensagens(), (QStringList{mensagem, mensagem}));
    EXPECT_EQ(notificador.calls().first().fontSize, 20);
    EXPECT_TRUE(notificador.calls().first().errorSound);
    EXPECT_TRUE(painel.isEmpty());
}

TEST_F(LabelJobTest, UnknownLayoutEndsTheJobWithItsMessage) {
    TEtiqueta e = etiqueta();
    e.qtdEtiquetas = 3;
    e.idLayoutImpressao = 0;
    EXPECT_TRUE(imprimir(e).isEmpty());
    EXPECT_EQ(mensagens(),
              QStringList{QStringLiteral("Verifique a existência do Layout Informado(0)!")});
}

TEST_F(LabelJobTest, CompanyParameterComesFromTheLineOrTheRecord) {
    criarLayoutZpl(906, QStringLiteral("SELECT :CODIGO_EMPRESA E, :EMPRESA F FROM DUAL"),
                   QStringLiteral("<<E>>/<<F>>"));
    criarLayoutZpl(907, QStringLiteral("SELECT 'fixo' X FROM DUAL"), QStringLiteral("<<X>>"));
    TEtiqueta e = etiqueta();
    e.idLayoutImpressao = 906;
    e.codigoEmpresa = 77;
    e.idLinhaProducao = 0;
    EXPECT_EQ(imprimir(e), QList<QByteArray>{"77/77\r\n"});
    e.idLinhaProducao = 1;
    EXPECT_EQ(imprimir(e), QList<QByteArray>{"1/1\r\n"});
    e.idLayoutImpressao = 907;
    EXPECT_EQ(imprimir(e), QList<QByteArray>{"fixo\r\n"});
}

TEST_F(LabelJobTest, CallersControlsRunOnTheMainThread) {
    TEtiqueta e = etiqueta();
    e.qtdEtiquetas = 2;
    e.numeroCaixa = QStringLiteral("ISENTO");
    QStringList status;
    QList<std::pair<int, int>> progresso;
    QList<bool> painel;
    QStringList consultas;
    bool foraDaPrincipal = false;
    auto naPrincipal = [&] {
        foraDaPrincipal |= QThread::currentThread() != QCoreApplication::instance()->thread();
    };
    e.BarraStatus = [&](const QString& t) {
        naPrincipal();
        status.append(t);
    };
    e.BarraProgressao = [&](int p, int m) {
        naPrincipal();
        progresso.append({p, m});
    };
    e.pnlConfirmaPesagem = [&](bool v) {
        naPrincipal();
        painel.append(v);
    };
    e.Q_Resumo = [&] {
        naPrincipal();
        consultas.append(QStringLiteral("resumo"));
        throw std::runtime_error("ignored");
    };
    e.Q_BuscaPallet = [&] {
        consultas.append(QStringLiteral("pallet"));
        throw std::runtime_error("pallet");
    };
    e.Q_SaldoProducao = [&] { consultas.append(QStringLiteral("saldo")); };
    EXPECT_EQ(imprimir(e).size(), 2);
    EXPECT_FALSE(foraDaPrincipal);
    EXPECT_EQ(status, (QStringList{QStringLiteral("Etiquetas : 1 de 2"),
                                   QStringLiteral("Etiquetas Impressas: 1 de 2"),
                                   QStringLiteral("Etiquetas Impressas: 2 de 2")}));
    EXPECT_EQ(progresso, (QList<std::pair<int, int>>{{0, 2}, {1, 2}, {2, 2}}));
    EXPECT_EQ(painel, (QList<bool>{true, false, true, false}));
    EXPECT_EQ(consultas.count(QStringLiteral("saldo")), 2);
    EXPECT_EQ(mensagens(),
              (QStringList{QStringLiteral("Problemas com a impressão da Etiqueta Pallet!"),
                           QStringLiteral("Problemas com a impressão da Etiqueta Pallet!")}));
}

TEST_F(LabelJobTest, PortJobsPrintOneAfterTheOther) {
    TEtiqueta a = etiqueta();
    a.idLayoutImpressao = 904;
    a.qtdEtiquetas = 3;
    a.numeroCaixa = QStringLiteral("isento");
    a.codigoProduto = QStringLiteral("A");
    TEtiqueta b = a;
    b.codigoProduto = QStringLiteral("B");
    const ConclusaoEtiqueta primeiro = iniciar(a, 20ms);
    const ConclusaoEtiqueta segundo = iniciar(b, 20ms);
    EXPECT_TRUE(esperarTrabalho(primeiro));
    EXPECT_TRUE(esperarTrabalho(segundo));
    ASSERT_TRUE(impressora.aguardar(6));
    QByteArray ordem;
    for (const QByteArray& etiqueta : impressora.recebidos())
        ordem += etiqueta.left(1);
    EXPECT_TRUE(ordem == "AAABBB" || ordem == "BBBAAA") << ordem.constData();
}

TEST_F(LabelJobTest, SpoolerJobDoesNotWaitForThePrintLock) {
    struct Bloqueio {
        Bloqueio() { BloqueioImpressao.Enter(); }
        ~Bloqueio() { liberar(); }
        void liberar() {
            if (preso)
                BloqueioImpressao.Leave();
            preso = false;
        }
        bool preso = true;
    } bloqueio;
    TEtiqueta spool = etiqueta();
    spool.usaSpoolImpressora = true;
    const ConclusaoEtiqueta porta = iniciar(etiqueta());
    EXPECT_TRUE(esperarTrabalho(iniciar(spool)));
    EXPECT_FALSE(porta.terminado()); // still waiting for the lock the test holds
    bloqueio.liberar();
    EXPECT_TRUE(esperarTrabalho(porta));
    EXPECT_TRUE(impressora.aguardar(2));
}

TEST_F(LabelJobTest, CompletionIsReadableAfterTheJobIsGone) {
    const ConclusaoEtiqueta conclusao = iniciar(etiqueta());
    EXPECT_TRUE(esperar([&] { return conclusao.aguardarLiberacao(0ms); }));
    EXPECT_TRUE(conclusao.terminado());
    EXPECT_TRUE(conclusao.aguardar(0ms));
}

TEST_F(LabelJobTest, JobThreadPrintsOnThePrinterObject) {
    const QString pdf = caminho(QStringLiteral("etiqueta.pdf"));
    ImpressoraCorrente::definirArquivoSaida(pdf);
    TEtiqueta e = etiqueta();
    e.portaImpressora = QStringLiteral("TSPRN");
    EXPECT_TRUE(esperarTrabalho(iniciar(e)));
    EXPECT_TRUE(mensagens().isEmpty());
    EXPECT_TRUE(lerArquivo(pdf).startsWith("%PDF"));
}

TEST_F(LabelJobTest, HeadlessJobWithoutNotifierLogsAndEnds) {
    TEtiqueta e = etiqueta();
    e.idLayoutImpressao = 0;
    EXPECT_TRUE(esperarTrabalho(TGeraEtiquetaTesteira::CriarEtq(e, false)));
}

// The preview beside the grid: the label as the job would send it, made without printing and
// without recording the layout's use or taking a box number.
TEST_F(LabelJobTest, APreviewMakesTheLabelAsPrintedAndWritesNothing) {
    contarUsoLayouts();
    TEtiqueta e = etiqueta();
    const QByteArray previa = MontagemEtiqueta::montar(e);
    EXPECT_EQ(usosLayout(901), 0);
    e.numeroCaixa.clear();
    EXPECT_EQ(MontagemEtiqueta::montar(e), QByteArray("CX "));
    EXPECT_TRUE(impressora.recebidos().isEmpty());
    EXPECT_EQ(imprimir(etiqueta()), QList<QByteArray>{previa + "\r\n"});
}

} // namespace
