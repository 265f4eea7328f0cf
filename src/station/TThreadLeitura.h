#pragma once

#include "production/CicloProducao.h"
#include "production/TabelaErros.h"
#include "station/Mailbox.h"
#include "weighing/TBalanca.h"
#include "weighing/TParametrizacaoPeriferico.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QThread>

#include <array>
#include <atomic>
#include <memory>

namespace korvo::weighing {
class TClientSocket;
class TComDataPacket;
class TComPort;
} // namespace korvo::weighing

namespace korvo::station {

class BibliotecaTags;
class StationController;
class TServerSocket;

// The station's reading cycle: box after box it waits for the line equipment's text, decodes
// and checks it, and hands it to the production steps, which record it as an entry or as a
// refused box. Created on the main thread by the station controller (which it reads and
// reports to), it runs on its own thread until told to stop or until an unexpected error
// ends its loop; then the controller's termination handler runs and the object is released.
//
// The equipment (ports, sockets) lives on the main thread, owned by the controller; the cycle
// reaches it through blocking calls. Every wait sleeps on the controller's mailbox.
class TThreadLeitura : public QThread, public production::CicloProducao {
    Q_OBJECT
public:
    // Creates and prepares a cycle for the controller's chosen line; nullptr when the creation
    // was given up (its message was shown). Database errors reach the caller.
    static TThreadLeitura* Create(StationController& janela);
    ~TThreadLeitura() override;

    // Tells the cycle to stop: a wait ends at once, a box being handled is finished first.
    void Terminate();
    bool Terminated() const { return terminated_; }

    // Releases the equipment link (the controller's stop).
    void DesconectarThread();

    // The cycle's scale set-up and reading.
    void CriaListaBalanca();
    QObject* RetornaBalancaLista(int posicao) const;
    weighing::TComPort* RetornaBalancaSerial(int posicao) const;
    void SetarConfiguracaoBalancaGenerica();
    void SetarConfiguracaoBalanca();
    void SetarConfiguracaoLeitor();
    QString LeituraGenerica(const QString& vString);

    // Waits for the next station string (empty when none; it may set vERRO).
    QString GetValue();
    // Decodes the station string in FRetorno and runs the cycle's own checks.
    void DecodificarRetorno();

    // The PLC tag link of an Asuan line: the library, the connection, the group and the item
    // handle of each slot (98 ERP ready, 99 data ready, 0-31 the data). Shared with the
    // handshake writes queued onto the main thread, which may run after the cycle is gone.
    struct LigacaoTags {
        std::unique_ptr<BibliotecaTags> biblioteca;
        std::atomic<int> conexao{-1};
        int grupo = -1;
        std::array<int, 100> itens{};
        int mynumselecteditems = 0;
        ~LigacaoTags();
    };
    static constexpr int kSlotDsr = 98;
    static constexpr int kSlotDtr = 99;
    // Writes "1" or "0" to the ERP-ready tag (main thread).
    void EscreverDsr(const QString& valor);

    bool ehAsuan() const { return vEsteira == QLatin1String("Asuan"); }
    bool ehAplipack() const { return vEsteira == QLatin1String("Aplipack"); }
    bool ehTorfresma() const { return vEsteira == QLatin1String("Torfresma"); }

    weighing::TParametrizacaoPeriferico parametroPeriferico;
    std::unique_ptr<weighing::TBalanca> objBalanca;
    QList<QPointer<QObject>> FListaDeBalanca;

    QPointer<weighing::TComPort> ComPortLeitor;
    QPointer<weighing::TComDataPacket> DataPacketLeitor;
    QPointer<weighing::TComPort> ComPortBalanca;
    QPointer<weighing::TComDataPacket> DataPacketBalanca;
    QPointer<weighing::TClientSocket> ssClientBalanca;
    QPointer<weighing::TClientSocket> ssClientAutomatizacao;
    QPointer<TServerSocket> ssServerAutomatizacao;

    std::unique_ptr<db::Query> Q_Balanca;
    std::unique_ptr<db::Query> Q_ListaBalanca;
    std::unique_ptr<db::Query> Q_PreEtiquetaUtilizada;
    std::unique_ptr<db::Query> Q_PreEtiquetaLinha;
    std::unique_ptr<db::Query> Q_SifEmpresa;
    std::unique_ptr<db::Query> Q_PreEtiquetaGetValue;

    void CriarConsultas() override;
    void LiberarConsultas() override;

signals:
    // After each box, with the time from the arrival of its text to its committed records (ms;
    // the label is printed after that).
    void caixaRegistrada(double milissegundos);

protected:
    void run() override;
    labels::ConclusaoEtiqueta CriarEtq(const labels::TEtiqueta& etq) override;

private:
    explicit TThreadLeitura(StationController& janela);

    // Creation.
    bool preparar();
    bool VerificarPerifericos();
    bool prepararLeitorEBalanca();
    void abrirClienteAplipack();
    void abrirServidorTorfresma();
    const db::Query& linhaDoFornecedor() const;
    template <typename T> T* criarComponente();

    // The loop.
    void Execute();
    void tratarCaixa();
    void registrarRecusa();
    void encerrar();
    void fecharComponentes();
    void Aguardando();
    void Sincronizar();
    void ExecutaBotaoAtualizar();
    void responderTorfresma(const QString& texto);
    void marcarRegistro();

    // The links.
    bool prepararTags();
    bool falhaPreparacao(production::CodigoErro codigo, bool registrar);
    QString GetValueAsuan();
    bool lerTag(int slot, QString& valor);
    QString GetValueAplipack();
    QString GetValueTorfresma();
    QString GetValueLeitorBalanca();
    bool lerPreEtiqueta(const QString& parametro, const Variant& valor);
    bool lerLinhaDaPreEtiqueta();
    QString janelaPesagem();
    QString leituraDaBalanca(Mailbox::Clock::time_point& lido, QString atual);
    void limparBuffersSeriais();
    // Blocks until the mailbox changes or a stop is requested; false when stopping.
    bool aguardarMensagem(std::uint64_t& visto);

    // Decoding.
    void verificarPreEtiquetaUtilizada();
    void verificarPreEtiqueta();
    void lerSif();
    void decodificarPeso();
    void decodificarOrigem();
    void decodificarAlmoxarifado();

    std::shared_ptr<LigacaoTags> tags_;
    // The stop has begun: a tag read that fails now is the disconnection, not a fault.
    std::atomic<bool> parando_{false};
    QString ultimoDtr_;
    bool aguardarTurno_ = false;
    StationController& janela_;
    Mailbox& mailbox_;
    std::atomic<bool> terminated_{false};
    QList<QPointer<QObject>> componentes_;
    bool listaCriada_ = false;
    // The arrival of the current box's text and whether its records have been timed.
    Mailbox::Clock::time_point chegada_{};
    bool registroMarcado_ = false;
};

} // namespace korvo::station
