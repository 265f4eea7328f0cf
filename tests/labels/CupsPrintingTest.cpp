#include "LabelsTestSupport.h"
#include "ServidorCups.h"

#include "labels/ImpressoraCorrente.h"
#include "labels/SaidaImpressora.h"
#include "labels/TGeraEtiquetaTesteira.h"
#include "platform/AnsiCodec.h"
#include "platform/Error.h"
#include "platform/RecordingNotifier.h"

#include <QFile>

#include <cups/cups.h>

using korvo::RecordingNotifier;
using namespace korvo::labels;
using namespace korvo::labels::test;

namespace {

// A private CUPS scheduler with raw queues that send to printers listening on 127.0.0.1: one
// whose name contains "Generic", the default one and one that refuses jobs.
class CupsPrintingTest : public LabelsFixture {
protected:
    static constexpr const char* kGeneric = "Zebra_Generic_Expedicao";
    static constexpr const char* kPadrao = "Etiquetas_Padrao";
    static constexpr const char* kRecusa = "Fila_Recusando";

    static void SetUpTestSuite() {
        LabelsFixture::SetUpTestSuite();
        servidor = new ServidorCups;
        generic = new ImpressoraRede;
        padrao = new ImpressoraRede;
        iniciado = servidor->iniciar() &&
                   servidor->criarFila(QLatin1String(kGeneric), generic->porta()) &&
                   servidor->criarFila(QLatin1String(kPadrao), padrao->porta()) &&
                   servidor->criarFila(QLatin1String(kRecusa), padrao->porta()) &&
                   servidor->administrar(QStringLiteral("lpadmin"),
                                         {QStringLiteral("-d"), QLatin1String(kPadrao)}) &&
                   servidor->administrar(QStringLiteral("cupsreject"), {QLatin1String(kRecusa)});
    }
    static void TearDownTestSuite() {
        delete servidor;
        servidor = nullptr;
        delete generic;
        generic = nullptr;
        delete padrao;
        padrao = nullptr;
    }
    void SetUp() override {
        if (!iniciado)
            GTEST_SKIP() << "The private CUPS scheduler could not start: "
                         << servidor->erro().toStdString();
        LabelsFixture::SetUp();
        generic->limpar();
        padrao->limpar();
    }
    int enviarSpool(const QString& arquivo, const QString& impressora) {
        return SaidaImpressora::EnviarArquivoSpool(arquivo, impressora,
                                                   [this](const QString& t, int f, bool s) {
                                                       EXPECT_EQ(f, 9);
                                                       EXPECT_TRUE(s);
                                                       mensagens.append(t);
                                                   });
    }
    QString arquivoTresLinhas() {
        const QString arquivo = caminho(QStringLiteral("etiqueta_tres"));
        QFile f(arquivo);
        f.open(QIODevice::WriteOnly);
        f.write(kTresLinhas);
        return arquivo;
    }

    static constexpr const char* kTresLinhas = "^XA\r\n^FDLINHA^FS\r\n^XZ\r\n";
    static inline ServidorCups* servidor = nullptr;
    static inline ImpressoraRede* generic = nullptr;
    static inline ImpressoraRede* padrao = nullptr;
    static inline bool iniciado = false;
    QStringList mensagens;
};

TEST_F(CupsPrintingTest, GenericInAnyCaseGoesRawToTheGenericPrinterAndKeepsIt) {
    SaidaImpressora::EnviarTextoImpressora(QStringLiteral("^XA^FDOlá^FS^XZ"),
                                           QStringLiteral("generic"));
    ASSERT_TRUE(generic->aguardar(1));
    EXPECT_EQ(generic->recebidos().first(), QByteArray("^XA^FDOl\xC3\xA1^FS^XZ"));
    EXPECT_EQ(ImpressoraCorrente::nome(), QLatin1String(kGeneric));
}

TEST_F(CupsPrintingTest, WithoutAGenericPrinterRawTextGoesToTheCurrentPrinter) {
    EXPECT_EQ(ImpressoraCorrente::nome(), QLatin1String(kPadrao));
    SaidaImpressora::EnviarTextoSpoolRaw(QStringLiteral("Nenhuma"), QStringLiteral("CRU"));
    ASSERT_TRUE(padrao->aguardar(1));
    EXPECT_EQ(padrao->recebidos().first(), QByteArray("CRU"));
    EXPECT_TRUE(generic->recebidos().isEmpty());
}

TEST_F(CupsPrintingTest, SpoolerJobCarriesThePrintFileByteForByte) {
    EXPECT_EQ(enviarSpool(arquivoTresLinhas(), QString()), 0);
    ASSERT_TRUE(padrao->aguardar(1));
    EXPECT_EQ(padrao->recebidos().first(), QByteArray(kTresLinhas));
    EXPECT_TRUE(mensagens.isEmpty());
}

TEST_F(CupsPrintingTest, SpoolerProblemsShowTheirMessagesWithTheErrorCode) {
    EXPECT_EQ(enviarSpool(arquivoTresLinhas(), QStringLiteral("Nao_Instalada")),
              IPP_STATUS_ERROR_NOT_FOUND);
    EXPECT_EQ(enviarSpool(arquivoTresLinhas(), QLatin1String(kRecusa)),
              IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS);
    EXPECT_EQ(
        mensagens,
        (QStringList{
            QStringLiteral(
                "Impressora Padrão não localizada !\rCaso não exista impressora Padrão Instale "
                "uma ou use impressão diretamente para porta da Impressora selecionando por "
                "exemplo a porta \"LPT1\"!"),
            QStringLiteral(
                "Problemas ao adicionar a impressão na fila de Impressão!\r\rCódigo Técnico do "
                "Erro => 1286")}));
}

TEST_F(CupsPrintingTest, WorkstationWithoutPrinters) {
    qputenv("CUPS_SERVER", QFile::encodeName(caminho(QStringLiteral("sem-agendador.sock"))));
    cupsSetServer(nullptr);
    EXPECT_NE(enviarSpool(arquivoTresLinhas(), QString()), 0);
    // No current printer either: the raw label has nowhere to go.
    QString generic;
    try {
        SaidaImpressora::EnviarTextoImpressora(QStringLiteral("^XA^XZ"), QStringLiteral("GENERIC"));
    } catch (const korvo::Error& e) {
        generic = e.message();
    }
    qputenv("CUPS_SERVER", servidor->socket().toUtf8());
    cupsSetServer(nullptr);
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens.first().startsWith(QStringLiteral("Impressora Padrão não localizada !")));
    EXPECT_EQ(generic,
              QStringLiteral("Problemas ao abrir conexão com a porta GENERIC da impressora !"));
}

// The fixed-column demo label through the spooler: the print file exactly as the printer gets it.
TEST_F(CupsPrintingTest, FixedColumnLabelAsSpoolerJobMatchesItsGoldenFile) {
    executar(QStringLiteral(
        "INSERT INTO korvo_pcp.lote_entrada (id_lote_entrada, numero_caixa, data_producao, "
        "sequencial_produto, peso, data_validade, quantidade) VALUES (1, '00000001007', "
        "TO_DATE('15/12/2026', 'DD/MM/YYYY'), 1003, 9.75, TO_DATE('14/12/2027', 'DD/MM/YYYY'), "
        "12)"));
    TEtiqueta e;
    e.imprimeTesteira = true;
    e.qtdEtiquetas = 1;
    e.usaSpoolImpressora = true;
    e.idLayoutImpressao = 2;
    e.numeroCaixa = QStringLiteral("00000001007");
    RecordingNotifier notificador;
    EXPECT_TRUE(esperarTrabalho(
        TGeraEtiquetaTesteira::CriarEtq(e, false, {&notificador, std::chrono::milliseconds(0)})));
    ASSERT_TRUE(padrao->aguardar(1));
    conferirGolden(QStringLiteral("caixa_colunas_fixas.prn"), padrao->recebidos().first());
    EXPECT_TRUE(notificador.calls().isEmpty());
}

TEST_F(CupsPrintingTest, FixedColumnPrintFileHasOneLinePerRecordAndRow) {
    executar(QStringLiteral(
        "INSERT INTO korvo_ven.layout_exp (id_layout_exp, descricao, ativo, novo_layout, sql) "
        "VALUES "
        "(60, 'Duas', 1, 0, 'SELECT descricao D FROM korvo_ven.produto WHERE codigo_produto IN "
        "(100101, 100102) ORDER BY codigo_produto')"));
    executar(QStringLiteral("INSERT INTO korvo_ven.layout_exp_registro (id_layout_exp_registro, "
                            "id_layout_exp, ordem, fixo) "
                            "VALUES (601, 60, 1, 0)"));
    executar(QStringLiteral("INSERT INTO korvo_ven.layout_exp_registro (id_layout_exp_registro, "
                            "id_layout_exp, ordem, fixo) "
                            "VALUES (602, 60, 2, 0)"));
    executar(QStringLiteral("INSERT INTO korvo_ven.layout_exp_campo (id_layout_exp_campo, "
                            "id_layout_exp_registro, ordem, "
                            "tipo, conteudo) VALUES (60101, 601, 1, 'V', 'D')"));
    executar(QStringLiteral("INSERT INTO korvo_ven.layout_exp_campo (id_layout_exp_campo, "
                            "id_layout_exp_registro, ordem, "
                            "tipo, conteudo) VALUES (60201, 602, 1, 'C', '--')"));
    TEtiqueta e;
    e.imprimeTesteira = true;
    e.usaSpoolImpressora = true;
    e.idLayoutImpressao = 60;
    e.numeroCaixa = QStringLiteral("isento");
    EXPECT_TRUE(esperarTrabalho(
        TGeraEtiquetaTesteira::CriarEtq(e, false, {nullptr, std::chrono::milliseconds(0)})));
    ASSERT_TRUE(padrao->aguardar(1));
    const QString primeiro = texto(
        QStringLiteral("SELECT descricao FROM korvo_ven.produto WHERE codigo_produto = 100101"));
    const QString segundo = texto(
        QStringLiteral("SELECT descricao FROM korvo_ven.produto WHERE codigo_produto = 100102"));
    EXPECT_EQ(padrao->recebidos().first(),
              korvo::AnsiCodec::encode(primeiro + QStringLiteral("\r\n--\r\n") + segundo +
                                       QStringLiteral("\r\n--\r\n")));
}

} // namespace
