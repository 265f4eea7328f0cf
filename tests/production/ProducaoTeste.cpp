#include "ProducaoTeste.h"

#include "host/TDataModule_Library.h"
#include "hostdb/EmbeddedDatabase.h"
#include "platform/db/Query.h"

#include <QFile>
#include <QHash>

using korvo::Variant;
using korvo::db::Connection;
using korvo::db::Query;
using korvo::host::DataModule_Library;
using korvo::host::TDataModule_Library;
using korvo::hostdb::EmbeddedDatabase;
using korvo::hostdb::SessionState;

namespace {

// The demo plant is built once per run and copied for every test.
const QString& demoModelo() {
    static QTemporaryDir pasta;
    static const QString caminho = [] {
        const QString arquivo = pasta.filePath(QStringLiteral("modelo.db"));
        SessionState sessao;
        sessao.clock = [] { return ProducaoTeste::kHoje + 0.5; };
        EmbeddedDatabase::createDemo(arquivo, sessao);
        return arquivo;
    }();
    return caminho;
}

} // namespace

void ProducaoTeste::SetUp() {
    ASSERT_TRUE(dir.isValid());
    const QString caminho = dir.filePath(QStringLiteral("demo%1.db").arg(++bases_));
    ASSERT_TRUE(QFile::copy(demoModelo(), caminho));
    SessionState sessao;
    sessao.clock = [this] { return agora; };
    connection = std::make_unique<Connection>(std::make_unique<EmbeddedDatabase>(caminho, sessao));
    DataModule_Library = new TDataModule_Library;
    DataModule_Library->Database1.attach(connection.get());

    arquivoEtiquetas = dir.filePath(QStringLiteral("etiquetas%1.prn").arg(bases_));
    Query porta(
        *connection,
        QStringLiteral("UPDATE korvo_pcp.parametro_balanca SET porta_impressora_1 = :porta"));
    porta.setParam(QStringLiteral("porta"), arquivoEtiquetas);
    porta.execSql();

    estacao = std::make_unique<EstacaoTeste>(DataModule_Library->Database1);
    estacao->escolherLinha(1);
    ciclo = std::make_unique<CicloTeste>(*estacao);
    ciclo->CriarConsultas();
    ciclo->posicoesAmostra.semear(7);
    ciclo->ambienteEtiqueta.notificador = &avisos;
    ciclo->ambienteEtiqueta.pausaConfirmacao = std::chrono::milliseconds(0);
}

void ProducaoTeste::TearDown() {
    if (ciclo) {
        if (ciclo->v_gera_etiqueta)
            ciclo->v_gera_etiqueta->aguardarLiberacao();
        ciclo->LiberarConsultas();
    }
    ciclo.reset();
    estacao.reset();
    delete DataModule_Library;
    DataModule_Library = nullptr;
    connection.reset();
    agora = kHoje + 0.5;
}

void ProducaoTeste::lerCaixa(int preEtiqueta, const QString& pecas, int gramas) {
    CicloTeste& c = *ciclo;
    c.LimparLeitura();
    Query caixa(
        *connection,
        QStringLiteral(
            "SELECT p.codigo_produto, pe.id_linha_producao, l.codigo_empresa,\n"
            "       l.tipo_processo, l.codigo_almoxarifado_producao\n"
            "  FROM korvo_pcp.pre_etiqueta pe\n"
            "  JOIN korvo_pcp.linha_producao l ON l.id_linha_producao = pe.id_linha_producao\n"
            "  JOIN korvo_ven.produto p ON p.sequencial_produto = pe.sequencial_produto\n"
            " WHERE pe.id_pre_etiqueta = :id"));
    caixa.setParam(QStringLiteral("id"), preEtiqueta);
    caixa.open();
    ASSERT_FALSE(caixa.isEmpty()) << "no pre-label " << preEtiqueta;
    const QString produto = caixa.field(QStringLiteral("codigo_produto")).asString();
    c.FCodigoProduto = produto;
    c.FNumeroCaixa = QStringLiteral("%1").arg(preEtiqueta, 10, 10, QLatin1Char('0'));
    c.FPecas = pecas;
    c.FPeso = QString::number(gramas);
    c.Peso_Gravar = gramas / 1000.0;
    c.FRetorno = QStringLiteral("%1%2R10%3%%4g")
                     .arg(produto.toInt(), 9, 10, QLatin1Char('0'))
                     .arg(c.FNumeroCaixa, pecas, QString::number(gramas));
    c.vLinhaProducao = caixa.field(QStringLiteral("id_linha_producao")).asInteger();
    c.vEmpresa = caixa.field(QStringLiteral("codigo_empresa")).asFloat();
    c.Q_LinhaProducao->setParam(QStringLiteral("id_linha_producao"), c.vLinhaProducao);
    c.Q_LinhaProducao->open();
    c.Operacao = caixa.field(QStringLiteral("tipo_processo")).asString();
    c.v_origem = c.Operacao;
    // As the cycle decodes it: a process type outside D, E, M, I, T leaves the origin as it was.
    static const QHash<QString, QString> origens{{QStringLiteral("D"), QStringLiteral("P")},
                                                 {QStringLiteral("E"), QStringLiteral("E")},
                                                 {QStringLiteral("M"), QStringLiteral("M")},
                                                 {QStringLiteral("I"), QStringLiteral("I")},
                                                 {QStringLiteral("T"), QStringLiteral("T")}};
    c.Origem = origens.value(c.Operacao, c.Origem);
    const double almoxarifadoProcesso =
        estacao->Q_Processo().field(QStringLiteral("CODIGO_ALMOXARIFADO")).asFloat();
    c.codigo_almoxarifado =
        almoxarifadoProcesso > 0
            ? almoxarifadoProcesso
            : caixa.field(QStringLiteral("codigo_almoxarifado_producao")).asFloat();
    c.utiliza_rendimento = Variant(0);
}

bool ProducaoTeste::processar(int preEtiqueta, const QString& pecas, int gramas) {
    lerCaixa(preEtiqueta, pecas, gramas);
    const bool gravada = ciclo->ProcessarCaixa();
    if (!ciclo->vERRO.isEmpty())
        ciclo->RegistrarErroProducao();
    return gravada;
}

void ProducaoTeste::executar(const QString& sql) {
    Query(*connection, sql).execSql();
}

Variant ProducaoTeste::valor(const QString& sql) {
    Query q(*connection, sql);
    q.open();
    return q.field(qsizetype{0}).value();
}

QByteArray ProducaoTeste::etiquetasImpressas() const {
    QFile arquivo(arquivoEtiquetas);
    if (!arquivo.open(QIODevice::ReadOnly))
        return {};
    return arquivo.readAll();
}
