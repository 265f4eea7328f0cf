#include "CicloTeste.h"

#include "production/TabelaErros.h"
#include "station/LigacaoLeitorBalanca.h"
#include "station/TThreadLeitura.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

using korvo::production::CodigoErro;
using korvo::production::TabelaErros;

namespace {

// One end of a pseudo-terminal pair stands for the device; the station opens the other end
// through the COM name's link in the work folder.
class Dispositivo {
public:
    explicit Dispositivo(const QString& link) {
        char nome[256] = {};
        if (::openpty(&mestre_, &escravo_, nome, nullptr, nullptr) != 0)
            return;
        termios modo{};
        ::tcgetattr(escravo_, &modo);
        ::cfmakeraw(&modo);
        ::tcsetattr(escravo_, TCSANOW, &modo);
        QFile::remove(link);
        QFile::link(QString::fromLocal8Bit(nome), link);
    }
    ~Dispositivo() {
        if (mestre_ >= 0)
            ::close(mestre_);
        if (escravo_ >= 0)
            ::close(escravo_);
    }
    bool valido() const { return mestre_ >= 0; }
    // What does not fit the terminal's buffer goes out as the station (this thread's event
    // loop) reads.
    void enviar(const QByteArray& bytes) {
        ::fcntl(mestre_, F_SETFL, ::fcntl(mestre_, F_GETFL) | O_NONBLOCK);
        qsizetype enviado = 0;
        while (enviado < bytes.size()) {
            const ssize_t n = ::write(mestre_, bytes.constData() + enviado,
                                      static_cast<size_t>(bytes.size() - enviado));
            if (n > 0)
                enviado += n;
            else if (!CicloTeste::esperar([] { return false; }, 2))
                continue;
        }
    }

private:
    int mestre_ = -1;
    int escravo_ = -1;
};

QByteArray leitura(int preEtiqueta, const char* pecas = "04") {
    return QStringLiteral("000100101%1R10%2%")
        .arg(preEtiqueta, 10, 10, QLatin1Char('0'))
        .arg(QLatin1String(pecas))
        .toLatin1();
}

// The demo scale: STX, seven digits with three decimals, "S" when stable, CR.
QByteArray pesagem(const char* sete) {
    return QByteArray("\x02") + sete + "S\r";
}

} // namespace

// A code reader on COM1 and a scale on COM2, with a short weighing window.
class CicloSerial : public CicloTeste {
protected:
    void SetUp() override {
        CicloTeste::SetUp();
        const QString dosdevices = dir.filePath(QStringLiteral("trabalho/dosdevices"));
        ASSERT_TRUE(QDir().mkpath(dosdevices));
        leitor = std::make_unique<Dispositivo>(dosdevices + QStringLiteral("/com1"));
        balanca = std::make_unique<Dispositivo>(dosdevices + QStringLiteral("/com2"));
        ASSERT_TRUE(leitor->valido() && balanca->valido());
    }
    // Starts the station with this weighing time (negative: none).
    void comecar(int milissegundos) {
        executarSql(
            QStringLiteral("UPDATE korvo_pcp.linha_producao SET timeout_pesagem = %1 "
                           "WHERE id_linha_producao = 4")
                .arg(milissegundos < 0 ? QStringLiteral("NULL") : QString::number(milissegundos)));
        escolherLinha(4);
        ASSERT_TRUE(iniciar());
        EXPECT_TRUE(avisos.calls().isEmpty()) << avisos.calls().first().text.toStdString();
    }
    // Sends the reader text, then the scale strings one after the other.
    void caixa(const QByteArray& lida, const QList<QByteArray>& pesos, int registros) {
        // The reader fires when the next box is in front of it: after the station has
        // finished the last one and waits again (it empties the reader's text then).
        ASSERT_TRUE(esperar([&] {
            return controller->monitorLog().filter(QStringLiteral("Inicio GetValue")).size() >=
                   registros;
        }));
        leitor->enviar(lida + "\r");
        for (const QByteArray& peso : pesos) {
            esperar([] { return false; }, 40);
            balanca->enviar(peso);
        }
        ASSERT_TRUE(esperarRegistros(registros))
            << lida.toStdString() << "\n"
            << controller->monitorLog().join(QLatin1Char('\n')).toStdString();
    }

    std::unique_ptr<Dispositivo> leitor;
    std::unique_ptr<Dispositivo> balanca;
};

TEST_F(CicloSerial, ReaderAndScaleMakeABox) {
    comecar(300);
    // The last reading of the window counts.
    caixa(leitura(40001), {pesagem("0010000"), pesagem("0020800")}, 1);
    const Registro r = registros().last();
    EXPECT_EQ(r.mensagem, QStringLiteral("Gerado Lote Entrada"));
    EXPECT_EQ(r.stringPlc, QString::fromLatin1(leitura(40001)) + QStringLiteral("20800g"));
    EXPECT_TRUE(esperar([&] { return impressora->etiquetas().size() == 1; }));
}

TEST_F(CicloSerial, ReaderAndScaleFaults) {
    comecar(300);
    // A reader text one character short.
    const QByteArray curta = leitura(40002).left(24);
    caixa(curta, {}, 1);
    Registro r = registros().last();
    EXPECT_EQ(r.mensagem, TabelaErros::textoErro0019(QString::fromLatin1(curta)));
    EXPECT_EQ(r.stringPlc, QStringLiteral("00000000000000000000000000000g"));

    // A scale silent for the whole window.
    caixa(leitura(40003), {}, 2);
    r = registros().last();
    EXPECT_EQ(r.mensagem, TabelaErros::texto(CodigoErro::ERROR_0002));
    EXPECT_EQ(r.stringPlc, QString::fromLatin1(leitura(40003)));

    // An unknown pre-label.
    caixa(leitura(49999), {}, 3);
    EXPECT_EQ(registros().last().mensagem, TabelaErros::texto(CodigoErro::ERROR_0004));
}

// Without a weighing time the window is a single look at the scale: a reading that came
// before the reader's text counts, one that comes after is too late.
TEST_F(CicloSerial, NoWeighingTimeTakesOneReading) {
    comecar(-1);
    QThread::msleep(100);
    QCoreApplication::processEvents();
    ASSERT_TRUE(esperar([&] { return !controller->monitorLog().isEmpty(); }));
    balanca->enviar(pesagem("0020800"));
    esperar([] { return false; }, 100);
    caixa(leitura(40004), {}, 1);
    EXPECT_EQ(registros().last().mensagem, QStringLiteral("Gerado Lote Entrada"));
    caixa(leitura(40005), {pesagem("0020800")}, 2);
    EXPECT_EQ(registros().last().mensagem, TabelaErros::texto(CodigoErro::ERROR_0002));
}

// A weight belongs to its box: only a scale frame that came inside the box's weighing window
// and reads as a weight counts; anything else is no weight (ERROR_0002), never the weight of
// the box before.
TEST_F(CicloSerial, ScaleFramesThatAreNoWeightNeverGiveThePreviousWeight) {
    comecar(300);
    caixa(leitura(40001), {pesagem("0021500")}, 1);
    ASSERT_EQ(registros().last().mensagem, QStringLiteral("Gerado Lote Entrada"));
    const struct {
        const char* nome;
        QList<QByteArray> quadros;
        const char* gramas; // nullptr: no weight
    } casos[] = {
        {"letters",
         {"\x02"
          "ABCDEFGS\r"},
         nullptr},
        {"seven NUL bytes", {QByteArray("\x02", 1) + QByteArray(7, '\0') + "S\r"}, nullptr},
        {"random bytes", {QByteArray("\x02\x7f\x01z\xff\x80-+S\r")}, nullptr},
        {"a weight, then garbage",
         {pesagem("0020800"), "\x02"
                              "ABCDEFGS\r"},
         "20800"},
        {"garbage, then a weight",
         {"\x02"
          "ABCDEFGS\r",
          pesagem("0021000")},
         "21000"},
    };
    int n = 1;
    int preEtiqueta = 40002;
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        caixa(leitura(preEtiqueta), caso.quadros, ++n);
        const Registro r = registros().last();
        if (caso.gramas) {
            EXPECT_EQ(r.mensagem, QStringLiteral("Gerado Lote Entrada"));
            EXPECT_EQ(r.stringPlc, QString::fromLatin1(leitura(preEtiqueta)) +
                                       QLatin1String(caso.gramas) + QStringLiteral("g"));
        } else {
            EXPECT_EQ(r.mensagem, TabelaErros::texto(CodigoErro::ERROR_0002));
            EXPECT_EQ(r.stringPlc, QString::fromLatin1(leitura(preEtiqueta)));
        }
        ++preEtiqueta;
    }
    // A frame that came before the box's window is another box's.
    ASSERT_TRUE(esperar([&] {
        return controller->monitorLog().filter(QStringLiteral("Inicio GetValue")).size() > n;
    }));
    balanca->enviar(pesagem("0020800"));
    esperar([] { return false; }, 100);
    caixa(leitura(preEtiqueta), {}, ++n);
    EXPECT_EQ(registros().last().mensagem, TabelaErros::texto(CodigoErro::ERROR_0002));
}

// A reader text of any length ends as a record, cut to fit.
TEST_F(CicloSerial, AReaderTextOfAnyLengthEndsAsARecord) {
    comecar(300);
    caixa(QByteArray(1024 * 1024, '7'), {}, 1);
    const Registro r = registros().last();
    EXPECT_TRUE(r.mensagem.startsWith(TabelaErros::texto(CodigoErro::ERROR_0019)));
    EXPECT_LE(r.mensagem.size(), 500);
    EXPECT_EQ(r.stringPlc, QStringLiteral("00000000000000000000000000000g"));
    caixa(leitura(40001), {pesagem("0020800")}, 2);
    EXPECT_EQ(registros().last().mensagem, QStringLiteral("Gerado Lote Entrada"));
}

// The default item names the scale's port: of two serial items, the one on COM3.
TEST_F(CicloSerial, TheDefaultScaleItemChoosesThePort) {
    const QString dosdevices = dir.filePath(QStringLiteral("trabalho/dosdevices"));
    Dispositivo com3(dosdevices + QStringLiteral("/com3"));
    ASSERT_TRUE(com3.valido());
    executarSql(QStringLiteral(
        "INSERT INTO korvo_pcp.parametro_balanca_item (id_parametro_balanca_item, "
        "id_parametro_balanca, id_balanca, padrao, comunicacao, porta, detectar_porta_serial, "
        "tamanho_buffer) VALUES (3, 1, 1, 1, 'S', 'COM3', 0, 8)"));
    executarSql(QStringLiteral("UPDATE korvo_pcp.parametro_balanca_item SET padrao = 0 "
                               "WHERE id_parametro_balanca_item = 1"));
    comecar(300);
    ASSERT_TRUE(esperar([&] { return !controller->monitorLog().isEmpty(); }));
    leitor->enviar(leitura(40001) + "\r");
    esperar([] { return false; }, 40);
    balanca->enviar(pesagem("0015000"));
    com3.enviar(pesagem("0020800"));
    ASSERT_TRUE(esperarRegistros(1));
    EXPECT_EQ(registros().last().stringPlc,
              QString::fromLatin1(leitura(40001)) + QStringLiteral("20800g"));
}

// A model whose routine is not the generic one reads no weight field: no weight.
TEST_F(CicloSerial, AModelWhoseRoutineIsNotGenericReadsNoWeight) {
    executarSql(QStringLiteral("UPDATE korvo_pcp.balanca SET rotina = 'X'"));
    comecar(300);
    caixa(leitura(40002), {pesagem("0020800")}, 1);
    EXPECT_EQ(registros().last().mensagem, TabelaErros::texto(CodigoErro::ERROR_0002));
}

// The workstation name matches exactly: stored in another case, the station has no scale and
// the operator is told so in a plain warning.
TEST_F(CicloSerial, TheWorkstationNameMatchesExactly) {
    executarSql(QStringLiteral("UPDATE korvo_pcp.parametro_balanca SET estacao = 'demo'"));
    escolherLinha(4);
    EXPECT_FALSE(iniciar());
    ASSERT_EQ(avisos.calls().size(), 1);
    EXPECT_EQ(avisos.calls().first().text,
              QStringLiteral("ATENÇÃO! Não existem balanças parametrizadas. Por favor verifique."));
    EXPECT_EQ(avisos.calls().first().icon, korvo::OperatorNotifier::Icon::Warning);
    EXPECT_NE(avisos.calls().first().caption, korvo::OperatorNotifier::kWarningCaption);
    EXPECT_EQ(controller->ciclosAtivos(), 0);
}

// The reading step itself: outside the weighing window it reads nothing and leaves the box's
// weight alone; a failure inside it is shown in its error box and reads nothing.
TEST_F(CicloSerial, TheReadingStepOutsideTheWindowAndOnAFailure) {
    escolherLinha(4);
    std::unique_ptr<korvo::station::TThreadLeitura> ciclo(
        korvo::station::TThreadLeitura::Create(*controller));
    ASSERT_TRUE(ciclo);
    auto* serial = dynamic_cast<korvo::station::LigacaoLeitorBalanca*>(ciclo->ligacao());
    ASSERT_TRUE(serial);
    ciclo->Peso_Gravar = 12.5;
    ciclo->pesagemAtiva = false;
    EXPECT_EQ(serial->LeituraGenerica(QStringLiteral("0020800S")), QString());
    EXPECT_EQ(ciclo->Peso_Gravar, 12.5);
    ciclo->pesagemAtiva = true;
    EXPECT_EQ(serial->LeituraGenerica(QStringLiteral("0020800S")), QStringLiteral("20,8"));
    serial->objBalanca.reset();
    avisos.clear();
    EXPECT_EQ(serial->LeituraGenerica(QStringLiteral("0020800S")), QString());
    ASSERT_EQ(avisos.calls().size(), 1);
    EXPECT_TRUE(avisos.calls().first().text.startsWith(
        QStringLiteral("Erro na Rotina de Pesagem Genérica. Erro:")));
}

// A network scale streams: only its newest frame inside the window counts, whatever it sent
// before.
TEST_F(CicloSerial, ANetworkScaleGivesTheNewestFrameOfTheWindow) {
    QTcpServer escala;
    ASSERT_TRUE(escala.listen(QHostAddress::LocalHost, 0));
    executarSql(QStringLiteral("UPDATE korvo_pcp.parametro_balanca_item SET padrao = "
                               "CASE WHEN comunicacao = 'I' THEN 1 ELSE 0 END, ip_porta = %1")
                    .arg(escala.serverPort()));
    comecar(300);
    QTcpSocket* conexao = nullptr;
    ASSERT_TRUE(esperar([&] { return (conexao = escala.nextPendingConnection()) != nullptr; }));
    const auto fluxo = [&](const char* sete, int vezes) {
        for (int i = 0; i < vezes; ++i)
            conexao->write(pesagem(sete));
        conexao->flush();
    };
    fluxo("0015000", 400); // the stream before the box: far more than is kept
    esperar([] { return false; }, 100);
    ASSERT_TRUE(esperar([&] { return !controller->monitorLog().isEmpty(); }));
    leitor->enviar(leitura(40001) + "\r");
    esperar([] { return false; }, 60);
    fluxo("0010000", 3);
    esperar([] { return false; }, 60);
    fluxo("0020800", 2);
    ASSERT_TRUE(esperarRegistros(1));
    EXPECT_EQ(registros().last().stringPlc,
              QString::fromLatin1(leitura(40001)) + QStringLiteral("20800g"));
    // Garbage alone is no weight.
    ASSERT_TRUE(esperar([&] {
        return controller->monitorLog().filter(QStringLiteral("Inicio GetValue")).size() >= 2;
    }));
    leitor->enviar(leitura(40002) + "\r");
    esperar([] { return false; }, 60);
    conexao->write("\x02"
                   "ABCDEFGS\r\x02\x01\x02\x03\x04\x05\x06\x07S\r");
    ASSERT_TRUE(esperarRegistros(2));
    EXPECT_EQ(registros().last().mensagem, TabelaErros::texto(CodigoErro::ERROR_0002));
}
