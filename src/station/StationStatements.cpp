/*
 * Holds the fixed Oracle queries of the station window and its reading cycle, each made of a short
 * name, a note of where it is used and the SQL text. Two macros are pasted between string
 * literals, so that the line queries share one user filter and the scale queries count over one
 * set of items. Values come in through named placeholders. In the queries that take a day and a
 * line, the line id 0 means every line, which is the id of the constant row that Empresa adds.
 */
#include "station/StationStatements.h"

namespace korvo::station {

using db::SqlStatement;

// clang-format off
// The lines this user may run: active, automated, of a permitted company and assigned to him;
// the constant first row stands for every line.
#define KORVO_LINHAS_DO_USUARIO                                                                    \
    "  FROM korvo_pcp.linha_producao l\n"                                                         \
    " WHERE l.ativa = 1\n"                                                                         \
    "   AND l.utiliza_esteira_automatizada = 1\n"                                                 \
    "   AND l.codigo_empresa IN (SELECT ep.codigo_empresa FROM korvo.empresas_permitidas ep\n"   \
    "                             WHERE ep.usuario = TRIM(USER))\n"                                \
    "   AND EXISTS (SELECT 1 FROM korvo_pcp.usuario_linha_producao u\n"                           \
    "                WHERE u.id_linha_producao = l.id_linha_producao AND u.usuario = TRIM(USER))"

// The constant row and the real lines are joined by UNION, so both SELECT lists need the same
// number of columns, in the same order and with matching types: a column added to one has to be
// added to the other, with NULL or a default in the constant row. The column names come from the
// first SELECT. ORDER BY 3 sorts on descricao, so TODAS takes its alphabetical place among the
// lines.
const SqlStatement StationStatements::Empresa{
    "Empresa", "TF_ProducaoAutomatizada.Q_Empresa",
    "SELECT 0 id_linha_producao, 1 codigo_empresa, 'TODAS' descricao,\n"
    "       NULL codigo_almoxarifado_producao, NULL FORNECEDOR_ESTEIRA_AUTOMAT,\n"
    "       1 UTILIZA_ESTEIRA_AUTOMATIZADA, NULL ID_LAYOUT_PRE_ETQ_PRODUTO,\n"
    "       NULL LAYOUT_PRE_ETQ_QUANTIDADE, NULL TIPO_PROCESSO, NULL CODIGO_FABRICA,\n"
    "       NULL DESATIVAR_CONTROLE_PC_PRODUZ, NULL PERMITE_SELECIONAR_OP,\n"
    "       NULL LOTE_ABATE_ETIQUETA_OP_DESTINO, NULL INFORMAR_QTDE_PECAS,\n"
    "       NULL POSSUI_ETAPAS_PRODUCAO, NULL LOCALIZA_OP_SAID_PROD_CODBARRA,\n"
    "       NULL IDENTIFICA_PRODUTO_PRODUZIR, NULL PERMITE_ALT_DT_IMPRES_SD_PRD,\n"
    "       NULL ID_LAYOUT_ETQ_ENTRADA_DESOSSA, NULL ID_LAYOUT_PRE_ETQ_ERRO,\n"
    "       1 IMPRIME_ETIQUETA_ERRO, 7000 timeout_pesagem, NULL host_automatizacao,\n"
    "       NULL port_automatizacao\n"
    "  FROM DUAL\n"
    "UNION\n"
    "SELECT l.id_linha_producao, l.codigo_empresa, l.descricao, l.codigo_almoxarifado_producao,\n"
    "       l.FORNECEDOR_ESTEIRA_AUTOMAT, l.UTILIZA_ESTEIRA_AUTOMATIZADA,\n"
    "       l.ID_LAYOUT_PRE_ETQ_PRODUTO, l.LAYOUT_PRE_ETQ_QUANTIDADE, l.TIPO_PROCESSO,\n"
    "       l.CODIGO_FABRICA, l.DESATIVAR_CONTROLE_PC_PRODUZ, l.PERMITE_SELECIONAR_OP,\n"
    "       l.LOTE_ABATE_ETIQUETA_OP_DESTINO, l.INFORMAR_QTDE_PECAS, l.POSSUI_ETAPAS_PRODUCAO,\n"
    "       l.LOCALIZA_OP_SAID_PROD_CODBARRA, l.IDENTIFICA_PRODUTO_PRODUZIR,\n"
    "       l.PERMITE_ALT_DT_IMPRES_SD_PRD, l.ID_LAYOUT_ETQ_ENTRADA_DESOSSA,\n"
    "       l.ID_LAYOUT_PRE_ETQ_ERRO, l.IMPRIME_ETIQUETA_ERRO, l.timeout_pesagem,\n"
    "       l.host_automatizacao, l.port_automatizacao\n"
    KORVO_LINHAS_DO_USUARIO "\n"
    " ORDER BY 3"};

// The shared filter ends inside its WHERE clause, which is why a further AND can follow it
// directly. Just the id and the connection values of each line are read. The supplier is compared
// as spelt here, so by default a row stored in other letter case does not match.
const SqlStatement StationStatements::ValidaTodasLinhasAplipack{
    "ValidaTodasLinhasAplipack", "TF_ProducaoAutomatizada.Q_ValidaTodasLinhasAplipack",
    "SELECT l.id_linha_producao, l.timeout_pesagem, l.host_automatizacao, l.port_automatizacao\n"
    KORVO_LINHAS_DO_USUARIO "\n"
    "   AND l.fornecedor_esteira_automat = 'Aplipack'\n"
    " ORDER BY l.descricao"};

// Same columns, filter and order as the statement before it, with only the supplier literal
// changed. A new statement that needs the shared line filter has to stand above the #undef that
// follows.
const SqlStatement StationStatements::ValidaTodasLinhasTorfresma{
    "ValidaTodasLinhasTorfresma", "TF_ProducaoAutomatizada.Q_ValidaTodasLinhasTorfresma",
    "SELECT l.id_linha_producao, l.timeout_pesagem, l.host_automatizacao, l.port_automatizacao\n"
    KORVO_LINHAS_DO_USUARIO "\n"
    "   AND l.fornecedor_esteira_automat = 'Torfresma'\n"
    " ORDER BY l.descricao"};

#undef KORVO_LINHAS_DO_USUARIO

// Reads the whole parameter row, so a column added to the table reaches the result without a
// change here, and values are best fetched by name. A station with no row for this company gives
// an empty result.
const SqlStatement StationStatements::ParametrosProducao{
    "ParametrosProducao", "TF_ProducaoAutomatizada.Q_ParametrosProducao",
    "SELECT pb.*\n"
    "  FROM korvo_pcp.parametro_balanca pb\n"
    " WHERE pb.codigo_empresa = :CODIGO_EMPRESA\n"
    "   AND pb.estacao = :NOME_ESTACAO"};

// DECODE turns 'A' into 'Automática' and anything else, NULL included, into 'Manual'. The WHERE
// clause tests the raw column p.pesagem_saida, not the alias of the same name.
// POSSUI_PROCESSO_IRMAO counts the rows of the line with the same agrupar, the row itself
// included: a process alone in its group gives 1, two that share a group give 2 each, and a NULL
// agrupar gives 0 because NULL equals nothing.
const SqlStatement StationStatements::Processo{
    "Processo", "TF_ProducaoAutomatizada.Q_Processo",
    "SELECT p.ID_PROCESSO, p.descricao, lp.CODIGO_ALMOXARIFADO, lp.AGRUPAR, lp.IMPRIMIR_ETIQUETA,\n"
    "       DECODE(p.pesagem_entrada, 'A', 'Automática', 'Manual') pesagem_entrada,\n"
    "       DECODE(p.pesagem_saida, 'A', 'Automática', 'Manual') pesagem_saida,\n"
    "       (SELECT COUNT(*) FROM korvo_pcp.linha_producao_processo x\n"
    "         WHERE x.id_linha_producao = lp.id_linha_producao\n"
    "           AND x.agrupar = lp.agrupar) POSSUI_PROCESSO_IRMAO\n"
    "  FROM korvo_pcp.processo p, korvo_pcp.linha_producao_processo lp\n"
    " WHERE lp.id_processo = p.id_processo\n"
    "   AND lp.id_linha_producao = :ID_LINHA_PRODUCAO\n"
    "   AND p.pesagem_saida = 'M'\n"
    " ORDER BY lp.SEQUENCIA"};

// Reads the same table by the same key as ParametrosProducao, but the placeholder for the station
// is :estacao here and :NOME_ESTACAO there, so code that binds by name cannot swap the two.
const SqlStatement StationStatements::ParametrosPLC{
    "ParametrosPLC", "TF_ProducaoAutomatizada.Q_ParametrosPLC",
    "SELECT pb.plc_comunicacao, pb.plc_tag_server, pb.plc_tag_identificador,\n"
    "       pb.plc_tag_read_item1, pb.plc_tag_write_item1\n"
    "  FROM korvo_pcp.parametro_balanca pb\n"
    " WHERE pb.codigo_empresa = :codigo_empresa\n"
    "   AND pb.estacao = :estacao"};

// The day's records of the line (0: every line): boxes with their pre-label, entry and
// product, then every other record: none read, or one that names no known pre-label (a refused
// "0000000000"), with its box columns empty. The day is a range so that the index serves it.
const SqlStatement StationStatements::MainTable{
    "MainTable", "TF_ProducaoAutomatizada.MainTable",
    "SELECT pa.id_producao_automatica, TO_CHAR(pa.id_pre_etiqueta) id_pre_etiqueta,\n"
    "       pa.id_linha_producao, pa.data_criacao, pa.mensagem_erro mensagem, le.data_etiqueta,\n"
    "       NVL(le.id_tabela_pcp, pa.id_tabela_pcp) op, le.numero_caixa,\n"
    "       le.peso + DECODE(NVL(p.tara_producao, 0), 0, le.tara_total, p.tara_producao) peso,\n"
    "       DECODE(NVL(p.tara_producao, 0), 0, le.tara_total, p.tara_producao) tara,\n"
    "       NVL(le.peso, pe.peso_liquido) peso_liquido, p.codigo_produto,\n"
    "       p.descricao descproduto, NVL(le.quantidade, pe.pecas) qtd_pecas\n"
    "  FROM korvo_pcp.producao_automatica pa\n"
    "  JOIN korvo_pcp.pre_etiqueta pe ON pe.id_pre_etiqueta = pa.id_pre_etiqueta\n"
    "  LEFT JOIN korvo_pcp.lote_entrada le ON le.id_lote_entrada = pa.id_lote_entrada\n"
    "  LEFT JOIN korvo_ven.produto p\n"
    "    ON p.sequencial_produto = NVL(le.sequencial_produto, pe.sequencial_produto)\n"
    " WHERE pa.origem_automatica = 1\n"
    "   AND pa.data_criacao >= :data_criacao AND pa.data_criacao < :data_criacao + 1\n"
    "   AND (:id_linha_producao = 0 OR pa.id_linha_producao = :id_linha_producao)\n"
    "UNION ALL\n"
    "SELECT pa.id_producao_automatica, TO_CHAR(pa.id_pre_etiqueta), pa.id_linha_producao,\n"
    "       pa.data_criacao, pa.mensagem_erro, NULL, pa.id_tabela_pcp, NULL, NULL, NULL, NULL,\n"
    "       NULL, NULL, NULL\n"
    "  FROM korvo_pcp.producao_automatica pa\n"
    " WHERE pa.origem_automatica = 1\n"
    "   AND NOT EXISTS (SELECT 1 FROM korvo_pcp.pre_etiqueta pe\n"
    "                    WHERE pe.id_pre_etiqueta = pa.id_pre_etiqueta)\n"
    "   AND pa.data_criacao >= :data_criacao AND pa.data_criacao < :data_criacao + 1\n"
    "   AND (:id_linha_producao = 0 OR pa.id_linha_producao = :id_linha_producao)\n"
    " ORDER BY 1 DESC"};

// Every join is a LEFT JOIN, so a record with no stock entry still gives its row, with the box,
// product and item columns NULL and the line columns filled. The possible layouts come back side
// by side (order item, its reprocess variant, the material with its active flag, the line's error
// label), and the choice among them is left to the caller. Unlike MainTable, the product is found
// through the stock entry alone.
const SqlStatement StationStatements::RegistroEtiqueta{
    "RegistroEtiqueta", "TF_ProducaoAutomatizada (label reprint and preview of a grid row)",
    "SELECT pa.id_producao_automatica, pa.id_linha_producao, pa.id_lote_entrada,\n"
    "       le.numero_caixa, le.data_producao, le.sequencial_produto, le.peso, le.tipo_movimento,\n"
    "       le.especie_movimento, le.data_validade, le.tara_total, le.tara_embalagem,\n"
    "       le.tara_caixa, le.id_idioma, le.data_impressa, le.sexo, le.origem,\n"
    "       le.id_tabela_pcp, le.id_item_tabela_pcp, le.id_parametro_lote, le.codigo_sif,\n"
    "       le.id_ordem_venda, le.data_abate, le.peso_padrao_real, le.id_processo,\n"
    "       p.codigo_produto, i.tipo_unidade_medida, i.qtd_minima_pecas, i.qtd_maxima_pecas,\n"
    "       i.id_layout_exp layout_item, i.id_layout_exp_reprocesso layout_item_reprocesso,\n"
    "       m.id_layout_exp layout_material, lm.ativo layout_material_ativo,\n"
    "       l.codigo_fabrica, l.tipo_processo, l.imprime_etiqueta_erro,\n"
    "       l.id_layout_pre_etq_erro\n"
    "  FROM korvo_pcp.producao_automatica pa\n"
    "  LEFT JOIN korvo_pcp.lote_entrada le ON le.id_lote_entrada = pa.id_lote_entrada\n"
    "  LEFT JOIN korvo_ven.produto p ON p.sequencial_produto = le.sequencial_produto\n"
    "  LEFT JOIN korvo_pcp.item_tabela_pcp i ON i.id_item_tabela_pcp = le.id_item_tabela_pcp\n"
    "  LEFT JOIN korvo_mat.material m ON m.codigo_material = p.codigo_material\n"
    "  LEFT JOIN korvo_ven.layout_exp lm ON lm.id_layout_exp = m.id_layout_exp\n"
    "  LEFT JOIN korvo_pcp.linha_producao l ON l.id_linha_producao = pa.id_linha_producao\n"
    " WHERE pa.id_producao_automatica = :id_producao_automatica"};

// The inner joins leave out records with no box or no order item, and the last condition leaves
// out limits that are NULL, zero or negative, so a record missing from the result has no usable
// minimum. The id lets the caller match each limit to its grid row. The day runs from the given
// date up to, but not including, the next: bound at midnight of the 10th, it takes 23:59:59 of the
// 10th and not 00:00 of the 11th.
const SqlStatement StationStatements::LimitesPesoDia{
    "LimitesPesoDia", "TF_ProducaoAutomatizada (shift figures: give-away)",
    "SELECT pa.id_producao_automatica, i.limite_minimo_peso\n"
    "  FROM korvo_pcp.producao_automatica pa\n"
    "  JOIN korvo_pcp.lote_entrada le ON le.id_lote_entrada = pa.id_lote_entrada\n"
    "  JOIN korvo_pcp.item_tabela_pcp i ON i.id_item_tabela_pcp = le.id_item_tabela_pcp\n"
    " WHERE pa.origem_automatica = 1\n"
    "   AND pa.data_criacao >= :data_criacao AND pa.data_criacao < :data_criacao + 1\n"
    "   AND (:id_linha_producao = 0 OR pa.id_linha_producao = :id_linha_producao)\n"
    "   AND i.limite_minimo_peso > 0"};

// A pre-label that already has its stock entry.
const SqlStatement StationStatements::PreEtiquetaUtilizada{
    "PreEtiquetaUtilizada", "TThreadLeitura.Execute (pre-label already used)",
    " select id_lote_entrada from korvo_pcp.producao_automatica\n"
    "  where id_pre_etiqueta = :id_pre_etiqueta\n"
    "  and id_lote_entrada is not null"};

// The inner join means that a pre-label whose line does not exist gives no row, just like an
// unknown pre-label. The company comes from the line, and is the key that SifEmpresa takes.
const SqlStatement StationStatements::PreEtiquetaLinha{
    "PreEtiquetaLinha", "TThreadLeitura.Execute (pre-label and its line)",
    "select pe.id_pre_etiqueta, pe.id_linha_producao, pe.amostra, pe.data_coleta_amostra,\n"
    "       l.codigo_empresa\n"
    "  from korvo_pcp.pre_Etiqueta pe, korvo_pcp.linha_producao l\n"
    " where l.id_linha_producao = pe.id_linha_producao\n"
    "   and pe.id_pre_etiqueta = :id_pre_etiqueta"};

// Gives no row for an unknown company, which is a different outcome from a row whose sif is NULL.
const SqlStatement StationStatements::SifEmpresa{
    "SifEmpresa", "TThreadLeitura.Execute (federal inspection number)",
    "select e.sif from korvo_fis.empresa e where e.codigo_empresa = :codigo_empresa"};

// Finds the pre-label by its alphanumeric code and hands back the numeric id, the key that the
// other pre-label queries use. The columns are those of PreEtiquetaLeitor, so both results can be
// read in the same way.
const SqlStatement StationStatements::PreEtiquetaAlfanumerica{
    "PreEtiquetaAlfanumerica", "TThreadLeitura.GetValue (Aplipack)",
    "select pe.id_pre_etiqueta, pe.id_linha_producao, pe.amostra, pe.data_coleta_amostra\n"
    "  from korvo_pcp.pre_Etiqueta pe\n"
    " where pe.id_alfa = :vIdAlfanumerico"};

// Takes the numeric id and does not join the line, so a pre-label is found here even when
// PreEtiquetaLinha finds none for want of its line.
const SqlStatement StationStatements::PreEtiquetaLeitor{
    "PreEtiquetaLeitor", "TThreadLeitura.GetValue (code reader)",
    "select pe.id_pre_etiqueta, pe.id_linha_producao, pe.amostra, pe.data_coleta_amostra\n"
    "  from korvo_pcp.pre_Etiqueta pe\n"
    " where pe.id_pre_etiqueta = :id_pre_etiqueta"};

// The station's scale items, serial ports first (by name), then the network scales (by port
// and address); INDICE is the item's place among the distinct ports, as the list of scale
// links is built.
#define KORVO_ITENS_DA_ESTACAO                                                                     \
    "  FROM korvo_pcp.parametro_balanca_item i2, korvo_pcp.parametro_balanca b2\n"                 \
    " WHERE i2.id_parametro_balanca = b2.id_parametro_balanca\n"                                   \
    "   AND b2.codigo_empresa = :CODIGO_EMPRESA\n"                                                 \
    "   AND b2.estacao = :NOME_ESTACAO\n"

// INDICE starts at 0. A serial item counts the distinct ports that sort before its own; a network
// item counts all the serial ports, then the distinct address and port pairs before it. With COM1,
// COM3 and network scales on ports 4001 and 4002, the places are 0, 1, 2 + 0 = 2 and 2 + 1 = 3. A
// missing ip_porta counts as -1 and so comes first. The padrao test limits the rows returned but
// not the items counted, since the place must hold for the station's full list.
const SqlStatement StationStatements::Balanca{
    "Balanca", "TThreadLeitura.Q_Balanca",
    "SELECT m.descricao_balanca DESCRICAO_BALANCA, i.id_balanca ID_BALANCA,\n"
    "       i.id_parametro_balanca_item ID_PARAMETRO_BALANCA_ITEM, i.porta PORTA,\n"
    "       i.id_parametro_balanca ID_PARAMETRO_BALANCA, i.padrao PADRAO,\n"
    "       b.codigo_empresa CODIGO_EMPRESA, m.nome_modelo_balanca NOME_MODELO_BALANCA,\n"
    "       (SELECT COUNT(DISTINCT i2.porta)\n"
    KORVO_ITENS_DA_ESTACAO
    "           AND i2.porta IS NOT NULL AND (i.porta IS NULL OR i2.porta < i.porta))\n"
    "       + CASE WHEN i.porta IS NULL THEN\n"
    "           (SELECT COUNT(DISTINCT i2.ip || ':' || i2.ip_porta)\n"
    KORVO_ITENS_DA_ESTACAO
    "               AND i2.porta IS NULL\n"
    "               AND (NVL(i2.ip_porta, -1) < NVL(i.ip_porta, -1)\n"
    "                    OR (NVL(i2.ip_porta, -1) = NVL(i.ip_porta, -1) AND i2.ip < i.ip)))\n"
    "         ELSE 0 END INDICE\n"
    "  FROM korvo_pcp.parametro_balanca b, korvo_pcp.parametro_balanca_item i,\n"
    "       korvo_pcp.balanca m\n"
    " WHERE i.id_parametro_balanca = b.id_parametro_balanca\n"
    "   AND m.id_balanca = i.id_balanca\n"
    "   AND i.padrao = 1\n"
    "   AND b.codigo_empresa = :CODIGO_EMPRESA\n"
    "   AND b.estacao = :NOME_ESTACAO\n"
    " ORDER BY i.id_parametro_balanca_item"};

// Gives one row per distinct serial port, with its lowest item id. The items without a port fall
// into a single group, sorted last, whose INDICE is the number of serial ports and so the place of
// the first network scale. The serial count has to stay the same as in Balanca, or the two would
// disagree about the place of a port.
const SqlStatement StationStatements::ListaBalanca{
    "ListaBalanca", "TThreadLeitura.Q_ListaBalanca",
    "SELECT i.porta PORTA, MIN(i.id_parametro_balanca_item) ID_PARAMETRO_BALANCA_ITEM,\n"
    "       (SELECT COUNT(DISTINCT i2.porta)\n"
    KORVO_ITENS_DA_ESTACAO
    "           AND i2.porta IS NOT NULL AND (i.porta IS NULL OR i2.porta < i.porta)) INDICE\n"
    "  FROM korvo_pcp.parametro_balanca b, korvo_pcp.parametro_balanca_item i\n"
    " WHERE i.id_parametro_balanca = b.id_parametro_balanca\n"
    "   AND b.codigo_empresa = :CODIGO_EMPRESA\n"
    "   AND b.estacao = :NOME_ESTACAO\n"
    " GROUP BY i.porta\n"
    " ORDER BY CASE WHEN i.porta IS NULL THEN 1 ELSE 0 END, i.porta"};
// clang-format on

} // namespace korvo::station
