/*
 * Gives the label tests a demo database, a workstation identity and a network printer to run
 * against. SetUp builds the database in the fixture's temporary folder and attaches its connection
 * to the global data module, which TearDown deletes before the connection. The printer works on
 * its own thread and hands over received bytes through a list guarded by a mutex, which tests poll
 * while the main thread's events keep running. The SQL helpers use the fixture's connection, so
 * they read the same database as the data module.
 */
#include "LabelsTestSupport.h"

#include "host/TDataModule_Library.h"
#include "hostdb/EmbeddedDatabase.h"
#include "labels/ImpressoraCorrente.h"
#include "platform/db/Query.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTcpSocket>

#include <sqlite3.h>

namespace korvo::labels::test {

using host::DataModule_Library;
using host::TDataModule_Library;
using hostdb::EmbeddedDatabase;

// The condition is tested before the deadline, so one that already holds succeeds even with a
// limit of 0.
bool esperar(const std::function<bool()>& done, int limiteMs) {
    QDeadlineTimer prazo(limiteMs);
    while (!done()) {
        if (prazo.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents();
    }
    return true;
}

bool esperarTrabalho(const ConclusaoEtiqueta& conclusao, int limiteMs) {
    return esperar([&] { return conclusao.terminado(); }, limiteMs);
}

// The server has no parent because Qt refuses to move a child object to another thread. It is
// deleted through the finished signal, on the thread it lives on.
ImpressoraRede::ImpressoraRede() : servidor_(new QTcpServer) {
    servidor_->moveToThread(&thread_);
    QObject::connect(&thread_, &QThread::finished, servidor_, &QObject::deleteLater);
    thread_.start();
    // Blocks until the server is listening and porta_ is set, so porta() can be read without a
    // lock once the constructor returns. The thread must already be running, or this call would
    // wait forever.
    QMetaObject::invokeMethod(
        servidor_,
        [this] {
            // Port 0 lets the system pick a free port, so several printers can exist at once.
            servidor_->listen(QHostAddress::LocalHost, 0);
            porta_ = servidor_->serverPort();
            QObject::connect(servidor_, &QTcpServer::newConnection, servidor_, [this] {
                // One signal may stand for several waiting connections, so the queue is drained.
                while (QTcpSocket* socket = servidor_->nextPendingConnection()) {
                    auto dados = std::make_shared<QByteArray>();
                    QObject::connect(socket, &QTcpSocket::readyRead, socket,
                                     [socket, dados] { dados->append(socket->readAll()); });
                    QObject::connect(socket, &QTcpSocket::disconnected, socket,
                                     [this, socket, dados] {
                                         // Picks up bytes still unread when the connection closed,
                                         // before the label is recorded.
                                         dados->append(socket->readAll());
                                         std::lock_guard lock(mutex_);
                                         // Recorded on disconnect, so half-received labels do not
                                         // show up, and a connection that sent nothing leaves an
                                         // empty entry.
                                         recebidos_.append(*dados);
                                         socket->deleteLater();
                                     });
                }
            });
        },
        Qt::BlockingQueuedConnection);
}

ImpressoraRede::~ImpressoraRede() {
    // The thread must have ended before the members are destroyed, since its handlers use mutex_
    // and recebidos_.
    thread_.quit();
    thread_.wait();
}

QString ImpressoraRede::endereco() const {
    return QStringLiteral("tcp://127.0.0.1:") + QString::number(porta());
}

QList<QByteArray> ImpressoraRede::recebidos() const {
    std::lock_guard lock(mutex_);
    return recebidos_;
}

// Counts closed connections since the last limpar(), not since this call.
bool ImpressoraRede::aguardar(int conexoes, int limiteMs) {
    return esperar([&] { return recebidos().size() >= conexoes; }, limiteMs);
}

void ImpressoraRede::limpar() {
    std::lock_guard lock(mutex_);
    recebidos_.clear();
}

void garantirAplicacao() {
    if (!QCoreApplication::instance()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // Static because the application object keeps referring to argc and argv after this
        // function returns.
        static int argc = 1;
        static char nome[] = "test_labels";
        static char* argv[] = {nome, nullptr};
        new QGuiApplication(argc, argv); // lives for the whole run
    }
}

void LabelsFixture::SetUpTestSuite() {
    garantirAplicacao();
}

void LabelsFixture::SetUp() {
    ASSERT_TRUE(pasta.isValid());
    // An unset variable and an empty one both read as empty here, so TearDown unsets TMPDIR in
    // either case.
    tmpAnterior_ = qgetenv("TMPDIR");
    qputenv("TMPDIR", pasta.path().toUtf8());
    qputenv("ClientName", "DEMO");
    const QString banco = pasta.filePath(QStringLiteral("demo.db"));
    EmbeddedDatabase::createDemo(banco);
    hostdb::SessionState session;
    session.clock = [] { return kNow; };
    connection =
        std::make_unique<db::Connection>(std::make_unique<EmbeddedDatabase>(banco, session));
    DataModule_Library = new TDataModule_Library;
    DataModule_Library->Database1.attach(connection.get());
    // The printer choice and output file outlive a test, so both are cleared here.
    ImpressoraCorrente::selecionar(QString());
    ImpressoraCorrente::definirArquivoSaida(QString());
}

void LabelsFixture::TearDown() {
    // The data module holds a raw pointer to the connection, so it goes first.
    delete DataModule_Library;
    DataModule_Library = nullptr;
    connection.reset();
    if (tmpAnterior_.isEmpty())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", tmpAnterior_);
}

void LabelsFixture::executar(const QString& sql) {
    db::Query(*connection, sql).execSql();
}

int LabelsFixture::contar(const QString& sql) {
    db::Query q(*connection, sql);
    q.open();
    return q.field(qsizetype{0}).asInteger();
}

QString LabelsFixture::texto(const QString& sql) {
    db::Query q(*connection, sql);
    q.open();
    return q.field(qsizetype{0}).asString();
}

namespace {
// Takes the place of the usage-date package: every call is counted, one row per call.
void contarUso(sqlite3_context* contexto, int argc, sqlite3_value** argv) {
    // Inserts through the connection running the calling statement, so the rows land in the
    // database usosLayout reads.
    sqlite3* db = sqlite3_context_db_handle(contexto);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO uso_layout_teste VALUES (?)", -1, &st, nullptr);
    sqlite3_bind_value(st, 1, argc > 0 ? argv[0] : nullptr);
    sqlite3_step(st);
    sqlite3_finalize(st);
    sqlite3_result_null(contexto);
}
} // namespace

// Call it once per test at most: a second CREATE TABLE would fail the assertion.
void LabelsFixture::contarUsoLayouts() {
    auto& embutido = dynamic_cast<EmbeddedDatabase&>(connection->backend());
    ASSERT_EQ(sqlite3_exec(embutido.handle(), "CREATE TABLE uso_layout_teste (id REAL)", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    // The package records a day once, so its writes cannot count the calls.
    ASSERT_EQ(sqlite3_create_function_v2(
                  embutido.handle(), "korvo_ven__pkg_layout_exp__setar_data_utilizacao", -1,
                  SQLITE_UTF8, nullptr, &contarUso, nullptr, nullptr, nullptr),
              SQLITE_OK);
}

int LabelsFixture::usosLayout(double idLayout) {
    auto& embutido = dynamic_cast<EmbeddedDatabase&>(connection->backend());
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(embutido.handle(), "SELECT COUNT(*) FROM uso_layout_teste WHERE id = ?", -1,
                       &st, nullptr);
    sqlite3_bind_double(st, 1, idLayout);
    // Stays -1 when the query cannot run, for example when contarUsoLayouts was not called and the
    // table does not exist.
    int total = -1;
    if (sqlite3_step(st) == SQLITE_ROW)
        total = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return total;
}

void LabelsFixture::criarLayoutZpl(int id, const QString& sql, const QString& modelo) {
    db::Query q(
        *connection,
        QStringLiteral(
            "INSERT INTO korvo_ven.layout_exp (id_layout_exp, descricao, ativo, "
            "novo_layout, sql, layout_etiqueta) VALUES (:id, 'Teste', 1, 1, :sql, :modelo)"));
    // Binding stores the layout's SQL as plain text, so a placeholder inside it, such as
    // :NUMERO_CAIXA, is not taken for a parameter of this insert.
    q.setParam(QStringLiteral("id"), id);
    q.setParam(QStringLiteral("sql"), sql);
    q.setParam(QStringLiteral("modelo"), modelo);
    q.execSql();
}

// A missing file and an empty one both give an empty result.
QByteArray LabelsFixture::lerArquivo(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void LabelsFixture::conferirGolden(const QString& nome, const QByteArray& obtido) {
    const QString arquivo = QStringLiteral(KORVO_LABELS_GOLDEN "/") + nome;
    if (qEnvironmentVariableIntValue("KORVO_UPDATE_GOLDEN") == 1) {
        // The inner scope closes the file, so the comparison below reads back what was written.
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(obtido);
    }
    EXPECT_EQ(obtido, lerArquivo(arquivo)) << "golden file " << nome.toStdString();
}

} // namespace korvo::labels::test

// Under the leak checker: fontconfig keeps its font cache for the life of the process, which the
// printer object's text drawing loads.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
