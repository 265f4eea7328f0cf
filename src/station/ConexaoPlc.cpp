/*
 * Holds one session with the tag server and the item handles that belong to it, indexed by slot.
 * conectar() builds the session from the server down to the subscription, and desconectar() takes
 * it apart in the reverse direction. In between, ler(), escrever() and aguardarDtr() first ask
 * utilizavel() and set perdida_ when a call reports the connection lost. From then on they refuse
 * to work until conectar() builds a new session.
 */
#include "station/ConexaoPlc.h"

#include "station/StationLog.h"

namespace korvo::station {

using namespace Qt::StringLiterals;
using Resultado = BibliotecaTags::Resultado;

ConexaoPlc::ConexaoPlc() = default;

ConexaoPlc::~ConexaoPlc() {
    desconectar();
}

// A failed step returns at once and cleans nothing up: after Identificador or Dados the connection
// stays open with the tags registered so far, and the next conectar() or the destructor releases
// them.
ConexaoPlc::Etapa ConexaoPlc::conectar(const Tags& tags, bool listarItens,
                                       std::chrono::milliseconds limiteConexao) {
    // This must come before tags_ is replaced, because desconectar() uses the old ultimoDado to
    // find the data items it has to remove.
    desconectar();
    tags_ = tags;
    // 0 means that there is nothing to restore, either because no limit was given or because the
    // library could not be told.
    const int anterior =
        limiteConexao.count() > 0
            ? biblioteca_.DefinirTempoLimite(static_cast<int>(limiteConexao.count()))
            : 0;
    const int conexao = biblioteca_.ConectarServidorOPC(tags.servidor);
    if (anterior > 0)
        biblioteca_.DefinirTempoLimite(anterior);
    if (conexao < 0)
        return Etapa::Servidor;
    perdida_ = false;
    conexao_ = conexao;
    grupo_ = biblioteca_.AdicionarGrupo(conexao);
    if (listarItens)
        biblioteca_.ListarItens(conexao);
    if (!registrar(kSlotDsr, tags.dsr) || !registrar(kSlotDtr, tags.dtr))
        return Etapa::Identificador;
    // ultimoDado is inclusive: 31 registers 32 tags, "[0]" to "[31]", which with DSR and DTR makes
    // 34 items. It has to stay below 98, where the slots of those two begin.
    for (int i = 0; i <= tags.ultimoDado; ++i)
        if (!registrar(i, tags.dados + u"["_s + QString::number(i) + u"]"_s))
            return Etapa::Dados;
    // The sampling as fast as the server can: a box waits for no sampling period.
    assinatura_ =
        biblioteca_.AdicionarAssinaturaOPC(conexao, grupo_, itens_[kSlotDtr], /*intervaloMs=*/0);
    qCInfo(lcStation) << "PLC tags connected on" << tags.servidor
                      << (assinada() ? "with a subscription on data ready"
                                     : "without a subscription: data ready is polled");
    return Etapa::Pronta;
}

bool ConexaoPlc::registrar(int slot, const QString& tag) {
    const int item = biblioteca_.AdicionarItemOPC(conexao_, grupo_, tag);
    if (item < 0)
        return false;
    itens_[static_cast<size_t>(slot)] = item;
    ++registrados_;
    return true;
}

void ConexaoPlc::desconectar() {
    // conexao_ itself keeps its value until the library has disconnected, so cancelar() on another
    // thread can still reach a removal that blocks.
    const int conexao = conexao_;
    if (conexao == BibliotecaTags::kSemConexao)
        return;
    // Slots that were not registered hold 0 and are skipped, so a connect that stopped halfway is
    // undone as far as it got.
    const auto remover = [&](int slot) {
        if (itens_[static_cast<size_t>(slot)] > 0)
            biblioteca_.RemoverItemOPC(conexao, grupo_, itens_[static_cast<size_t>(slot)]);
    };
    remover(kSlotDsr);
    remover(kSlotDtr);
    for (int i = 0; i <= tags_.ultimoDado; ++i)
        remover(i);
    if (grupo_ > 0)
        biblioteca_.RemoverGrupo(conexao, grupo_);
    biblioteca_.DesconectarOPC(conexao);
    conexao_ = BibliotecaTags::kSemConexao;
    perdida_ = false;
    grupo_ = -1;
    assinatura_ = -1;
    dtrAvisado_.clear();
    itens_.fill(0);
    registrados_ = 0;
}

bool ConexaoPlc::utilizavel() const {
    // One copy serves both checks, since another thread may change conexao_ between them.
    const int conexao = conexao_;
    return conexao != BibliotecaTags::kSemConexao && !perdida_ &&
           !biblioteca_.conexaoPerdida(conexao);
}

void ConexaoPlc::cancelar() {
    const int conexao = conexao_;
    if (conexao != BibliotecaTags::kSemConexao)
        biblioteca_.CancelarOPC(conexao);
}

// DTR is at index 0 of either request. In the single request DSR follows at 1 and the data from 2
// on, so 34 items put the data at 2 to 33.
ConexaoPlc::Leitura ConexaoPlc::ler() {
    Leitura leitura;
    if (!utilizavel()) {
        leitura.perdida = true;
        return leitura;
    }
    const bool umPedido = biblioteca_.leEmUmPedido();
    QList<int> itens{itens_[kSlotDtr]};
    if (umPedido) {
        itens.append(itens_[kSlotDsr]);
        for (int i = 0; i <= tags_.ultimoDado; ++i)
            itens.append(itens_[static_cast<size_t>(i)]);
    }
    QStringList valores;
    QList<bool> bons;
    if (biblioteca_.LerItensOPC(conexao_, grupo_, itens, valores, bons) == Resultado::Conexao) {
        perdida_ = true;
        leitura.perdida = true;
        return leitura;
    }
    // value() gives false and an empty text when the lists came back short, so a failed read
    // counts as DTR not read instead of indexing past the end.
    leitura.dtrLido = bons.value(0);
    leitura.dtr = valores.value(0);
    if (umPedido) {
        leitura.dsrLido = bons.value(1);
        leitura.dsr = valores.value(1);
    }
    if (!leitura.dtrLido || leitura.dtr != u"1"_s)
        return leitura;
    if (umPedido) {
        lerDados(leitura, 2, valores, bons);
        return leitura;
    }
    // The older calls: the data tags one after the other, once DTR reads "1".
    itens.clear();
    for (int i = 0; i <= tags_.ultimoDado; ++i)
        itens.append(itens_[static_cast<size_t>(i)]);
    if (biblioteca_.LerItensOPC(conexao_, grupo_, itens, valores, bons) == Resultado::Conexao) {
        perdida_ = true;
        leitura.perdida = true;
        return leitura;
    }
    lerDados(leitura, 0, valores, bons);
    return leitura;
}

void ConexaoPlc::lerDados(Leitura& leitura, int primeiro, const QStringList& valores,
                          const QList<bool>& bons) const {
    // The size must match exactly: 2 + 31 + 1 = 34 for the single request, 0 + 31 + 1 = 32 for the
    // separate one. With any other size, or one bad value, dadosLidos is false, although the
    // values that came are still appended.
    leitura.dadosLidos = valores.size() == primeiro + tags_.ultimoDado + 1;
    for (qsizetype i = primeiro; i < valores.size(); ++i) {
        leitura.dados.append(valores.at(i));
        leitura.dadosLidos = leitura.dadosLidos && bons.at(i);
    }
}

Resultado ConexaoPlc::escrever(int slot, const QString& valor) {
    if (!utilizavel())
        return Resultado::Conexao;
    const Resultado r =
        biblioteca_.EscreverItemOPC(conexao_, grupo_, itens_[static_cast<size_t>(slot)], valor);
    // The other failures concern this one write and leave the connection in use.
    if (r == Resultado::Conexao)
        perdida_ = true;
    return r;
}

// True tells the caller to look at the tags again, not that DTR is "1": it is also returned for a
// lost connection and for a subscription that ended.
bool ConexaoPlc::aguardarDtr(std::chrono::milliseconds limite) {
    if (!assinada() || !utilizavel())
        return false;
    QString valor;
    switch (biblioteca_.AguardarAssinaturaOPC(conexao_, assinatura_,
                                              static_cast<int>(limite.count()), valor)) {
    case Resultado::Ok:
        // A bad value arrives as an empty text, so dtrAvisadoEmUm() turns false with it.
        dtrAvisado_ = valor;
        return true;
    case Resultado::Falha:
        return false;
    case Resultado::Conexao:
        perdida_ = true;
        return true;
    case Resultado::Valor:
        // The watch is gone (the server dropped it): data ready is polled from now on.
        qCWarning(lcStation) << "the subscription on data ready ended: polling it";
        assinatura_ = -1;
        return true;
    }
    return false;
}

} // namespace korvo::station
