#include "CicloTeste.h"

#include "production/TabelaErros.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

using korvo::production::CodigoErro;
using korvo::production::TabelaErros;

namespace {

// An Aplipack message: pre-label id_alfa at 3-9, product at 11-16, pieces at 17-19, weight in
// kilograms with a "." at 21-25.
QString mensagem(const QString& idAlfa, const QString& produto, const QString& quilos) {
    return QStringLiteral("AP") + idAlfa + QStringLiteral(" ") + produto + QStringLiteral("004 ") +
           quilos;
}

} // namespace

// The station connects to the Aplipack equipment, which sends one message per box.
class CicloAplipack : public CicloTeste {
protected:
    void SetUp() override {
        CicloTeste::SetUp();
        ASSERT_TRUE(equipamento.listen(QHostAddress::LocalHost, 0));
        executarSql(QStringLiteral("UPDATE korvo_pcp.linha_producao SET host_automatizacao = "
                                   "'127.0.0.1', port_automatizacao = %1 "
                                   "WHERE id_linha_producao = 2")
                        .arg(equipamento.serverPort()));
        escolherLinha(2);
        ASSERT_TRUE(iniciar());
        ASSERT_TRUE(esperar([&] { return (conexao = equipamento.nextPendingConnection()); }));
    }
    // Sends a message and waits for the station's records to reach the count.
    void enviar(const QString& texto, int registrosEsperados) {
        conexao->write(texto.toLatin1());
        conexao->flush();
        ASSERT_TRUE(esperarRegistros(registrosEsperados)) << texto.toStdString();
    }

    QTcpServer equipamento;
    QTcpSocket* conexao = nullptr;
};

TEST_F(CicloAplipack, MessagesBecomeStationStringsAndRecords) {
    enviar(mensagem(QStringLiteral("PE20001"), QStringLiteral("100101"), QStringLiteral("20.80")),
           1);
    Registro r = registros().last();
    EXPECT_EQ(r.mensagem, QStringLiteral("Gerado Lote Entrada"));
    EXPECT_EQ(r.stringPlc, QStringLiteral("0001001010000020001R1004%20800g"));
    EXPECT_TRUE(r.comLoteEntrada);
    EXPECT_TRUE(esperar([&] { return impressora->etiquetas().size() == 1; }));

    // Twelve point three four kilograms are 12340 grams, whatever the box's fate.
    enviar(mensagem(QStringLiteral("PE20002"), QStringLiteral("100101"), QStringLiteral("12.34")),
           2);
    EXPECT_TRUE(registros().last().stringPlc.endsWith(QStringLiteral("%12340g")));

    enviar(mensagem(QStringLiteral("ZZ99999"), QStringLiteral("100101"), QStringLiteral("20.80")),
           3);
    r = registros().last();
    EXPECT_EQ(r.mensagem, TabelaErros::texto(CodigoErro::ERROR_0004));
    EXPECT_TRUE(r.preEtiqueta.isEmpty());
    EXPECT_TRUE(esperar([&] {
        return controller->edtprogresso() ==
               QStringLiteral("ERP Disponível - Aguardando Retorno Server Aplipack...");
    }));
}

TEST_F(CicloAplipack, NotReadIsRefusedOnceUntilAnotherMessageArrives) {
    enviar(QStringLiteral("AP NO LEIDO"), 1);
    EXPECT_EQ(registros().last().mensagem, TabelaErros::texto(CodigoErro::ERROR_0023));
    conexao->write("AP NO LEIDO");
    conexao->flush();
    QThread::msleep(300);
    QCoreApplication::processEvents();
    EXPECT_EQ(registros().size(), 1);
    enviar(mensagem(QStringLiteral("PE20003"), QStringLiteral("100101"), QStringLiteral("20.80")),
           2);
    enviar(QStringLiteral("AP NO LEIDO"), 3);
    EXPECT_EQ(registros().last().mensagem, TabelaErros::texto(CodigoErro::ERROR_0023));
}
