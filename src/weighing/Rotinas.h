#pragma once

// src/weighing: the scale and code reader parameters of a workstation (TParametrizacaoPeriferico),
// serial ports and their packet splitters, the TCP scale client, the peripheral routines and the
// scale string parser (TBalanca). It may include host and platform only; it knows nothing of
// widgets, of the reading cycle or of production.

#include "weighing/TParametrizacaoPeriferico.h"

#include <QString>

class QObject;
class QAbstractSocket;

namespace korvo {
class OperatorNotifier;
}

namespace korvo::weighing {

class TComDataPacket;
class TComPort;

// The routines of a workstation's peripherals: loading the scale and reader parameters,
// opening, closing, probing and remembering the ports, finding the port a scale answers on.
// They keep no state. Devices are TComPort (serial), TClientSocket or any QTcpSocket (TCP
// client) and QTcpServer (server socket); problems are told to the operator through notifier.
// The opening, checking and discovery routines run on the thread the devices live on (the
// main thread); FecharDispositivo may be called from any thread.
class Rotinas {
public:
    static inline const QString kArquivoConfiguracaoPorta = QStringLiteral("PORT.INI");
    // The work folder of tests and special installs instead of the temporary folder's.
    static inline const char* const kWorkFolderVariable = "KORVO_WORK_FOLDER";

    // The parameters of scale item `item` of the station, or of its default item when item is 0.
    // Database errors reach the caller.
    static TParametrizacaoPeriferico
    BuscarParametrizacaoPeriferico(int codigoEmpresa, const QString& estacao, int item);

    // Configures and opens the scale's serial port, or starts the TCP client towards the scale
    // (check that one with VerificarConexaoSocket). True only for a serial port opened.
    static bool AbrirPortaBalanca(QObject* dispositivo, const TParametrizacaoPeriferico& parametro,
                                  OperatorNotifier& notifier);
    // Configures and opens the code reader's serial port with its packet splitter. Without
    // parameters the port takes its settings from PORT.INI, and so does PortaComunicacaoLeitor.
    static bool AbrirPortaLeitor(QObject* dispositivo, TComDataPacket* pacote,
                                 TParametrizacaoPeriferico& parametro, OperatorNotifier& notifier);
    // Closes a serial port (its settings go to PORT.INI first) or a client or server socket.
    static void FecharDispositivo(QObject* dispositivo);
    // Stores the port's settings in pasta/arquivo; a blank folder means the work folder.
    static bool GravarConfiguracaoPorta(const TComPort& porta, const QString& pasta,
                                        const QString& arquivo);
    // Whether the device can be opened for exclusive use now (a port held open, by this
    // process too, cannot).
    static bool PortaSerialExiste(const QString& dispositivo);
    // Lets the connection come up, then tells whether it did; warns when not.
    static bool VerificarConexaoSocket(QAbstractSocket* cliente, OperatorNotifier& notifier);
    // Reopens the port under nome and returns what the device sends within a short time.
    static QString LerPortaSerial(TComPort& porta, const QString& nome);
    // When the item asks for it, finds the COM port on which the scale answers and stores it.
    static void DetectarPortaSerialBalanca(const TParametrizacaoPeriferico& parametro,
                                           TComPort& porta, OperatorNotifier& notifier);
    static void GravarPortaSerialBalanca(const TParametrizacaoPeriferico& parametro,
                                         const QString& porta);

    // The local work folder, ending with a separator; created when missing.
    static QString PastaTrabalho();
    static QString SomenteDigitos(const QString& texto);
    static double ConverterTextoReal(const QString& texto, double padrao);

    // The operator's warning when a configured port cannot be used.
    static QString avisoPorta(const QString& porta);
    static QString avisoDispositivoDesconhecido();
    static QString avisoBalancaNaoLocalizada();
};

} // namespace korvo::weighing
