#include "CicloTeste.h"

#include "host/TDataModule_Library.h"
#include "platform/Error.h"
#include "production/TabelaErros.h"
#include "station/TThreadLeitura.h"

#include <QCoreApplication>
#include <QTcpSocket>
#include <QThread>

using korvo::production::CodigoErro;
using korvo::production::TabelaErros;

namespace {

// The Torfresma equipment: it connects to the station, sends one string per box and reads
// the replies.
class Torfresma {
public:
    explicit Torfresma(quint16 porta) : porta_(porta) {}
    bool conectar() { return CicloTeste::esperarConexao(socket_, porta_); }
    void enviar(const QString& texto) {
        socket_.write(texto.toLatin1());
        socket_.flush();
    }
    QString respostas() {
        respostas_ += QString::fromLatin1(socket_.readAll());
        return respostas_;
    }

private:
    quint16 porta_;
    QTcpSocket socket_;
    QString respostas_;
};

QString caixa(int produto, int preEtiqueta, const QString& pecas, const QString& gramas) {
    return QStringLiteral("%1%2R10%3%%4g")
        .arg(produto, 9, 10, QLatin1Char('0'))
        .arg(preEtiqueta, 10, 10, QLatin1Char('0'))
        .arg(pecas, gramas);
}

QString texto(CodigoErro codigo) {
    return TabelaErros::texto(codigo);
}

} // namespace

class CicloTorfresma : public CicloTeste {
protected:
    void SetUp() override {
        CicloTeste::SetUp();
        porta = portaLivre();
        executarSql(QStringLiteral("UPDATE korvo_pcp.linha_producao SET port_automatizacao = %1 "
                                   "WHERE id_linha_producao = 3")
                        .arg(porta));
        escolherLinha(3);
    }
    void iniciarConectado() {
        ASSERT_TRUE(iniciar()) << diagnostico();
        equipamento = std::make_unique<Torfresma>(porta);
        ASSERT_TRUE(equipamento->conectar()) << diagnostico();
    }
    // Sends a string and waits for the number of replies it should get.
    QString caixaComResposta(const QString& texto, int respostas = 1) {
        const int antes = static_cast<int>(equipamento->respostas().count(QStringLiteral(": ")));
        equipamento->enviar(texto);
        const QString recebido = equipamento->respostas();
        esperar([&] {
            return equipamento->respostas().count(QStringLiteral(": ")) >= antes + respostas;
        });
        return equipamento->respostas().mid(recebido.size());
    }

    quint16 porta = 0;
    std::unique_ptr<Torfresma> equipamento;
};

TEST_F(CicloTorfresma, AcceptedBoxIsStoredLabelledAndAnswered200) {
    iniciarConectado();
    EXPECT_EQ(caixaComResposta(caixa(100101, 30001, QStringLiteral("04"), QStringLiteral("20800"))),
              QStringLiteral("200: Transação OK"));
    ASSERT_TRUE(esperarRegistros(1));
    const Registro r = registros().at(0);
    EXPECT_EQ(r.mensagem, QStringLiteral("Gerado Lote Entrada"));
    EXPECT_EQ(r.preEtiqueta, QStringLiteral("30001"));
    EXPECT_TRUE(r.comLoteEntrada);
    ASSERT_TRUE(esperar([&] { return impressora->etiquetas().size() == 1; }));
    EXPECT_TRUE(impressora->etiquetas().at(0).contains("^XA"));
    EXPECT_TRUE(monitorContem(QStringLiteral("Valor Retorno GetValue(PLC) valido: ")));
    EXPECT_EQ(controller->caixasRegistradas(), 1);
}

// Each faulty box gets its coded record, an error label and "400: " with the error text; the
// cycle goes on with the next box.
TEST_F(CicloTorfresma, FaultyBoxesAreRefusedWithTheirCodeLabelAndReply400) {
    const struct {
        QString texto;
        CodigoErro codigo;
        bool semPreEtiqueta;
    } casos[] = {
        {caixa(0, 30002, QStringLiteral("04"), QStringLiteral("20800")), CodigoErro::ERROR_0001,
         true},
        {caixa(100101, 0, QStringLiteral("04"), QStringLiteral("20800")), CodigoErro::ERROR_0001,
         false},
        {caixa(100101, 99999, QStringLiteral("04"), QStringLiteral("20800")),
         CodigoErro::ERROR_0004, true},
        {caixa(100101, 30003, QStringLiteral("04"), QStringLiteral("0")), CodigoErro::ERROR_0002,
         false},
        {caixa(100101, 30025, QStringLiteral("04"), QStringLiteral("20800")),
         CodigoErro::ERROR_0018, false},
        {QStringLiteral("ERRO1"), CodigoErro::ERROR_0024, true},
        {QStringLiteral("XX ERRO2"), CodigoErro::ERROR_0025, true},
        {QStringLiteral("ERRO3"), CodigoErro::ERROR_0026, true},
        {QStringLiteral("ERRO4 "), CodigoErro::ERROR_0027, true},
    };
    iniciarConectado();
    int n = 0;
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.texto.toStdString());
        EXPECT_EQ(caixaComResposta(caso.texto), QStringLiteral("400: ") + texto(caso.codigo));
        ASSERT_TRUE(esperarRegistros(++n));
        const Registro r = registros().last();
        EXPECT_EQ(r.mensagem, texto(caso.codigo));
        EXPECT_FALSE(r.comLoteEntrada);
        if (caso.semPreEtiqueta)
            EXPECT_TRUE(r.preEtiqueta.isEmpty());
        else
            EXPECT_FALSE(r.preEtiqueta.isEmpty());
        // The line asks for an error label of every refused box.
        EXPECT_TRUE(esperar([&] { return impressora->etiquetas().size() == n; }));
    }
    EXPECT_TRUE(controller->executando());
}

TEST_F(CicloTorfresma, UsedPreLabelIsRefusedAndRepeatedStringIsHandledOnce) {
    iniciarConectado();
    const QString a = caixa(100101, 30004, QStringLiteral("04"), QStringLiteral("20800"));
    const QString b = caixa(100101, 30005, QStringLiteral("04"), QStringLiteral("20800"));
    EXPECT_EQ(caixaComResposta(a), QStringLiteral("200: Transação OK"));
    // The same string again in a row is the same box: no record; its sender hears again what
    // the first one got (equipment that resends after a lost answer).
    EXPECT_EQ(caixaComResposta(a), QStringLiteral("200: Transação OK"));
    QThread::msleep(100);
    QCoreApplication::processEvents();
    EXPECT_EQ(registros().size(), 1);
    EXPECT_EQ(caixaComResposta(b), QStringLiteral("200: Transação OK"));
    EXPECT_EQ(caixaComResposta(a), QStringLiteral("400: ") + texto(CodigoErro::ERROR_0005));
    ASSERT_TRUE(esperarRegistros(3));
    EXPECT_EQ(registros().at(2).mensagem, texto(CodigoErro::ERROR_0005));
    EXPECT_EQ(controller->caixasRegistradas(), 3);
}

// "00" pieces are no refusal of the cycle's own step on a Torfresma line: the box goes on to the
// production steps, where the order item's piece limits decide.
TEST_F(CicloTorfresma, ZeroPiecesPassTheStationStep) {
    iniciarConectado();
    EXPECT_EQ(caixaComResposta(caixa(100101, 30006, QStringLiteral("00"), QStringLiteral("20800"))),
              QStringLiteral("400: ") + texto(CodigoErro::ERROR_0011));
    executarSql(QStringLiteral("UPDATE korvo_pcp.item_tabela_pcp SET qtd_minima_pecas = 0 WHERE "
                               "id_item_tabela_pcp = 10031"));
    EXPECT_EQ(caixaComResposta(caixa(100101, 30005, QStringLiteral("00"), QStringLiteral("20800"))),
              QStringLiteral("200: Transação OK"));
    ASSERT_TRUE(esperarRegistros(2));
    const QList<Registro> r = registros();
    EXPECT_EQ(r.at(0).mensagem, texto(CodigoErro::ERROR_0011));
    EXPECT_EQ(r.at(0).preEtiqueta, QStringLiteral("30006"));
    EXPECT_EQ(r.at(1).mensagem, QStringLiteral("Gerado Lote Entrada"));
    EXPECT_TRUE(r.at(1).comLoteEntrada);
}

TEST_F(CicloTorfresma, StopWhileWaitingEndsWithoutRecord) {
    iniciarConectado();
    parar();
    EXPECT_TRUE(registros().isEmpty());
    EXPECT_EQ(controller->edtprogresso(), QStringLiteral("Parado"));
    EXPECT_TRUE(monitorContem(QStringLiteral("Finally do execute \"LiberaQuerys\"")));
    EXPECT_TRUE(monitorContem(QStringLiteral("Finally do execute \"Terminate\"")));
    EXPECT_FALSE(controller->vErroThread);
}

TEST_F(CicloTorfresma, StopWhileABoxIsHandledFinishesTheBoxFirst) {
    controller->setPausaConfirmacao(std::chrono::milliseconds(400));
    iniciarConectado();
    equipamento->enviar(caixa(100101, 30007, QStringLiteral("04"), QStringLiteral("20800")));
    ASSERT_TRUE(
        esperar([&] { return monitorContem(QStringLiteral("Inicio TGeraEtiquetaTesteira")); }));
    controller->btnInicioClick(); // "Parar" while the label prints
    EXPECT_TRUE(esperar([&] { return controller->ciclosAtivos() == 0; }));
    EXPECT_TRUE(
        esperar([&] { return equipamento->respostas().contains(QStringLiteral("200: ")); }));
    ASSERT_EQ(registros().size(), 1);
    EXPECT_EQ(registros().at(0).mensagem, QStringLiteral("Gerado Lote Entrada"));
    EXPECT_EQ(impressora->etiquetas().size(), 1);
}

// A box that cannot be stored (its product has no shelf life anywhere, so the stock entry's
// expiry date is null) is no box fault: it ends the cycle through its error path, which records
// the box with the error text it had (none); with restart on, a new cycle takes over.
TEST_F(CicloTorfresma, UnexpectedErrorEndsTheCycleAndRestartStartsANewOne) {
    executarSql(QStringLiteral(
        "UPDATE korvo_ven.produto SET dias_validade = NULL WHERE codigo_produto = 100103"));
    for (const bool reiniciar : {false, true}) {
        SCOPED_TRACE(reiniciar ? "restart" : "no restart");
        controller->setReiniciaThread(reiniciar);
        const int antes = static_cast<int>(registros().size());
        iniciarConectado();
        const korvo::station::TThreadLeitura* primeiro = controller->cicloAtual();
        // A different string each time: the last one taken is remembered across cycles.
        equipamento->enviar(caixa(100103, reiniciar ? 30014 : 30013, QStringLiteral("04"),
                                  QStringLiteral("10500")));
        ASSERT_TRUE(esperarRegistros(antes + 1)) << diagnostico();
        EXPECT_TRUE(esperar(
            [&] { return monitorContem(QStringLiteral("ERRO: \"except on E : Exception do\"")); }));
        EXPECT_TRUE(registros().last().mensagem.isEmpty());
        if (!reiniciar) {
            EXPECT_TRUE(esperar([&] { return controller->ciclosAtivos() == 0; }));
            EXPECT_FALSE(controller->executando());
            EXPECT_EQ(controller->edtprogresso(), QStringLiteral("Parado"));
            continue;
        }
        // The new cycle listens again: the equipment reconnects and its next box is taken. The
        // failed cycle is still closing for a while; a connection it accepts dies with it.
        ASSERT_TRUE(esperar([&] {
            const korvo::station::TThreadLeitura* ciclo = controller->cicloAtual();
            return controller->executando() && ciclo && ciclo != primeiro && ciclo->isRunning();
        })) << diagnostico();
        equipamento = std::make_unique<Torfresma>(porta);
        ASSERT_TRUE(equipamento->conectar()) << diagnostico();
        EXPECT_EQ(
            caixaComResposta(caixa(100101, 30009, QStringLiteral("04"), QStringLiteral("20800"))),
            QStringLiteral("200: Transação OK"))
            << diagnostico();
        parar();
    }
}

namespace {

// A station whose label jobs cannot be created.
class EstacaoSemEtiquetas : public korvo::station::StationController {
public:
    using StationController::StationController;
    korvo::labels::ConclusaoEtiqueta
    CriarEtiqueta(const korvo::labels::TEtiqueta&,
                  const korvo::labels::TGeraEtiquetaTesteira::Ambiente&) override {
        throw korvo::Error(QStringLiteral("no thread for the label job"));
    }
};

} // namespace

// The box is stored, then its label job fails: the accepted record, the label step's ERROR_9992
// record and the refusal step's one, all of the box's pre-label and stock entry; the equipment
// hears "200" then "400".
TEST_F(CicloTorfresma, ALabelJobThatCannotStartGivesBothRecordsAndBothReplies) {
    controller =
        std::make_unique<EstacaoSemEtiquetas>(korvo::host::DataModule_Library->Database1, avisos);
    controller->setPausaConfirmacao(std::chrono::milliseconds(0));
    escolherLinha(3);
    iniciarConectado();
    const QString recebido =
        caixaComResposta(caixa(100101, 30011, QStringLiteral("04"), QStringLiteral("20800")), 2);
    EXPECT_EQ(recebido, QStringLiteral("200: Transação OK400: ") + texto(CodigoErro::ERROR_9992));
    ASSERT_TRUE(esperarRegistros(3));
    const QList<Registro> r = registros();
    ASSERT_EQ(r.size(), 3);
    const QString mensagens[] = {QStringLiteral("Gerado Lote Entrada"),
                                 texto(CodigoErro::ERROR_9992), texto(CodigoErro::ERROR_9992)};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(r.at(i).mensagem, mensagens[i]) << i;
        EXPECT_EQ(r.at(i).preEtiqueta, QStringLiteral("30011")) << i;
        EXPECT_TRUE(r.at(i).comLoteEntrada) << i;
        EXPECT_EQ(r.at(i).stringPlc, r.at(0).stringPlc) << i;
    }
    EXPECT_TRUE(controller->executando());
}
