#include "LabelsTestSupport.h"

#include "labels/AcompanhamentoImpressora.h"
#include "labels/SituacaoZebra.h"
#include "labels/TGeraEtiquetaTesteira.h"
#include "platform/RecordingNotifier.h"

#include <QFile>
#include <QProcess>
#include <QThread>

using korvo::RecordingNotifier;
using namespace korvo::labels;
using namespace korvo::labels::test;
using namespace std::chrono_literals;

namespace {

// A Zebra's answer to "~HS": string 1 (paper out at field 2, paused at 3, buffer full at 6,
// corrupt RAM at 10, under/over temperature at 11/12), string 2 (head up at 3, ribbon out at 4),
// string 3.
QByteArray resposta(const char* papel, const char* pausa, const char* cabeca,
                    const char* ribbon = "0", const char* quente = "0") {
    return QByteArray("\x02"
                      "030,") +
           papel + ',' + pausa + ",0609,000,0,0,0,000,0,0," + quente + "\x03\r\n\x02" + "001,0," +
           cabeca + ',' + ribbon + ",0,2,6,0,00000000,1,000\x03\r\n\x02" + "1234,0\x03\r\n";
}

QByteArray semUltimo(const QByteArray& resposta) {
    return resposta.left(resposta.lastIndexOf('\x02'));
}

TEST(SituacaoZebra, HostStatusAnswers) {
    const struct {
        const char* nome;
        QByteArray resposta;
        std::optional<QStringList> avisos; // none: not a host status
    } casos[] = {
        {"ready", resposta("0", "0", "0"), QStringList{}},
        {"paper out", resposta("1", "0", "0"), QStringList{QStringLiteral("Impressora sem papel")}},
        {"paused", resposta("0", "1", "0"), QStringList{QStringLiteral("Impressora pausada")}},
        {"head open", resposta("0", "0", "1"), QStringList{QStringLiteral("Cabeça aberta")}},
        {"head open, paper and ribbon out, paused, too hot", resposta("1", "1", "1", "1", "1"),
         QStringList{QStringLiteral("Cabeça aberta"), QStringLiteral("Impressora sem papel"),
                     QStringLiteral("Impressora sem ribbon"), QStringLiteral("Impressora pausada"),
                     QStringLiteral("Cabeça superaquecida")}},
        {"answer without its last string", semUltimo(resposta("1", "0", "0")),
         QStringList{QStringLiteral("Impressora sem papel")}},
        {"flag that is no digit", resposta("x", "0", "0"), std::nullopt},
        {"one string only", semUltimo(semUltimo(resposta("1", "0", "0"))), std::nullopt},
        {"garbage", QByteArray("HELLO\r\n\x02,,\x03"), std::nullopt},
        {"nothing", QByteArray(), std::nullopt},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const std::optional<SituacaoZebra> lida = SituacaoZebra::interpretar(caso.resposta);
        ASSERT_EQ(lida.has_value(), caso.avisos.has_value());
        if (lida) {
            EXPECT_EQ(lida->avisos(), *caso.avisos);
        }
    }
}

// korvo-sim printer as a separate process on 127.0.0.1, answering ~HS with its --status.
class SimuladorImpressora {
public:
    SimuladorImpressora(const QString& pasta, const QString& status) {
        const QString pronto = pasta + QStringLiteral("/printer-") + status;
        processo_.start(QStringLiteral(KORVO_SIM_PROGRAM),
                        {QStringLiteral("printer"), QStringLiteral("--port"), QStringLiteral("0"),
                         QStringLiteral("--out"), pasta + QStringLiteral("/labels-") + status,
                         QStringLiteral("--status"), status, QStringLiteral("--ready-file"),
                         pronto});
        for (int i = 0; i < 200 && porta_.isEmpty(); ++i) {
            QFile f(pronto);
            if (f.open(QIODevice::ReadOnly))
                porta_ = QString::fromUtf8(f.readAll()).trimmed();
            if (porta_.isEmpty())
                QThread::msleep(50);
        }
    }
    ~SimuladorImpressora() {
        processo_.kill();
        processo_.waitForFinished(5000);
    }
    QString endereco() const {
        return porta_.isEmpty() ? QString() : QStringLiteral("tcp://127.0.0.1:") + porta_;
    }

private:
    QProcess processo_;
    QString porta_;
};

class HostStatusTest : public LabelsFixture {};

// A printer that cannot print refuses the label; the next job asks it why before printing and
// shows its words; a ready printer takes the label and is not asked again.
TEST_F(HostStatusTest, AfterAFailedJobThePrinterSaysWhy) {
    criarLayoutZpl(901, QStringLiteral("SELECT :NUMERO_CAIXA NUMERO_CAIXA FROM DUAL"),
                   QStringLiteral("CX <<NUMERO_CAIXA>>"));
    const struct {
        const char* status;
        QString situacao;
    } casos[] = {
        {"paper-out", QStringLiteral("Impressora sem papel")},
        {"paused", QStringLiteral("Impressora pausada")},
        {"head-open", QStringLiteral("Cabeça aberta")},
        {"ok", QString()},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.status);
        SimuladorImpressora simulador(pasta.path(), QString::fromLatin1(caso.status));
        ASSERT_FALSE(simulador.endereco().isEmpty());
        const std::optional<SituacaoZebra> direta = SituacaoZebra::consultar(simulador.endereco());
        ASSERT_TRUE(direta.has_value());
        EXPECT_EQ(direta->avisos().join(QStringLiteral(" - ")), caso.situacao);

        AcompanhamentoImpressora acompanhamento;
        QStringList situacoes;
        acompanhamento.aoConsultarImpressora = [&](const QString& s) { situacoes.append(s); };
        TEtiqueta e;
        e.imprimeTesteira = true;
        e.qtdEtiquetas = 1;
        e.idLinhaProducao = 1;
        e.idLayoutImpressao = 901;
        e.portaImpressora = simulador.endereco();
        e.numeroCaixa = QStringLiteral("ABC");
        RecordingNotifier notificador;
        TGeraEtiquetaTesteira::Ambiente ambiente{&notificador, 0ms};
        ambiente.acompanhamento = &acompanhamento;
        const bool pronta = caso.situacao.isEmpty();
        for (int trabalho = 1; trabalho <= 2; ++trabalho) {
            const ConclusaoEtiqueta conclusao = TGeraEtiquetaTesteira::CriarEtq(e, false, ambiente);
            ASSERT_TRUE(esperarTrabalho(conclusao));
            EXPECT_EQ(conclusao.entregue(), pronta);
        }
        EXPECT_EQ(situacoes, pronta ? QStringList{} : QStringList{caso.situacao});
        EXPECT_EQ(acompanhamento.ultimoTrabalhoFalhou(), !pronta);
    }
}

// No printer at the address: no status.
TEST_F(HostStatusTest, APrinterThatDoesNotAnswer) {
    QTcpServer fechado;
    ASSERT_TRUE(fechado.listen(QHostAddress::LocalHost));
    const QString endereco = QStringLiteral("tcp://127.0.0.1:%1").arg(fechado.serverPort());
    fechado.close();
    EXPECT_FALSE(SituacaoZebra::consultar(endereco, 500ms).has_value());
}

} // namespace
