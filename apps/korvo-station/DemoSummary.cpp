#include "DemoSummary.h"

#include "TablePrinter.h"

namespace {

struct Section {
    const char* title;
    const char* sql;
};

// Plain Oracle SQL, as a technician would type it against the plant's server.
const Section kSections[] = {
    {"Lines and their equipment",
     "select l.id_linha_producao linha, l.descricao, l.fornecedor_esteira_automat equipamento, "
     "l.host_automatizacao host, l.port_automatizacao porta, l.timeout_pesagem "
     "from korvo_pcp.linha_producao l order by l.id_linha_producao"},
    {"Products",
     "select p.codigo_produto codigo, p.descricao, p.tara_producao tara, p.peso_liquido, "
     "decode(p.permite_peso_padrao, 1, 'sim', 'não') peso_padrao "
     "from korvo_ven.produto p order by p.codigo_produto"},
    {"Today's orders",
     "select t.id_tabela_pcp op, t.descricao, t.id_linha_producao linha, t.situacao, "
     "to_char(t.data_programacao, 'DD/MM/YYYY') programada "
     "from korvo_pcp.tabela_pcp t where t.data_programacao = trunc(sysdate) order by "
     "t.id_tabela_pcp"},
    {"Items of today's orders",
     "select i.id_item_tabela_pcp item, i.id_tabela_pcp op, p.codigo_produto produto, i.situacao, "
     "i.quantidade_produzir produzir, nvl(i.quantidade_produzida, 0) produzida, "
     "i.qtd_minima_pecas pecas_min, i.qtd_maxima_pecas pecas_max, i.id_layout_exp layout "
     "from korvo_pcp.item_tabela_pcp i, korvo_pcp.tabela_pcp t, korvo_ven.produto p "
     "where t.id_tabela_pcp = i.id_tabela_pcp and p.sequencial_produto = i.sequencial_produto "
     "and t.data_programacao = trunc(sysdate) order by i.id_tabela_pcp, i.id_item_tabela_pcp"},
    {"Layouts", "select l.id_layout_exp layout, l.descricao, l.tipo, "
                "decode(l.novo_layout, 1, 'ZPL', 'colunas fixas') formato "
                "from korvo_ven.layout_exp l order by l.id_layout_exp"},
};

} // namespace

void DemoSummary::print(QTextStream& out, korvo::db::Connection& connection) {
    out << "Database: " << connection.description() << "\n";
    for (const Section& section : kSections) {
        out << "\n" << section.title << "\n";
        TablePrinter::print(out, connection.run(QString::fromUtf8(section.sql), {}));
    }
    out.flush();
}
