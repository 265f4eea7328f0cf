#include "station/BibliotecaTags.h"

#include "station/StationLog.h"
#include "wtclient/WTClient.h"

#include <QDir>
#include <QFileInfo>

#include <cstring>
#include <mutex>

namespace korvo::station {

namespace {

// One lock for every call into the library, from any thread.
std::mutex& travaBiblioteca() {
    static std::mutex trava;
    return trava;
}

constexpr int kTamanhoNome = 100;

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
    if (!f->connect || !f->addGroup || !f->numberOfItems || !f->itemName || !f->addItem ||
        !f->read || !f->fileTimeToDate || !f->write || !f->removeItem || !f->removeGroup ||
        !f->disconnect) {
        delete f;
        erro_ = QStringLiteral("%1: a function of the tag library is missing").arg(arquivo);
        return false;
    }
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

bool BibliotecaTags::LerItemOPC(int conexao, int grupo, int item, QString& valor) {
    std::lock_guard trava(travaBiblioteca());
    WTVariant v{};
    WTFileTime quando = 0;
    int32_t qualidade = 0;
    if (f_->read(conexao, grupo, item, &v, &quando, &qualidade) != WT_OK)
        return false;
    double data = 0;
    f_->fileTimeToDate(&quando, &data);
    switch (v.type) {
    case WT_VT_EMPTY:
        valor.clear();
        break;
    case WT_VT_BOOLEAN:
    case WT_VT_INTEGER:
        valor = QString::number(v.integer);
        break;
    case WT_VT_UNSIGNED:
        valor = QString::number(static_cast<quint64>(v.integer));
        break;
    case WT_VT_REAL:
    case WT_VT_DATE:
        valor = QString::number(v.real, 'g', 15);
        break;
    default:
        valor = QString::fromLatin1(v.text);
        break;
    }
    return true;
}

bool BibliotecaTags::EscreverItemOPC(int conexao, int grupo, int item, const QString& valor) {
    std::lock_guard trava(travaBiblioteca());
    WTVariant v{};
    v.type = WT_VT_TEXT;
    const QByteArray bytes = nomeTag(valor);
    std::memcpy(v.text, bytes.constData(), static_cast<size_t>(bytes.size()));
    return f_->write(conexao, grupo, item, &v, 0) == WT_OK;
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

} // namespace korvo::station
