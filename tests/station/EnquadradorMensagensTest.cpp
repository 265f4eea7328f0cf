/*
 * Checks how EnquadradorMensagens cuts a byte stream into messages: segments go into receber,
 * which returns the messages they complete, and encerrar hands out what a pause or the end of the
 * stream leaves over. The table of cases runs through enquadrar with a limit of 32 bytes; the
 * other tests call the object directly with a limit of 256. The object keeps bytes between calls,
 * so the order of the segments matters.
 */
#include "station/EnquadradorMensagens.h"

#include <gtest/gtest.h>

using korvo::station::EnquadradorMensagens;

namespace {

// Thirty bytes long, so it fits the limit of 32 in enquadrar even with the extra "x" of the
// Aplipack case.
const QByteArray kCaixa = "0001001010000030001R104%20800g";

struct Caso {
    const char* nome;
    bool torfresma;
    QList<QByteArray> pedacos; // as the segments arrive; "|" marks a pause
    QList<QByteArray> esperadas;
    QList<bool> excedidas = {};
};

QList<EnquadradorMensagens::Mensagem> enquadrar(const Caso& caso) {
    EnquadradorMensagens e({32, caso.torfresma});
    QList<EnquadradorMensagens::Mensagem> todas;
    for (const QByteArray& pedaco : caso.pedacos)
        todas += pedaco == "|" ? e.encerrar() : e.receber(pedaco);
    // The end of the stream: bytes still held here come out as one more message, which a case
    // shows as a wrong count.
    todas += e.encerrar();
    return todas;
}

TEST(EnquadradorMensagens, CutsTheStreamIntoMessages) {
    const Caso casos[] = {
        {"whole", true, {kCaixa}, {kCaixa}},
        {"split in two", true, {kCaixa.left(10), kCaixa.mid(10)}, {kCaixa}},
        {"three in one segment", true, {kCaixa + kCaixa + kCaixa}, {kCaixa, kCaixa, kCaixa}},
        {"three with CR LF",
         true,
         {kCaixa + "\r\n" + kCaixa + "\r\n" + kCaixa + "\r\n"},
         {kCaixa, kCaixa, kCaixa}},
        {"blank lines dropped", true, {"\r\n \r\n\x02\r\n" + kCaixa}, {kCaixa}},
        {"ERRO ends at a pause", true, {"ERRO1", "|", kCaixa}, {"ERRO1", kCaixa}},
        {"ERRO ends at LF", true, {"ERRO3\n" + kCaixa}, {"ERRO3", kCaixa}},
        // A "g" inside the codes, or after something that is no weight, ends nothing.
        {"g before the weight",
         true,
         {"gggggggggggggggggggggggggggg\r"},
         {"gggggggggggggggggggggggggggg"}},
        {"letters before g",
         true,
         {"0001001010000030001R104%2x800g\r"},
         {"0001001010000030001R104%2x800g"}},
        {"no g rule on Aplipack", false, {kCaixa, "x", "|"}, {kCaixa + "x"}},
        {"too long, rest dropped",
         false,
         {QByteArray(40, 'x') + "yyyy\rok\r"},
         {QByteArray(33, 'x'), "ok"},
         {true, false}},
        {"too long until a pause",
         false,
         {QByteArray(70, 'x'), "|", "ok\r"},
         {QByteArray(33, 'x'), "ok"},
         {true, false}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const QList<EnquadradorMensagens::Mensagem> mensagens = enquadrar(caso);
        ASSERT_EQ(mensagens.size(), caso.esperadas.size());
        for (qsizetype i = 0; i < mensagens.size(); ++i) {
            EXPECT_EQ(mensagens.at(i).bytes, caso.esperadas.at(i));
            // A case that leaves excedidas out has an empty list, and value then gives false for
            // each index.
            EXPECT_EQ(mensagens.at(i).excedida, caso.excedidas.value(i, false));
        }
    }
}

TEST(EnquadradorMensagens, OneByteAtATimeGivesTheSameMessages) {
    EnquadradorMensagens e({256, true});
    const QByteArray fluxo = kCaixa + "ERRO2\r\n" + kCaixa;
    QList<QByteArray> recebidas;
    // encerrar is not called here, so the last kCaixa has to come out on its own "g".
    for (const char c : fluxo)
        for (const auto& m : e.receber(QByteArrayView(&c, 1)))
            recebidas.append(m.bytes);
    EXPECT_EQ(recebidas, (QList<QByteArray>{kCaixa, "ERRO2", kCaixa}));
    EXPECT_FALSE(e.pendente());
}

TEST(EnquadradorMensagens, MemoryStaysBoundedWhateverArrives) {
    EnquadradorMensagens e({256, true});
    const QByteArray lixo(1024 * 1024, 'z');
    const auto mensagens = e.receber(lixo);
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens.at(0).excedida);
    // One byte more than the limit is kept, 256 + 1, just as the table expects 32 + 1 = 33; the
    // rest of the megabyte is dropped, so encerrar finds nothing.
    EXPECT_EQ(mensagens.at(0).bytes.size(), 257);
    EXPECT_TRUE(e.encerrar().isEmpty());
}

} // namespace
