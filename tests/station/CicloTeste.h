#pragma once

#include "platform/RecordingNotifier.h"
#include "platform/db/Connection.h"
#include "station/StationController.h"

#include <QByteArrayList>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

// Readable texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

// A network label printer on 127.0.0.1: every connection's bytes are one label.
class ImpressoraTeste : public QObject {
public:
    ImpressoraTeste();
    quint16 porta() const { return servidor_.serverPort(); }
    QByteArrayList etiquetas() const { return etiquetas_; }

private:
    QTcpServer servidor_;
    QByteArrayList etiquetas_;
};

// The station of one demo line on a copy of the demo database, with its equipment reached over
// real sockets and pseudo-terminals and labels going to a network printer; no pause after a
// label, so that boxes follow each other quickly.
class CicloTeste : public ::testing::Test {
public:
    struct Registro {
        QString mensagem;
        QString preEtiqueta; // empty when null
        QString stringPlc;
        bool comLoteEntrada = false;
    };

protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Prepares the controller on a line; call before iniciar().
    void escolherLinha(int linha);
    void executarSql(const QString& sql);
    // Presses the start button; true when the cycle runs.
    bool iniciar();
    void parar();

    QList<Registro> registros() const;
    bool esperarRegistros(int quantidade, int milissegundos = 10000);
    bool monitorContem(const QString& trecho) const;
    // The monitor log and the operator's messages, for a failure's message.
    std::string diagnostico() const;
    static quint16 portaLivre();

public:
    // Processes events until the condition holds or the time is up.
    static bool esperar(const std::function<bool()>& condicao, int milissegundos = 10000);
    // Connects the socket to the station's port on 127.0.0.1, retrying while it comes up.
    static bool esperarConexao(class QTcpSocket& socket, quint16 porta);

protected:
    static constexpr double kHoje = 46371; // 15/12/2026

    QTemporaryDir dir;
    std::unique_ptr<korvo::db::Connection> connection;
    korvo::RecordingNotifier avisos;
    std::unique_ptr<ImpressoraTeste> impressora;
    std::unique_ptr<korvo::station::StationController> controller;
    // Every monitor line of the test, across cycles (a new cycle empties the controller's log).
    QStringList monitorTotal;
};
