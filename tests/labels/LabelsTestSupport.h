#pragma once

#include "labels/ConclusaoEtiqueta.h"
#include "platform/db/Connection.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>

namespace korvo::labels::test {

constexpr double kNow = 46371.5; // 15/12/2026 12:00

// The application object that printing and the label fonts need, made once for the whole run.
void garantirAplicacao();

// Spins the main thread's events until done() or the limit (a guard against hanging, not a
// timing check).
bool esperar(const std::function<bool()>& done, int limiteMs = 30000);
// A label job seen through to its end while the main thread keeps serving its events.
bool esperarTrabalho(const ConclusaoEtiqueta& conclusao, int limiteMs = 30000);

// A raw network printer on 127.0.0.1: records the bytes of every connection it received. It is
// served by a thread of its own, like a printer on the network, so that it takes a label and
// closes the connection in turn even while the sender blocks the main thread.
class ImpressoraRede {
public:
    ImpressoraRede();
    ~ImpressoraRede();
    ImpressoraRede(const ImpressoraRede&) = delete;
    ImpressoraRede& operator=(const ImpressoraRede&) = delete;

    quint16 porta() const { return porta_; }
    QString endereco() const;
    // Connections already closed by the sender, in arrival order.
    QList<QByteArray> recebidos() const;
    bool aguardar(int conexoes, int limiteMs = 30000);
    void limpar();

private:
    QThread thread_;
    QTcpServer* servidor_; // lives on thread_
    quint16 porta_ = 0;
    mutable std::mutex mutex_;
    QList<QByteArray> recebidos_;
};

// A demo plant database behind the data module, the workstation "DEMO", a private temporary
// folder and the application object the printer object needs.
class LabelsFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    void executar(const QString& sql);
    int contar(const QString& sql);
    QString texto(const QString& sql);
    // Counts the calls that record a layout's use from now on.
    void contarUsoLayouts();
    int usosLayout(double idLayout);
    // A new-format layout with its 203 dpi template only.
    void criarLayoutZpl(int id, const QString& sql, const QString& modelo);
    QString caminho(const QString& nome) const { return pasta.filePath(nome); }
    static QByteArray lerArquivo(const QString& caminho);
    // Compares what left the system with a golden file; KORVO_UPDATE_GOLDEN=1 writes it anew.
    static void conferirGolden(const QString& nome, const QByteArray& obtido);

    QTemporaryDir pasta;
    std::unique_ptr<db::Connection> connection;

private:
    QByteArray tmpAnterior_;
};

} // namespace korvo::labels::test
