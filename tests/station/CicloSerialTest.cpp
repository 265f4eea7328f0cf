#include "CicloTeste.h"

#include "production/TabelaErros.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>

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
    void enviar(const QByteArray& bytes) {
        [[maybe_unused]] const ssize_t n = ::write(mestre_, bytes.constData(), bytes.size());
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
