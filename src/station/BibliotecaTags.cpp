#include "station/BibliotecaTags.h"

#include "station/StationLog.h"
#include "wtclient/WTClient.h"

#include <QDir>
#include <QFileInfo>

#include <cstring>
#include <mutex>
#include <vector>

namespace korvo::station {

namespace {

// One lock for every call into the library that talks to its server, from any thread.
std::mutex& travaBiblioteca() {
    static std::mutex trava;
    return trava;
}

constexpr int kTamanhoNome = 100;

QString texto(const WTVariant& v) {
    switch (v.type) {
    case WT_VT_EMPTY:
        return {};
    case WT_VT_BOOLEAN:
    case WT_VT_INTEGER:
        return QString::number(v.integer);
    case WT_VT_UNSIGNED:
        return QString::number(static_cast<quint64>(v.integer));
    case WT_VT_REAL:
    case WT_VT_DATE:
        return QString::number(v.real, 'g', 15);
    default:
        return QString::fromLatin1(v.text);
    }
}

} // namespace

struct BibliotecaTags::Funcoes {
    decltype(&ConnectOPC) connect = nullptr;
    decltype(&AddOPCGroup) addGroup = nullptr;
    decltype(&NumberOfOPCItems) numberOfItems = nullptr;
    decltype(&GetOPCItemName) itemName = nullptr;
    decltype(&AddOPCItem) addItem = nullptr;
    decltype(&ReadOPCItem) read = nullptr;
    decltype(&ConvertFileTimeToVBDate) fileTimeToDate = nullptr;
    decltype(&WriteOPCItem) write = nullptr;
    decltype(&RemoveOPCItem) removeItem = nullptr;
    decltype(&RemoveOPCGroup) removeGroup = nullptr;
    decltype(&DisconnectOPC) disconnect = nullptr;
    // Optional.
    decltype(&ReadOPCItems) readItems = nullptr;
    decltype(&OPCConnectionState) state = nullptr;
    decltype(&CancelOPC) cancel = nullptr;
    decltype(&AddOPCSubscription) addSubscription = nullptr;
    decltype(&WaitOPCSubscription) waitSubscription = nullptr;
    decltype(&RemoveOPCSubscription) removeSubscription = nullptr;
    decltype(&WTSetTimeout) setTimeout = nullptr;

    bool completas() const {
        return connect && addGroup && numberOfItems && itemName && addItem && read &&
               fileTimeToDate && write && removeItem && removeGroup && disconnect;
    }
};

BibliotecaTags::BibliotecaTags() = default;

BibliotecaTags::~BibliotecaTags() {
    delete f_;
    // The library stays loaded until the process ends: its worker state may outlive a cycle.
}

QString BibliotecaTags::nomeArquivo() {
#if defined(Q_OS_WIN)
    return QStringLiteral("WTClient.dll");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("libWTClient.dylib");
#else
    return QStringLiteral("libWTClient.so");
#endif
}

template <typename F> F BibliotecaTags::resolver(const char* nome) {
    return reinterpret_cast<F>(biblioteca_.resolve(nome));
}

bool BibliotecaTags::carregar(const QStringList& pastas) {
    QString arquivo;
    for (const QString& pasta : pastas) {
        const QString candidato = QDir(pasta).filePath(nomeArquivo());
        if (QFileInfo::exists(candidato)) {
            arquivo = QFileInfo(candidato).canonicalFilePath();
            break;
        }
    }
    if (arquivo.isEmpty()) {
        erro_ = QStringLiteral("Ocorreu uma falha na carga da biblioteca dinâmica \"%1\"!")
                    .arg(nomeArquivo());
        return false;
    }
    std::lock_guard trava(travaBiblioteca());
    biblioteca_.setFileName(arquivo);
    if (!biblioteca_.load()) {
        erro_ = biblioteca_.errorString();
        return false;
    }
    auto* f = new Funcoes;
    f->connect = resolver<decltype(f->connect)>("ConnectOPC");
    f->addGroup = resolver<decltype(f->addGroup)>("AddOPCGroup");
    f->numberOfItems = resolver<decltype(f->numberOfItems)>("NumberOfOPCItems");
    f->itemName = resolver<decltype(f->itemName)>("GetOPCItemName");
    f->addItem = resolver<decltype(f->addItem)>("AddOPCItem");
    f->read = resolver<decltype(f->read)>("ReadOPCItem");
    f->fileTimeToDate = resolver<decltype(f->fileTimeToDate)>("ConvertFileTimeToVBDate");
    f->write = resolver<decltype(f->write)>("WriteOPCItem");
    f->removeItem = resolver<decltype(f->removeItem)>("RemoveOPCItem");
    f->removeGroup = resolver<decltype(f->removeGroup)>("RemoveOPCGroup");
    f->disconnect = resolver<decltype(f->disconnect)>("DisconnectOPC");
    if (!f->completas()) {
        delete f;
        erro_ = QStringLiteral("%1: a function of the tag library is missing").arg(arquivo);
        return false;
    }
    f->readItems = resolver<decltype(f->readItems)>("ReadOPCItems");
    f->state = resolver<decltype(f->state)>("OPCConnectionState");
    f->cancel = resolver<decltype(f->cancel)>("CancelOPC");
    f->addSubscription = resolver<decltype(f->addSubscription)>("AddOPCSubscription");
    f->waitSubscription = resolver<decltype(f->waitSubscription)>("WaitOPCSubscription");
    f->removeSubscription = resolver<decltype(f->removeSubscription)>("RemoveOPCSubscription");
    f->setTimeout = resolver<decltype(f->setTimeout)>("WTSetTimeout");
    if (!f->addSubscription || !f->waitSubscription || !f->removeSubscription)
        f->addSubscription = nullptr;
    delete f_;
    f_ = f;
    return true;
}

QByteArray BibliotecaTags::nomeTag(const QString& tag) {
    QByteArray bytes;
    for (const QChar c : tag.left(kTamanhoNome))
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
    return bytes;
}

// A library that cannot tell a lost connection from a refused call has every failure taken as
// a lost connection: a new one is the way out of either.
BibliotecaTags::Resultado BibliotecaTags::resultado(int32_t status, int conexao) const {
    if (status == WT_OK)
        return Resultado::Ok;
    if (!f_->state)
        return Resultado::Conexao;
    if (status == WT_E_CONNECTION || status == WT_E_TIMEOUT || conexaoPerdida(conexao))
        return Resultado::Conexao;
    if (status == WT_E_QUALITY || status == WT_E_TYPE)
        return Resultado::Valor;
    return Resultado::Falha;
}

int BibliotecaTags::ConectarServidorOPC(const QString& servidor) {
    std::lock_guard trava(travaBiblioteca());
    const QByteArray nome = nomeTag(servidor);
    return f_->connect("", nome.constData(), 1);
}

int BibliotecaTags::AdicionarGrupo(int conexao) {
    std::lock_guard trava(travaBiblioteca());
    int32_t taxa = 0;
    float banda = 0.0F;
    return f_->addGroup(conexao, "", &taxa, &banda);
}

QStringList BibliotecaTags::ListarItens(int conexao) {
    std::lock_guard trava(travaBiblioteca());
    QStringList nomes;
    const int quantidade = std::min(f_->numberOfItems(conexao), kTamanhoNome);
    for (int i = 0; i < quantidade; ++i) {
        char buffer[kTamanhoNome + 1] = {};
        if (f_->itemName(conexao, i, buffer, kTamanhoNome) == WT_OK)
            nomes.append(QString::fromLatin1(buffer));
    }
    return nomes;
}

int BibliotecaTags::AdicionarItemOPC(int conexao, int grupo, const QString& tag) {
    std::lock_guard trava(travaBiblioteca());
    const QByteArray nome = nomeTag(tag);
    return f_->addItem(conexao, grupo, nome.constData());
}

BibliotecaTags::Resultado BibliotecaTags::LerItemOPC(int conexao, int grupo, int item,
                                                     QString& valor) {
    std::lock_guard trava(travaBiblioteca());
    WTVariant v{};
    WTFileTime quando = 0;
    int32_t qualidade = 0;
    const int32_t status = f_->read(conexao, grupo, item, &v, &quando, &qualidade);
    if (status != WT_OK)
        return resultado(status, conexao);
    double data = 0;
    f_->fileTimeToDate(&quando, &data);
    valor = texto(v);
    return Resultado::Ok;
}

bool BibliotecaTags::leEmUmPedido() const {
    return f_ && f_->readItems;
}

BibliotecaTags::Resultado BibliotecaTags::LerItensOPC(int conexao, int grupo,
                                                      const QList<int>& itens, QStringList& valores,
                                                      QList<bool>& bons) {
    valores.clear();
    bons.clear();
    if (!leEmUmPedido()) {
        Resultado pior = Resultado::Ok;
        for (const int item : itens) {
            QString valor;
            const Resultado r = LerItemOPC(conexao, grupo, item, valor);
            if (r == Resultado::Conexao)
                return r;
            if (r != Resultado::Ok)
                pior = Resultado::Valor;
            valores.append(valor);
            bons.append(r == Resultado::Ok);
        }
        return pior;
    }
    std::vector<int32_t> handles(itens.begin(), itens.end());
    std::vector<WTVariant> lidos(handles.size());
    std::vector<int32_t> qualidades(handles.size(), WT_QUALITY_BAD);
    int32_t status = WT_OK;
    {
        std::lock_guard trava(travaBiblioteca());
        status = f_->readItems(conexao, grupo, static_cast<int32_t>(handles.size()), handles.data(),
                               lidos.data(), qualidades.data());
    }
    if (status != WT_OK && status != WT_E_QUALITY) {
        const Resultado r = resultado(status, conexao);
        for (qsizetype i = 0; i < itens.size(); ++i) {
            valores.append(QString());
            bons.append(false);
        }
        return r;
    }
    // A bad value leaves its own entry empty; the others are read all the same.
    for (size_t i = 0; i < lidos.size(); ++i) {
        const bool bom = status == WT_OK || qualidades[i] != WT_QUALITY_BAD;
        valores.append(bom ? texto(lidos[i]) : QString());
        bons.append(bom);
    }
    return status == WT_OK ? Resultado::Ok : resultado(status, conexao);
}

BibliotecaTags::Resultado BibliotecaTags::EscreverItemOPC(int conexao, int grupo, int item,
                                                          const QString& valor) {
    std::lock_guard trava(travaBiblioteca());
    WTVariant v{};
    v.type = WT_VT_TEXT;
    const QByteArray bytes = nomeTag(valor);
    std::memcpy(v.text, bytes.constData(), static_cast<size_t>(bytes.size()));
    return resultado(f_->write(conexao, grupo, item, &v, 0), conexao);
}

void BibliotecaTags::RemoverItemOPC(int conexao, int grupo, int item) {
    std::lock_guard trava(travaBiblioteca());
    f_->removeItem(conexao, grupo, item);
}

void BibliotecaTags::RemoverGrupo(int conexao, int grupo) {
    std::lock_guard trava(travaBiblioteca());
    f_->removeGroup(conexao, grupo);
}

void BibliotecaTags::DesconectarOPC(int conexao) {
    std::lock_guard trava(travaBiblioteca());
    f_->disconnect(conexao);
}

bool BibliotecaTags::conexaoPerdida(int conexao) const {
    return f_ && f_->state && f_->state(conexao) != WT_OK;
}

void BibliotecaTags::CancelarOPC(int conexao) {
    if (f_ && f_->cancel)
        f_->cancel(conexao);
}

int BibliotecaTags::AdicionarAssinaturaOPC(int conexao, int grupo, int item, int intervaloMs) {
    if (!f_->addSubscription)
        return kSemConexao;
    std::lock_guard trava(travaBiblioteca());
    return f_->addSubscription(conexao, grupo, item, intervaloMs);
}

BibliotecaTags::Resultado BibliotecaTags::AguardarAssinaturaOPC(int conexao, int assinatura,
                                                                int limiteMs, QString& valor) {
    WTVariant v{};
    const int32_t status = f_->waitSubscription(conexao, assinatura, limiteMs, &v, nullptr);
    if (status == WT_OK || status == WT_E_QUALITY || status == WT_E_TYPE) {
        valor = status == WT_OK ? texto(v) : QString();
        return Resultado::Ok;
    }
    if (status == WT_E_TIMEOUT)
        return Resultado::Falha;
    return status == WT_E_CONNECTION ? Resultado::Conexao : Resultado::Valor;
}

void BibliotecaTags::RemoverAssinaturaOPC(int conexao, int assinatura) {
    if (!f_->addSubscription)
        return;
    std::lock_guard trava(travaBiblioteca());
    f_->removeSubscription(conexao, assinatura);
}

int BibliotecaTags::DefinirTempoLimite(int milissegundos) {
    return f_ && f_->setTimeout ? f_->setTimeout(milissegundos) : 0;
}

} // namespace korvo::station
