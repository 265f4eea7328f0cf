/*
 * Runs the station against real sockets on the loopback addresses and checks what it answers, logs
 * and stores. For Torfresma the station listens and each Cliente plays a piece of equipment; for
 * Aplipack the roles are turned, and the fixture's server waits for the station to connect. The
 * Torfresma tests make box strings from fresh pre-labels, send them, wait for the answers and
 * compare these with the rows in the database. A pre-label is used for one box only, since
 * verificarCaixas expects exactly one log row for it.
 */
#include "CicloTeste.h"

#include "hostdb/DemoPreLabels.h"
#include "platform/db/Query.h"
#include "production/TabelaErros.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <memory>

using korvo::db::Query;
using korvo::production::CodigoErro;
using korvo::production::TabelaErros;

namespace {

// What the Torfresma equipment hears: "200: ..." and "400: ..." one after the other, no
// terminator between them.
QStringList respostas(const QString& recebido) {
    // The lookahead matches a position and takes no characters, so each part keeps its "200: " or
    // "400: ". For example, "200: Transação OK400: x" becomes "200: Transação OK" and "400: x";
    // the empty part before the first match is skipped.
    static const QRegularExpression inicio(QStringLiteral("(?=(200|400): )"));
    QStringList partes = recebido.split(inicio, Qt::SkipEmptyParts);
    return partes;
}

// A Torfresma client of the station.
class Cliente {
public:
    explicit Cliente(quint16 porta, const QHostAddress& origem = QHostAddress::LocalHost) {
        // Binding before the connection fixes the address the station sees as the sender; the port
        // is left to the system.
        socket_.bind(origem);
        // This only starts the connection. A test calls conectado, which waits up to three seconds
        // for it, before it sends.
        socket_.connectToHost(QHostAddress::LocalHost, porta);
    }
    bool conectado() {
        return CicloTeste::esperar(
            [&] { return socket_.state() == QAbstractSocket::ConnectedState; }, 3000);
    }
    void enviar(const QByteArray& bytes) {
        socket_.write(bytes);
        // Hands the bytes to the system at once instead of at the next turn of the event loop, so
        // that separate calls are not gathered in Qt's buffer.
        socket_.flush();
    }
    QStringList recebidas() {
        // The text heard so far is kept and split afresh on each call, so an answer that arrives
        // in two reads is joined again and earlier answers keep their index.
        recebido_ += QString::fromLatin1(socket_.readAll());
        return respostas(recebido_);
    }
    // Also true when the connection could not be made at all, not just after the station closed
    // it.
    bool fechada() const { return socket_.state() == QAbstractSocket::UnconnectedState; }
    QTcpSocket& socket() { return socket_; }

private:
    QTcpSocket socket_;
    QString recebido_;
};

} // namespace

// The Torfresma line with more pre-labels than the demo has, short idle time for clients.
class LigacaoTorfresmaRede : public CicloTeste {
protected:
    void SetUp() override {
        CicloTeste::SetUp();
        porta = portaLivre();
        executarSql(QStringLiteral("UPDATE korvo_pcp.linha_producao SET port_automatizacao = %1 "
                                   "WHERE id_linha_producao = 3")
                        .arg(porta));
        // The first id of the new pre-labels. Tests name a box by its offset n, and caixa and
        // verificarCaixas both turn it into primeira + n, so the ids have to follow one another.
        primeira = korvo::hostdb::DemoPreLabels::create(*connection, 3, 80);
        korvo::station::ParametrosEstacao parametros;
        // Makes the silent client's timeout short enough to wait for in a test.
        parametros.idleClientSeconds = 1;
        controller->setParametros(parametros);
        escolherLinha(3);
    }
    void comecar() { ASSERT_TRUE(iniciar()) << diagnostico(); }
    // A station string for the n-th new pre-label, with its product's gross weight.
    QByteArray caixa(int n) {
        const qint64 id = primeira + n;
        // Code and weight are read from the pre-label's own product, so that the string agrees
        // with what the station finds for that id.
        Query q(*connection, QStringLiteral("SELECT p.codigo_produto, p.peso_bruto "
                                            "FROM korvo_pcp.pre_etiqueta pe, korvo_ven.produto p "
                                            "WHERE p.sequencial_produto = pe.sequencial_produto "
                                            "AND pe.id_pre_etiqueta = %1")
                                 .arg(id));
        q.open();
        // The "%" before "%3" is no marker and stays as the sign in front of the weight, which
        // goes out in thousandths: 20.8 becomes "%20800g". The code is padded to 9 digits and the
        // id to 10.
        return QStringLiteral("%1%2R1004%%3g")
            .arg(q.field(QStringLiteral("codigo_produto")).asInteger(), 9, 10, QLatin1Char('0'))
            .arg(id, 10, 10, QLatin1Char('0'))
            .arg(std::llround(q.field(QStringLiteral("peso_bruto")).asFloat() * 1000))
            .toLatin1();
    }
    // Each of the boxes has exactly one log row, an accepted one exactly one stock entry, and
    // no box number is used twice. Returns the rows' messages by box.
    QMap<qint64, QString> verificarCaixas(const QList<int>& caixas) {
        QMap<qint64, QString> mensagens;
        for (const int n : caixas) {
            const qint64 id = primeira + n;
            // A refused row without an entry has a null id_lote_entrada, which equals nothing, so
            // ENTRADAS is 0 for it.
            Query q(*connection,
                    QStringLiteral("SELECT pa.mensagem_erro, pa.id_lote_entrada, "
                                   "(SELECT COUNT(*) FROM korvo_pcp.lote_entrada le "
                                   "WHERE le.id_lote_entrada = pa.id_lote_entrada) ENTRADAS "
                                   "FROM korvo_pcp.producao_automatica pa "
                                   "WHERE pa.id_pre_etiqueta = %1")
                        .arg(id));
            q.open();
            EXPECT_EQ(q.recordCount(), 1) << "box " << id << "\n" << diagnostico();
            const QString mensagem = q.field(QStringLiteral("mensagem_erro")).asString();
            // A box may be accepted or refused here; what has to agree is the message and the
            // number of entries. The caller then holds the message against the answer the client
            // heard.
            const bool aceita = mensagem == QStringLiteral("Gerado Lote Entrada");
            EXPECT_EQ(q.field(QStringLiteral("ENTRADAS")).asInteger(), aceita ? 1 : 0);
            mensagens.insert(id, mensagem);
        }
        // Looks through the whole table, not just the given boxes, so a number shared with an
        // older entry is found too.
        Query repetidos(*connection,
                        QStringLiteral("SELECT numero_caixa FROM korvo_pcp.lote_entrada "
                                       "GROUP BY numero_caixa HAVING COUNT(*) > 1"));
        repetidos.open();
        EXPECT_TRUE(repetidos.isEmpty()) << "a box number used twice";
        return mensagens;
    }
    static QString resposta(const QString& mensagem) {
        return mensagem == QStringLiteral("Gerado Lote Entrada")
                   ? QStringLiteral("200: Transação OK")
                   : QStringLiteral("400: ") + mensagem;
    }
    bool esperarRespostas(Cliente& cliente, int quantidade) {
        // More answers than asked for also end the wait, so tests that need an exact number check
        // the size afterwards.
        return esperar([&] { return cliente.recebidas().size() >= quantidade; }, 15000);
    }

    quint16 porta = 0;
    qint64 primeira = 0;
};

// However the equipment's bytes are cut into segments, each box is one message with one answer.
TEST_F(LigacaoTorfresmaRede, EveryWayOfCuttingTheStreamGivesEachBoxItsRecordsAndAnswer) {
    comecar();
    struct Caso {
        const char* nome;
        std::function<void(Cliente&, const QList<QByteArray>&)> enviar;
    };
    // The condition stays false, so esperar runs for its full time and serves as a pause.
    const auto pausa = [](int ms) { CicloTeste::esperar([] { return false; }, ms); };
    const Caso casos[] = {
        {"split in two, 50 ms apart",
         [&](Cliente& c, const QList<QByteArray>& caixas) {
             for (const QByteArray& b : caixas) {
                 // Twelve bytes are the 9 digits of the product code and the first 3 of the
                 // pre-label, so the cut falls inside a number.
                 c.enviar(b.left(12));
                 pausa(50);
                 c.enviar(b.mid(12));
             }
         }},
        {"one byte per segment",
         [&](Cliente& c, const QList<QByteArray>& caixas) {
             // A box with a five-digit weight has 31 bytes, so at 3 ms each it takes about a tenth
             // of a second to arrive.
             for (const QByteArray& b : caixas)
                 for (const char byte : b) {
                     c.enviar(QByteArray(1, byte));
                     pausa(3);
                 }
         }},
        {"three in one segment",
         [](Cliente& c, const QList<QByteArray>& caixas) { c.enviar(caixas.join()); }},
        {"three in one segment with CR LF",
         [](Cliente& c, const QList<QByteArray>& caixas) {
             // join puts CR LF only between the boxes; the one added at the end gives the third
             // box its line end as well.
             c.enviar(caixas.join("\r\n") + "\r\n");
         }},
        {"back to back",
         [](Cliente& c, const QList<QByteArray>& caixas) {
             // The boxes go out without waiting for answers, and TCP is free to merge them or cut
             // them anywhere.
             for (const QByteArray& b : caixas)
                 c.enviar(b);
         }},
    };
    int n = 0;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        Cliente cliente(porta);
        ASSERT_TRUE(cliente.conectado());
        // Each case takes three pre-labels of its own: 0 to 2 for the first, 12 to 14 for the
        // fifth.
        const QList<int> numeros{n, n + 1, n + 2};
        n += 3;
        caso.enviar(cliente, {caixa(numeros[0]), caixa(numeros[1]), caixa(numeros[2])});
        ASSERT_TRUE(esperarRespostas(cliente, 3)) << diagnostico();
        const QMap<qint64, QString> mensagens = verificarCaixas(numeros);
        const QStringList ouvidas = cliente.recebidas();
        ASSERT_EQ(ouvidas.size(), 3);
        // The answers have to come in the order in which the boxes were sent, as they carry no box
        // number to match them by.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(ouvidas.at(i), resposta(mensagens.value(primeira + numeros[i])));
    }
}

// Fifty pieces of equipment at once, each with its own box: each hears exactly its own answer.
TEST_F(LigacaoTorfresmaRede, ParallelConnectionsEachGetTheirOwnAnswer) {
    comecar();
    // A QTcpSocket can be neither copied nor moved, so the vector holds pointers to the clients.
    std::vector<std::unique_ptr<Cliente>> clientes;
    for (int i = 0; i < 50; ++i)
        clientes.push_back(std::make_unique<Cliente>(porta));
    // No client sends before all fifty are connected, so the connections are open at the same
    // time.
    for (auto& c : clientes)
        ASSERT_TRUE(c->conectado());
    // Half send boxes, half a text of their own that comes back in the refusal.
    for (int i = 0; i < 50; ++i)
        clientes[i]->enviar(i % 2 == 0 ? caixa(i) : QStringLiteral("LIXO-%1\r").arg(i).toLatin1());
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(esperarRespostas(*clientes[i], 1)) << i << "\n" << diagnostico();
    QList<int> caixas;
    for (int i = 0; i < 50; i += 2)
        caixas.append(i);
    // Only the 25 even clients sent a box. The refused texts of the odd ones have no pre-label, so
    // they are checked by their answers alone.
    const QMap<qint64, QString> mensagens = verificarCaixas(caixas);
    for (int i = 0; i < 50; ++i) {
        const QStringList ouvidas = clientes[i]->recebidas();
        ASSERT_EQ(ouvidas.size(), 1) << i;
        // The number in "LIXO-7" comes back in the refusal, so an answer that went to the wrong
        // client would show.
        EXPECT_EQ(ouvidas.at(0),
                  i % 2 == 0 ? resposta(mensagens.value(primeira + i))
                             : QStringLiteral("400: ") +
                                   TabelaErros::textoErro0019(QStringLiteral("LIXO-%1").arg(i)));
    }
}

// A client that connects and never speaks hears nothing and is closed after its idle time; a
// client gone before its answer costs only a monitor line; a half box cut by the close is one
// refused message.
TEST_F(LigacaoTorfresmaRede, SilentAndVanishingClientsNeverCostABox) {
    comecar();
    Cliente mudo(porta);
    ASSERT_TRUE(mudo.conectado());
    Cliente real(porta);
    ASSERT_TRUE(real.conectado());
    real.enviar(caixa(0));
    ASSERT_TRUE(esperarRespostas(real, 1));
    // The other client has its answer by now, which shows that answers are not sent to every
    // connection.
    EXPECT_TRUE(mudo.recebidas().isEmpty());
    EXPECT_TRUE(esperar([&] { return mudo.fechada(); }, 5000)) << diagnostico();
    EXPECT_TRUE(monitorContem(QStringLiteral("Conexão inativa encerrada")));

    {
        Cliente apressado(porta);
        ASSERT_TRUE(apressado.conectado());
        apressado.enviar(caixa(1));
        // The box has already been flushed, so it still arrives; the answer finds the connection
        // closed.
        apressado.socket().disconnectFromHost();
    }
    {
        Cliente meio(porta);
        ASSERT_TRUE(meio.conectado());
        // Fifteen bytes are the product code and 6 of the 10 pre-label digits. With neither a "g"
        // nor a line end, only the close ends this message.
        meio.enviar(caixa(2).left(15));
        meio.socket().disconnectFromHost();
    }
    // Three records: the real client's box, the box of the client that left, and the half box. The
    // silent client adds none.
    ASSERT_TRUE(esperarRegistros(3)) << diagnostico();
    // Box 2 is left out because its id was cut short, so no row carries it.
    verificarCaixas({0, 1});
    // Waits again, because the row can be there before the monitor line is.
    EXPECT_TRUE(esperar([&] {
        return monitorContem(QStringLiteral("Resposta não entregue (conexão encerrada)"));
    }));
    EXPECT_EQ(registros().last().mensagem,
              TabelaErros::textoErro0019(QString::fromLatin1(caixa(2).left(15))));

    // The line goes on.
    Cliente proximo(porta);
    ASSERT_TRUE(proximo.conectado());
    proximo.enviar(caixa(3));
    ASSERT_TRUE(esperarRespostas(proximo, 1));
    verificarCaixas({3});
    // The fourth record is box 3; an exact count also shows that the silent client left no row
    // behind.
    EXPECT_EQ(registros().size(), 4);
    EXPECT_TRUE(controller->executando());
}

// Whatever arrives that is no station string is refused with its text shown, and the line goes
// on; what is stored fits its columns.
TEST_F(LigacaoTorfresmaRede, MalformedTextsAreRefusedNotTheEndOfTheLine) {
    comecar();
    Cliente cliente(porta);
    ASSERT_TRUE(cliente.conectado());
    // The text with the NUL gives its length, since the constructor would otherwise stop at the
    // NUL and keep only "00010".
    const QByteArray casos[] = {
        "00010A1010000030008R1004%20800g", // letters in the product code
        "lixo qualquer",
        "\xc7\xc3O \xe9 isso",                       // Windows-1252 bytes
        "'; DELETE FROM korvo_pcp.lote_entrada; --", // SQL quotes
        QByteArray("00010\0 10100000300", 19),       // a NUL byte
        QByteArray(1024 * 1024, 'x'),                // a megabyte without an end
    };
    int n = 0;
    for (const QByteArray& texto : casos) {
        SCOPED_TRACE(n);
        // The line end closes the texts that have no weight. The first text already ends at its
        // "g", and the blank line after it must not count as a message, or the answers would no
        // longer match n.
        cliente.enviar(texto + "\r\n");
        ++n;
        // All texts share one connection, so the n-th answer belongs to the n-th text; a second
        // answer to the megabyte would shift the ones after it.
        ASSERT_TRUE(esperarRespostas(cliente, n)) << diagnostico();
        EXPECT_TRUE(cliente.recebidas().at(n - 1).startsWith(
            QStringLiteral("400: ") + TabelaErros::texto(CodigoErro::ERROR_0019)));
        ASSERT_TRUE(esperarRegistros(n));
        const Registro r = registros().last();
        EXPECT_TRUE(r.mensagem.startsWith(TabelaErros::texto(CodigoErro::ERROR_0019) +
                                          QStringLiteral(": ")))
            << r.mensagem.toStdString();
        // The upper bounds hold for the megabyte too, so its text has to be cut before it is
        // stored.
        EXPECT_LE(r.mensagem.size(), 500);
        EXPECT_LE(r.stringPlc.size(), 100);
        EXPECT_FALSE(r.mensagem.contains(QChar(0)));
    }
    // A good box on the same connection: the six refusals did not close it, and this is its
    // seventh answer.
    cliente.enviar(caixa(0));
    ASSERT_TRUE(esperarRespostas(cliente, n + 1));
    verificarCaixas({0});
    Query entradas(*connection, QStringLiteral("SELECT COUNT(*) N FROM korvo_pcp.lote_entrada"));
    entradas.open();
    EXPECT_GE(entradas.field(QStringLiteral("N")).asInteger(), 1);
    EXPECT_TRUE(controller->executando());
}

// Only the line's equipment address may connect when the line names one.
TEST_F(LigacaoTorfresmaRede, OnlyTheLinesEquipmentMayConnect) {
    executarSql(QStringLiteral("UPDATE korvo_pcp.linha_producao SET host_automatizacao = "
                               "'127.0.0.1' WHERE id_linha_producao = 3"));
    // SetUp chose the line before the address was in its row, so it is chosen again before the
    // start.
    escolherLinha(3);
    comecar();
    // The whole 127.x.x.x range is loopback, so a second address on the same machine can play the
    // foreign equipment.
    Cliente estranho(porta, QHostAddress(QStringLiteral("127.0.0.2")));
    // The system may complete the connection before the station turns it away, so the test waits
    // for the close and not for a failed connect.
    EXPECT_TRUE(esperar([&] { return estranho.fechada(); }, 3000))
        << estranho.socket().state() << estranho.socket().errorString().toStdString() << "\n"
        << diagnostico();
    EXPECT_TRUE(
        esperar([&] { return monitorContem(QStringLiteral("Conexão recusada: 127.0.0.2")); }));
    Cliente equipamento(porta);
    ASSERT_TRUE(equipamento.conectado());
    equipamento.enviar(caixa(0));
    ASSERT_TRUE(esperarRespostas(equipamento, 1));
    verificarCaixas({0});
}

// The Aplipack equipment listens; the station keeps reconnecting while it is away.
class LigacaoAplipackRede : public CicloTeste {
protected:
    void SetUp() override {
        CicloTeste::SetUp();
        // The port is only reserved in the line's row; nothing listens on it until a test calls
        // listen.
        porta = portaLivre();
        executarSql(QStringLiteral("UPDATE korvo_pcp.linha_producao SET host_automatizacao = "
                                   "'127.0.0.1', port_automatizacao = %1 "
                                   "WHERE id_linha_producao = 2")
                        .arg(porta));
        escolherLinha(2);
    }
    QTcpSocket* aguardarEstacao() {
        QTcpSocket* conexao = nullptr;
        // nextPendingConnection gives null until the station has connected. After eight seconds
        // the null is returned, so callers check it before use; the server stays the owner of the
        // socket.
        esperar([&] { return (conexao = equipamento.nextPendingConnection()) != nullptr; }, 8000);
        return conexao;
    }
    static QByteArray mensagem(const char* idAlfa) {
        // Gives "APPE20001 100101004 20.80" for "PE20001", with no line end after it: on this line
        // a message can end at a pause.
        return QByteArray("AP") + idAlfa + " 100101004 20.80";
    }

    quint16 porta = 0;
    QTcpServer equipamento;
};

TEST_F(LigacaoAplipackRede, AbsentAtStartDroppedAndBackTheLineGoesOn) {
    // The start succeeds although nobody listens yet; the missing connection shows only in the
    // progress text.
    ASSERT_TRUE(iniciar());
    ASSERT_TRUE(esperar([&] {
        return controller->edtprogresso() == QStringLiteral("Aguardando conexão com o equipamento");
    })) << diagnostico();
    ASSERT_TRUE(equipamento.listen(QHostAddress::LocalHost, porta));
    QTcpSocket* conexao = aguardarEstacao();
    ASSERT_TRUE(conexao) << diagnostico();
    EXPECT_TRUE(monitorContem(QStringLiteral("Conexão com o equipamento restabelecida")));
    conexao->write(mensagem("PE20001"));
    ASSERT_TRUE(esperarRegistros(1)) << diagnostico();
    EXPECT_EQ(registros().last().mensagem, QStringLiteral("Gerado Lote Entrada"));

    // The equipment drops the link and comes back; a frame that is no number is refused.
    conexao->abort();
    // The server has kept listening, so the station's next attempt arrives here as a new socket.
    conexao = aguardarEstacao();
    ASSERT_TRUE(conexao) << diagnostico();
    conexao->write("AP1234567 10A101004 2x.80");
    ASSERT_TRUE(esperarRegistros(2)) << diagnostico();
    EXPECT_TRUE(registros().last().mensagem.startsWith(TabelaErros::texto(CodigoErro::ERROR_0019)));
    conexao->write(mensagem("PE20002"));
    ASSERT_TRUE(esperarRegistros(3)) << diagnostico();
    EXPECT_EQ(registros().last().mensagem, QStringLiteral("Gerado Lote Entrada"));
    // Once at the start and once after the drop: the attempts in between must not repeat the line,
    // however many there are.
    EXPECT_EQ(monitorTotal.filter(QStringLiteral("Aguardando conexão com o equipamento")).size(),
              2);
}

TEST_F(LigacaoAplipackRede, StoppingWhileTheEquipmentIsAwayIsQuick) {
    ASSERT_TRUE(iniciar());
    // Gives the station time to fail to connect, so that the stop falls into its reconnecting.
    esperar([] { return false; }, 700);
    QElapsedTimer relogio;
    relogio.start();
    parar();
    // The stop has to break off a pending attempt or pause between attempts instead of waiting it
    // out.
    EXPECT_LT(relogio.elapsed(), 1000);
    EXPECT_TRUE(registros().isEmpty());
}
