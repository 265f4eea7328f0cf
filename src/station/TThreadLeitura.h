#pragma once

#include "production/CicloProducao.h"
#include "production/TabelaErros.h"
#include "station/LigacaoEquipamento.h"
#include "station/Mailbox.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QThread>

#include <atomic>
#include <memory>
#include <stop_token>

namespace korvo::station {

class StationController;

// The station's reading cycle: box after box it asks its equipment link for the next text,
// decodes and checks it, and hands it to the production steps, which record it as an entry or
// as a refused box. Created on the main thread by the station controller (which it reads and
// reports to), it runs on its own thread until told to stop or until an unexpected error ends
// its loop; then the controller's termination handler runs and the object is released.
//
// The equipment (ports, sockets) lives on the main thread, owned by the controller; the link
// reaches it through blocking calls. Every wait ends at once on a stop request.
class TThreadLeitura : public QThread, public production::CicloProducao {
    Q_OBJECT
public:
    // Creates and prepares a cycle for the controller's chosen line; nullptr when the creation
    // was given up (its message was shown). Database errors reach the caller.
    static TThreadLeitura* Create(StationController& janela);
    ~TThreadLeitura() override;

    // Tells the cycle to stop: a wait ends at once, a box being handled is finished first.
    void Terminate();
    bool Terminated() const { return parada_.stop_requested(); }

    // Releases the equipment link (the controller's stop).
    void DesconectarThread();
    // The operator stopped the station: the equipment is told, where it can be.
    void AvisarEquipamentoParado();

    // Waits for the next station string (empty when none; it may set vERRO).
    QString GetValue();
    // Decodes the station string in FRetorno and runs the cycle's own checks.
    void DecodificarRetorno();
    // The station string's codes and flags take its first 25 characters.
    static constexpr int kTamanhoCodigos = 25;
    static bool stringMalformada(const QString& texto);

    bool ehAsuan() const { return vEsteira == QLatin1String("Asuan"); }
    bool ehAplipack() const { return vEsteira == QLatin1String("Aplipack"); }
    bool ehTorfresma() const { return vEsteira == QLatin1String("Torfresma"); }

    // What the equipment links use of their cycle.
    StationController& janela() { return janela_; }
    LigacaoEquipamento* ligacao() const { return ligacao_.get(); }
    void Aguardando();
    void Sincronizar();
    // A device owned by the window, like the templates it copies; released when the cycle ends.
    template <typename T> T* criarComponente() {
        T* componente = new T(&janela_);
        componentes_.append(componente);
        return componente;
    }
    // The line whose link parameters apply: the chosen one, or for "TODAS" the first line of
    // the supplier.
    const db::Query& linhaDoFornecedor() const;
    // The pre-label of the equipment's text (ERROR_0004 when unknown) and its line
    // (ERROR_0014 when not an active automated line); false when refused.
    bool lerPreEtiqueta(const QString& parametro, const Variant& valor);
    bool lerLinhaDaPreEtiqueta();
    // The creation failed: its record when the code has one, the window left stopped, the link
    // let go. Always false.
    bool falhaPreparacao(production::CodigoErro codigo, bool registrar);
    // When the current box's text arrived (the start of its timing).
    void marcarChegada(Mailbox::Clock::time_point quando) { chegada_ = quando; }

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
    std::unique_ptr<LigacaoEquipamento> criarLigacao();

    // The loop.
    void Execute();
    void tratarCaixa();
    void registrarRecusa();
    void encerrar();
    void ExecutaBotaoAtualizar();
    void marcarRegistro();

    // Decoding.
    void verificarPreEtiquetaUtilizada();
    void verificarPreEtiqueta();
    void lerSif();
    void decodificarPeso();
    void decodificarOrigem();
    void decodificarAlmoxarifado();

    StationController& janela_;
    std::unique_ptr<LigacaoEquipamento> ligacao_;
    std::stop_source parada_;
    QList<QPointer<QObject>> componentes_;
    // The arrival of the current box's text and whether its records have been timed.
    Mailbox::Clock::time_point chegada_{};
    bool registroMarcado_ = false;
};

} // namespace korvo::station
