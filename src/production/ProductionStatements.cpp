#include "production/ProductionStatements.h"

namespace korvo::production {

using db::SqlStatement;

// clang-format off
const SqlStatement ProductionStatements::Parametros{
    "Parametros", "TF_ProducaoAutomatizada.Q_Parametros, TThreadLeitura.BuscarOrdemProducao",
    "SELECT pa.codigo_empresa, pa.producao, pa.reprocessamento, pa.reclassificacao,\n"
    "       pa.hora_inicio_dia, TO_CHAR(SYSDATE, 'HH24:MI') hora_transacao,\n"
    "       pa.informar_layout_reprocesso, pa.tara_carretilha, pa.tara_gancheira,\n"
    "       pa.id_tabela_pcp, pa.utiliza_controle_producao, pne.imprime_empresa,\n"
    "       NVL(e.sif, 0) sif, pp.habilitado_ue\n"
    "  FROM korvo_pcp.parametros pa\n"
    "  JOIN korvo_fis.empresa e ON e.codigo_empresa = pa.codigo_empresa\n"
    "  LEFT JOIN korvo_pcp.parametro_numero_etiqueta pne ON pne.codigo_empresa = pa.codigo_empresa\n"
    "  LEFT JOIN korvo_pec.parametros pp ON pp.codigo_empresa = pa.codigo_empresa\n"
    " WHERE pa.codigo_empresa = :codigo_empresa"};

const SqlStatement ProductionStatements::LinhaProducao{
    "LinhaProducao", "TThreadLeitura.Q_LinhaProducao",
    "SELECT 0 id_linha_producao, 1 codigo_empresa, 'TODAS' descricao,\n"
    "       NULL codigo_almoxarifado_producao, NULL fornecedor_esteira_automat,\n"
    "       1 utiliza_esteira_automatizada, NULL id_layout_pre_etq_produto,\n"
    "       NULL layout_pre_etq_quantidade, NULL tipo_processo, NULL codigo_fabrica,\n"
    "       NULL desativar_controle_pc_produz, NULL permite_selecionar_op,\n"
    "       NULL lote_abate_etiqueta_op_destino, NULL informar_qtde_pecas,\n"
    "       NULL possui_etapas_producao, NULL localiza_op_said_prod_codbarra,\n"
    "       NULL identifica_produto_produzir, NULL permite_alt_dt_impres_sd_prd,\n"
    "       NULL id_layout_etq_entrada_desossa, NULL id_layout_pre_etq_erro,\n"
    "       1 imprime_etiqueta_erro, 7000 timeout_pesagem, NULL host_automatizacao,\n"
    "       NULL port_automatizacao\n"
    "  FROM DUAL\n"
    " WHERE :id_linha_producao = 0\n"
    "UNION\n"
    "SELECT l.id_linha_producao, l.codigo_empresa, l.descricao, l.codigo_almoxarifado_producao,\n"
    "       l.fornecedor_esteira_automat, l.utiliza_esteira_automatizada,\n"
    "       l.id_layout_pre_etq_produto, l.layout_pre_etq_quantidade, l.tipo_processo,\n"
    "       l.codigo_fabrica, l.desativar_controle_pc_produz, l.permite_selecionar_op,\n"
    "       l.lote_abate_etiqueta_op_destino, l.informar_qtde_pecas, l.possui_etapas_producao,\n"
    "       l.localiza_op_said_prod_codbarra, l.identifica_produto_produzir,\n"
    "       l.permite_alt_dt_impres_sd_prd, l.id_layout_etq_entrada_desossa,\n"
    "       l.id_layout_pre_etq_erro, l.imprime_etiqueta_erro, l.timeout_pesagem,\n"
    "       l.host_automatizacao, l.port_automatizacao\n"
    "  FROM korvo_pcp.linha_producao l\n"
    " WHERE l.id_linha_producao = :id_linha_producao\n"
    "   AND l.ativa = 1\n"
    "   AND l.utiliza_esteira_automatizada = 1\n"
    "   AND l.codigo_empresa IN (SELECT ep.codigo_empresa FROM korvo.empresas_permitidas ep\n"
    "                             WHERE ep.usuario = TRIM(USER))\n"
    "   AND EXISTS (SELECT 1 FROM korvo_pcp.usuario_linha_producao u\n"
    "                WHERE u.id_linha_producao = l.id_linha_producao AND u.usuario = TRIM(USER))"};

const SqlStatement ProductionStatements::DetalhesProduto{
    "DetalhesProduto", "TThreadLeitura.BuscarDetalhesProduto (Q_DetalhesProduto)",
    "SELECT DISTINCT p.sequencial_produto, p.codigo_produto, p.descricao, p.codigo_barra,\n"
    "       p.id_embalagem, p.permite_peso_padrao, p.tipo_peso_padrao, p.especie_volume,\n"
    "       p.tipo_classificacao, p.utiliza_gancheira, p.tara_gancheira, p.tara_carretilha,\n"
    "       p.valida_producao_peso_padrao, p.variacao_peso_padrao_minimo,\n"
    "       p.variacao_peso_padrao_maximo,\n"
    "       NVL(p.quantidade_embalagem, 0) quantidade_embalagem,\n"
    "       NVL(p.embalagem_individual, 0) embalagem_individual,\n"
    "       NVL(p.embalagem_coletiva, 0) embalagem_coletiva,\n"
    "       NVL(p.peso_liquido, 0) peso_liquido, NVL(p.peso_bruto, 0) peso_bruto,\n"
    "       m.id_layout_exp, l.origem,\n"
    "       op.id_tabela_pcp, op.id_item_tabela_pcp, op.data_producao, op.numero_lote,\n"
    "       op.id_parametro_lote, op.data_etiqueta, op.data_abate, op.dias_congelamento, op.sexo,\n"
    "       op.id_ordem_venda, op.operacao, op.operacao_lote,\n"
    "       NVL(op.qtd_minima_pecas, 0) qtd_minima_pecas,\n"
    "       NVL(op.qtd_maxima_pecas, 0) qtd_maxima_pecas,\n"
    "       NVL(op.limite_minimo_peso, 0) limite_minimo_peso,\n"
    "       NVL(op.limite_maximo_peso, 0) limite_maximo_peso,\n"
    "       NVL(op.tara_ordem_producao, 0) tara_ordem_producao,\n"
    "       op.quantidade_produzir * (1 + NVL(op.tolerancia, 0) / 100) quantidade_produzir,\n"
    "       NVL(op.dias_validade, p.dias_validade) dias_validade,\n"
    "       NVL(op.tipo_unidade_medida, 'U') tipo_unidade_medida,\n"
    "       NVL(op.id_idioma, le.id_idioma) id_idioma,\n"
    "       DECODE(NVL(p.calcula_validade_sobre, 'E'), 'E', op.data_etiqueta, op.data_abate)\n"
    "         + NVL(op.dias_validade, p.dias_validade) data_validade,\n"
    "       NVL(op.imprime_validade, 1) imprime_validade,\n"
    "       op.tara_embalagem tara_embalagem_Ordem,\n"
    "       CASE WHEN NVL(p.peso_bruto, 0) = 0 THEN 0\n"
    "            WHEN l.origem = 'T' THEN p.peso_bruto - p.peso_bruto * 0.9\n"
    "            WHEN op.id_item_tabela_pcp IS NOT NULL THEN\n"
    "                 DECODE(NVL(op.limite_minimo_peso, 0), 0,\n"
    "                        p.peso_bruto - p.peso_bruto * NVL(op.percentual_variacao_embalagem, 0) / 100,\n"
    "                        op.limite_minimo_peso)\n"
    "            ELSE p.peso_bruto - p.peso_bruto * 0.7 END limite_peso,\n"
    "       le.ativo ativo,\n"
    "       NVL(op.lote_abate_etiqueta, 0) LOTE_ABATE_ETIQUETA,\n"
    "       CASE WHEN op.operacao = 'P' AND (p.exige_etiqueta_interna = 1\n"
    "                                        OR op.exige_etiqueta_interna_destino = 1)\n"
    "            THEN 1 ELSE 0 END EXIGE_ETIQUETA_INTERNA\n"
    "  FROM korvo_ven.produto p\n"
    "  JOIN korvo_ven.linha l ON l.sequencial_linha = p.sequencial_linha\n"
    "  JOIN korvo_mat.material m ON m.codigo_material = p.codigo_material\n"
    "  LEFT JOIN korvo_ven.layout_exp le ON le.id_layout_exp = m.id_layout_exp\n"
    "  LEFT JOIN (SELECT i.id_tabela_pcp, i.id_item_tabela_pcp, i.sequencial_produto,\n"
    "                    i.data_producao, i.id_parametro_lote, i.data_etiqueta, i.data_abate,\n"
    "                    i.dias_congelamento, i.sexo, i.qtd_minima_pecas, i.qtd_maxima_pecas,\n"
    "                    i.limite_minimo_peso, i.limite_maximo_peso, i.tara_ordem_producao,\n"
    "                    i.quantidade_produzir, i.tolerancia, i.dias_validade,\n"
    "                    i.tipo_unidade_medida, i.id_idioma, i.imprime_validade,\n"
    "                    i.tara_embalagem, i.percentual_variacao_embalagem,\n"
    "                    t.origem, t.operacao, t.lote_abate_etiqueta,\n"
    "                    NVL(t.id_ordem_venda, i.id_ordem_venda) id_ordem_venda,\n"
    "                    pl.numero_lote, pl.operacao_lote,\n"
    "                    da.exige_etiqueta_interna exige_etiqueta_interna_destino\n"
    "               FROM korvo_pcp.item_tabela_pcp i\n"
    "               JOIN korvo_pcp.tabela_pcp t ON t.id_tabela_pcp = i.id_tabela_pcp\n"
    "               LEFT JOIN korvo_pcp.parametro_lote pl ON pl.id_parametro_lote = i.id_parametro_lote\n"
    "               LEFT JOIN korvo_ven.ordem_venda ov\n"
    "                      ON ov.id_ordem_venda = NVL(t.id_ordem_venda, i.id_ordem_venda)\n"
    "               LEFT JOIN korvo_pec.destino_abate da ON da.id_destino_abate = ov.id_destino_abate\n"
    "              WHERE i.id_item_tabela_pcp = :id_item_tabela_pcp\n"
    "                AND t.id_tabela_pcp = :ordem_producao) op\n"
    "         ON op.sequencial_produto = p.sequencial_produto\n"
    " WHERE p.codigo_produto = :codigo_produto\n"
    "   AND NVL(op.origem, l.origem) = :origem"};

// The company's default order, then the line's orders programmed for the day. The default order
// skips the started-order check only when production control is explicitly off (0): a company
// whose setting is null must have started it, while the programmed orders take null as off.
const SqlStatement ProductionStatements::OrdemProducaoDefault{
    "OrdemProducaoDefault", "TThreadLeitura.BuscarOrdemProducao (Q_OrdemProducaoDefault)",
    "SELECT TO_CHAR(t.id_tabela_pcp, '000000000') id_tabela_pcp, i.id_item_tabela_pcp,\n"
    "       DECODE(t.data_programacao, NULL, 1, 0) generica, t.id_linha_producao,\n"
    "       i.data_etiqueta, t.prioridade, i.prioridade_producao\n"
    "  FROM korvo_pcp.parametros pa\n"
    "  JOIN korvo_pcp.tabela_pcp t ON t.id_tabela_pcp = pa.id_tabela_pcp\n"
    "  JOIN korvo_pcp.item_tabela_pcp i ON i.id_tabela_pcp = t.id_tabela_pcp\n"
    "  JOIN korvo_ven.produto p ON p.sequencial_produto = i.sequencial_produto\n"
    " WHERE pa.codigo_empresa = :codigo_empresa\n"
    "   AND t.id_linha_producao = :id_linha_producao\n"
    "   AND t.situacao = 'A'\n"
    "   AND i.situacao = 'A'\n"
    "   AND (:codigo_produto = '0' OR p.codigo_produto = :codigo_produto)\n"
    "   AND (:id_processo = 0 OR i.id_processo = :id_processo)\n"
    "   AND (pa.utiliza_controle_producao = 0\n"
    "        OR (KORVO_PCP.PKG_HISTORICO_HORAS_TABELA_PCP.situacao_tabela_pcp(t.id_tabela_pcp) = 'Iniciada'\n"
    "            AND KORVO_PCP.PKG_HISTORICO_HORAS_TABELA_PCP.situacao_historico(t.id_tabela_pcp) = 'S'))\n"
    "UNION\n"
    "SELECT TO_CHAR(t.id_tabela_pcp, '000000000') id_tabela_pcp, i.id_item_tabela_pcp,\n"
    "       DECODE(t.data_programacao, NULL, 1, 0) generica, t.id_linha_producao,\n"
    "       i.data_etiqueta, t.prioridade, i.prioridade_producao\n"
    "  FROM korvo_pcp.tabela_pcp t\n"
    "  JOIN korvo_pcp.item_tabela_pcp i ON i.id_tabela_pcp = t.id_tabela_pcp\n"
    "  JOIN korvo_ven.produto p ON p.sequencial_produto = i.sequencial_produto\n"
    "  LEFT JOIN korvo_pcp.parametros pa ON pa.codigo_empresa = t.codigo_empresa\n"
    " WHERE t.id_linha_producao = :id_linha_producao\n"
    "   AND t.data_programacao = :data\n"
    "   AND t.situacao = 'A'\n"
    "   AND i.situacao = 'A'\n"
    "   AND (:codigo_produto = '0' OR p.codigo_produto = :codigo_produto)\n"
    "   AND (:id_processo = 0 OR i.id_processo = :id_processo)\n"
    "   AND (NVL(pa.utiliza_controle_producao, 0) = 0\n"
    "        OR (KORVO_PCP.PKG_HISTORICO_HORAS_TABELA_PCP.situacao_tabela_pcp(t.id_tabela_pcp) = 'Iniciada'\n"
    "            AND KORVO_PCP.PKG_HISTORICO_HORAS_TABELA_PCP.situacao_historico(t.id_tabela_pcp) IN ('A', 'S')))\n"
    " ORDER BY 6 NULLS LAST, 7 NULLS LAST"};

const SqlStatement ProductionStatements::PrioridadeOp{
    "PrioridadeOp", "TThreadLeitura.BuscarOrdemProducao, TThreadLeitura.BuscarOrdemPrioridade (Q_Prioridade_OP)",
    "SELECT TO_CHAR(t.id_tabela_pcp, '000000000') id_tabela_pcp, t.prioridade,\n"
    "       NVL(TRUNC(i.data_etiqueta), TRUNC(SYSDATE)) data_etiqueta_ordem,\n"
    "       i.id_item_tabela_pcp, DECODE(t.data_programacao, NULL, 1, 0) generica,\n"
    "       i.data_etiqueta, t.descricao, i.prioridade_producao\n"
    "  FROM korvo_pcp.tabela_pcp t\n"
    "  JOIN korvo_pcp.item_tabela_pcp i ON i.id_tabela_pcp = t.id_tabela_pcp\n"
    "  JOIN korvo_ven.produto p ON p.sequencial_produto = i.sequencial_produto\n"
    "  LEFT JOIN korvo_pcp.parametros pa ON pa.codigo_empresa = t.codigo_empresa\n"
    " WHERE t.id_linha_producao = :id_linha_producao\n"
    "   AND t.situacao = 'A'\n"
    "   AND i.situacao = 'A'\n"
    "   AND p.codigo_produto = :codigo_produto\n"
    "   AND (:id_processo = 0 OR i.id_processo = :id_processo)\n"
    "   AND NVL(KORVO_PCP.pkg_linha_producao.visualizaOpTurno(t.id_tabela_pcp, t.id_linha_producao, 'I'), 'S') = 'S'\n"
    "   AND (NVL(pa.utiliza_controle_producao, 0) = 0\n"
    "        OR (KORVO_PCP.PKG_HISTORICO_HORAS_TABELA_PCP.situacao_tabela_pcp(t.id_tabela_pcp) = 'Iniciada'\n"
    "            AND KORVO_PCP.PKG_HISTORICO_HORAS_TABELA_PCP.situacao_historico(t.id_tabela_pcp) IN ('A', 'S')))\n"
    " ORDER BY t.prioridade NULLS LAST, i.prioridade_producao NULLS LAST, 3"};

const SqlStatement ProductionStatements::OrdemProducao{
    "OrdemProducao", "TThreadLeitura.BuscarOrdemProducao (Q_OrdemProducao)",
    "SELECT x.id_tabela_pcp, x.descricao, x.operacao, x.id_item_tabela_pcp, x.situacao,\n"
    "       x.codigo_produto, x.prioridade_producao, x.codigo_almoxarifado,\n"
    "       x.imprime_etiqueta_pallet, x.id_layout_etiqueta_pallet, x.quantidade_produzida_pallet,\n"
    "       x.unidade_produzida_pallet, x.enderecar_automaticamente, x.id_endereco_almoxarifado,\n"
    "       x.pallet_distinto, x.exige_etiqueta_interna\n"
    "  FROM (SELECT t.id_tabela_pcp, t.id_tabela_pcp || ' - ' || t.descricao descricao,\n"
    "               t.operacao, it.id_item_tabela_pcp, it.situacao, it.codigo_produto,\n"
    "               it.prioridade_producao, it.codigo_almoxarifado, it.imprime_etiqueta_pallet,\n"
    "               it.id_layout_etiqueta_pallet, it.quantidade_produzida_pallet,\n"
    "               DECODE(it.unidade_produzida_pallet, 'C', 'Cx', 'Kg') unidade_produzida_pallet,\n"
    "               NVL(it.enderecar_automaticamente, 0) enderecar_automaticamente,\n"
    "               it.id_endereco_almoxarifado, it.pallet_distinto,\n"
    "               da.exige_etiqueta_interna, NVL(lp.permite_selecionar_op, 0) permite_selecionar_op,\n"
    "               t.prioridade,\n"
    "               ROW_NUMBER() OVER (ORDER BY t.prioridade NULLS LAST,\n"
    "                                           it.prioridade_producao NULLS LAST) ordem_lista\n"
    "          FROM korvo_pcp.tabela_pcp t\n"
    "          LEFT JOIN korvo_pcp.linha_producao lp ON lp.id_linha_producao = t.id_linha_producao\n"
    "          LEFT JOIN (SELECT i.id_tabela_pcp, i.id_item_tabela_pcp, i.situacao,\n"
    "                            p.codigo_produto, i.prioridade_producao, m.codigo_almoxarifado,\n"
    "                            i.imprime_etiqueta_pallet, i.id_layout_etiqueta_pallet,\n"
    "                            i.quantidade_produzida_pallet, i.unidade_produzida_pallet,\n"
    "                            i.enderecar_automaticamente, i.id_endereco_almoxarifado,\n"
    "                            i.pallet_distinto, i.id_ordem_venda\n"
    "                       FROM korvo_pcp.item_tabela_pcp i\n"
    "                       JOIN korvo_ven.produto p ON p.sequencial_produto = i.sequencial_produto\n"
    "                       LEFT JOIN korvo_mat.material m ON m.codigo_material = p.codigo_material\n"
    "                      WHERE p.codigo_produto = :codigo_produto\n"
    "                        AND i.situacao <> 'C') it ON it.id_tabela_pcp = t.id_tabela_pcp\n"
    "          LEFT JOIN korvo_ven.ordem_venda ov\n"
    "                 ON ov.id_ordem_venda = NVL(t.id_ordem_venda, it.id_ordem_venda)\n"
    "          LEFT JOIN korvo_pec.destino_abate da ON da.id_destino_abate = ov.id_destino_abate\n"
    "         WHERE t.id_tabela_pcp IN (SELECT c.numero FROM KORVO.CLAUSULA_IN c WHERE c.chave = 9)\n"
    "           AND NVL(KORVO_PCP.pkg_linha_producao.visualizaOpTurno(t.id_tabela_pcp,\n"
    "                                                                t.id_linha_producao, 'I'), 'S') = 'S') x\n"
    " WHERE x.permite_selecionar_op <> 0 OR x.ordem_lista = 1\n"
    " ORDER BY x.ordem_lista"};

const SqlStatement ProductionStatements::Tara{
    "Tara", "TThreadLeitura.CalcularTara (Q_Tara)",
    "SELECT NVL(emb.utiliza_embalagem_plastica, 0) utiliza_embalagem_plastica,\n"
    "       NVL(emb.peso_embalagem_plastica, 0) peso_embalagem_plastica,\n"
    "       DECODE(NVL(i.tara_ordem_producao, 0), 0, NVL(emb.peso, 0), i.tara_ordem_producao) peso_embalagem,\n"
    "       NVL(p.quantidade_embalagem, 0) quantidade_embalagem,\n"
    "       NVL(p.embalagem_individual, 0) embalagem_individual,\n"
    "       NVL(p.embalagem_coletiva, 0) embalagem_coletiva,\n"
    "       NVL(i.tara_embalagem, 0) + NVL(i.tara_ordem_producao, 0) tara_embalagem_prg,\n"
    "       NVL(i.tara_embalagem,\n"
    "           korvo_ven.peso_bruto_produto(p.sequencial_produto, 0, :p_qtd_pc, 1, i.tara_ordem_producao)\n"
    "           - DECODE(NVL(i.tara_ordem_producao, 0), 0, NVL(emb.peso, 0), i.tara_ordem_producao)) tara_embalagem,\n"
    "       korvo_ven.peso_bruto_produto(p.sequencial_produto, 0, :p_qtd_pc, 1, 0) tara_total\n"
    "  FROM korvo_ven.produto p\n"
    "  LEFT JOIN korvo_ven.embalagem emb ON emb.id_embalagem = p.id_embalagem\n"
    "  LEFT JOIN korvo_pcp.item_tabela_pcp i ON i.id_item_tabela_pcp = :id_item_tabela_pcp\n"
    "                                       AND i.sequencial_produto = p.sequencial_produto\n"
    " WHERE p.codigo_produto = :codigo_produto"};

const SqlStatement ProductionStatements::ValidarEtiqueta{
    "ValidarEtiqueta", "TThreadLeitura.ValidarPecasMateriaPrima (Q_ValidarEtiqueta)",
    "SELECT ROUND(v.entrada - (v.saida_produto + v.saida_grupo + v.composicao), 2) QUANTIDADE_PC_RESTANTE\n"
    "  FROM (SELECT NVL(i.fator_rastreabilidade_desossa, 0) *\n"
    "               CASE lp.tipo_processo\n"
    "                 WHEN 'D' THEN\n"
    "                   (SELECT COUNT(*) FROM korvo_pcp.ordem_producao o\n"
    "                      JOIN korvo_pec.pesagem_desossa pd ON pd.id_ordem_producao = o.id_ordem_producao\n"
    "                     WHERE o.id_tabela_pcp = t.id_tabela_pcp)\n"
    "                 WHEN 'M' THEN\n"
    "                   (SELECT COUNT(*) FROM korvo_pec.carcaca_pesagem cp\n"
    "                      JOIN korvo_pec.registro_abate ra ON ra.id_registro_abate = cp.id_registro_abate\n"
    "                      JOIN korvo_pec.lote_abate la ON la.id_lote_abate = ra.id_lote_abate\n"
    "                      JOIN korvo_pec.ordem_compra_gado oc ON oc.id_ordem_compra_gado = la.id_ordem_compra_gado\n"
    "                     WHERE oc.data_abate = t.data_programacao\n"
    "                       AND oc.codigo_empresa = t.codigo_empresa\n"
    "                       AND ((i.id_ordem_venda IS NOT NULL AND da.modelo_rastreabilidade = 'N'\n"
    "                             AND cp.resultado_classificacao IN ('EX', 'NR'))\n"
    "                         OR (i.id_ordem_venda IS NOT NULL AND da.modelo_rastreabilidade IN ('S', 'B')\n"
    "                             AND cp.resultado_classificacao = 'EX')\n"
    "                         OR i.id_ordem_venda IS NULL))\n"
    "                   * DECODE(i.id_ordem_venda, NULL,\n"
    "                            (SELECT COUNT(*) FROM korvo_pec.destino_abate dm\n"
    "                              WHERE dm.mercado_interno = 1 AND dm.tipo_destino = 'D'), 1)\n"
    "                 ELSE 0 END entrada,\n"
    "               (SELECT NVL(SUM(le.quantidade), 0) FROM korvo_pcp.lote_entrada le\n"
    "                 WHERE le.id_tabela_pcp = t.id_tabela_pcp\n"
    "                   AND le.sequencial_produto = p.sequencial_produto) saida_produto,\n"
    "               ROUND(NVL((SELECT SUM(DECODE(NVL(ig.fator_rastreabilidade_desossa, 1), 0, le.quantidade,\n"
    "                                            le.quantidade / NVL(ig.fator_rastreabilidade_desossa, 1)))\n"
    "                            FROM korvo_pcp.lote_entrada le\n"
    "                            JOIN korvo_ven.produto pg ON pg.sequencial_produto = le.sequencial_produto\n"
    "                            LEFT JOIN korvo_pcp.item_tabela_pcp ig ON ig.id_item_tabela_pcp = le.id_item_tabela_pcp\n"
    "                           WHERE le.id_tabela_pcp = t.id_tabela_pcp\n"
    "                             AND pg.codigo_grupo = p.codigo_grupo\n"
    "                             AND pg.sequencial_produto <> p.sequencial_produto), 0)\n"
    "                     * NVL(i.fator_rastreabilidade_desossa, 0), 2) saida_grupo,\n"
    "               NVL((SELECT MAX(s.total)\n"
    "                      FROM (SELECT le.sequencial_produto, SUM(le.quantidade) total\n"
    "                              FROM korvo_pcp.item_tabela_pcp ix\n"
    "                              JOIN korvo_pcp.lote_entrada le ON le.id_tabela_pcp = ix.id_tabela_pcp\n"
    "                              JOIN korvo_ven.produto pc ON pc.sequencial_produto = le.sequencial_produto\n"
    "                             WHERE ix.id_item_tabela_pcp = :ID_ITEM_TABELA_PCP\n"
    "                               AND pc.codigo_grupo IN (SELECT fc.codigo_grupo_composicao\n"
    "                                                         FROM korvo_pcp.familia_composicao_produto fc\n"
    "                                                        WHERE fc.sequencial_produto = ix.sequencial_produto)\n"
    "                             GROUP BY le.sequencial_produto) s), 0)\n"
    "               + NVL((SELECT SUM(le.quantidade) FROM korvo_pcp.familia_composicao_produto fc\n"
    "                        JOIN korvo_pcp.lote_entrada le ON le.sequencial_produto = fc.sequencial_produto_composicao\n"
    "                       WHERE fc.codigo_grupo = p.codigo_grupo\n"
    "                         AND le.id_tabela_pcp = t.id_tabela_pcp), 0) composicao\n"
    "          FROM korvo_pcp.item_tabela_pcp i\n"
    "          JOIN korvo_pcp.tabela_pcp t ON t.id_tabela_pcp = i.id_tabela_pcp\n"
    "          JOIN korvo_ven.produto p ON p.sequencial_produto = i.sequencial_produto\n"
    "          LEFT JOIN korvo_pcp.linha_producao lp ON lp.id_linha_producao = t.id_linha_producao\n"
    "          LEFT JOIN korvo_ven.ordem_venda ov ON ov.id_ordem_venda = i.id_ordem_venda\n"
    "          LEFT JOIN korvo_pec.destino_abate da ON da.id_destino_abate = ov.id_destino_abate\n"
    "         WHERE i.id_item_tabela_pcp = :ID_ITEM_TABELA_PCP\n"
    "           AND p.codigo_produto = :CODIGO_PRODUTO) v"};
// The lot step runs in the box's transaction. Two stations weighing the same product share its
// lots (lots are per product and date): the product's row is locked until the box commits, so
// that one station's lot step waits for the other's (on the embedded database the transaction
// holds the write lock instead).
const SqlStatement ProductionStatements::DestinoOp{
    "DestinoOp", "TThreadLeitura.ProcessarLoteSeparacao (Q_DestinoOP)",
    "SELECT d.id_destino_abate, d.utiliza_separacao_lote, d.qtde_maxima_kg_lote,\n"
    "       d.tempo_parada_lote, d.controle_lote_por_op, d.utiliza_coleta_lote,\n"
    "       d.coleta_primeira_caixa_lote, d.coleta_ultima_caixa_lote,\n"
    "       d.coleta_aleatoria_caixa_lote, d.qtde_caixa_coleta_lote,\n"
    "       DECODE(i.tipo_unidade_medida, 'P', i.quantidade_produzir,\n"
    "              i.quantidade_produzir * pr.peso_liquido) QUANTIDADE_PRODUZIR,\n"
    "       pr.peso_liquido PESO_LIQUIDO_PRODUTO, d.sigla, d.formatacao_lote, pr.id_familia\n"
    "  FROM korvo_pcp.item_tabela_pcp i\n"
    "  JOIN korvo_pcp.tabela_pcp t ON t.id_tabela_pcp = i.id_tabela_pcp\n"
    "  JOIN korvo_ven.produto pr ON pr.sequencial_produto = i.sequencial_produto\n"
    "  JOIN korvo_ven.ordem_venda ov ON ov.id_ordem_venda = i.id_ordem_venda\n"
    "  JOIN korvo_pec.destino_abate d ON d.id_destino_abate = ov.id_destino_abate\n"
    " WHERE i.id_tabela_pcp = :id_tabela_pcp\n"
    "   AND i.sequencial_produto = :sequencial_produto\n"
    "   FOR UPDATE OF pr.sequencial_produto"};

// The lot the box joins is locked with it until the box commits.
const SqlStatement ProductionStatements::LoteSeparacao{
    "LoteSeparacao", "TThreadLeitura.ProcessarLoteSeparacao (Q_LoteSeparacao)",
    "SELECT s.id_lote_separacao, s.codigo_empresa, s.data_lote, s.sequencial_produto,\n"
    "       s.sequencia_lote, s.peso_limite_lote, s.peso_produzido, s.total_amostras, s.situacao\n"
    "  FROM korvo_pcp.lote_separacao s\n"
    " WHERE s.id_lote_separacao =\n"
    "       DECODE(:id_lote_separacao, 0,\n"
    "              (SELECT MAX(x.id_lote_separacao) FROM korvo_pcp.lote_separacao x\n"
    "                WHERE x.data_lote = :data_producao\n"
    "                  AND x.sequencial_produto = :sequencial_produto),\n"
    "              :id_lote_separacao)\n"
    "   FOR UPDATE"};

const SqlStatement ProductionStatements::PreEtiquetaQtdAmostra{
    "PreEtiquetaQtdAmostra", "TThreadLeitura.ProcessarLoteSeparacao (Q_PreEtiquetaQtdAmostra)",
    "SELECT COUNT(*) qtd_amostras\n"
    "  FROM korvo_pcp.pre_etiqueta pe\n"
    " WHERE pe.id_lote_separacao = :id_lote_separacao\n"
    "   AND pe.amostra = 'S'"};

// The partitions name +T.id_lote_separacao so that the database finds the day's pre-labels by
// their creation date instead of walking every pre-label ever made in lot order. Only the rows of
// the newest lot come back (the cycle reads the first row, the same either way): returning the
// whole day's boxes for every box made each box slower than the one before.
const SqlStatement ProductionStatements::PreEtiquetaLote{
    "PreEtiquetaLote", "TThreadLeitura.ProcessarLoteSeparacao (Q_PreEtiqueta)",
    "SELECT T.id_pre_etiqueta, T.id_alfa, T.id_linha_producao, T.sequencial_produto,\n"
    "       T.id_tabela_pcp, T.amostra, T.data_coleta_amostra, T.amostra_automatica,\n"
    "       T.user_separacao_amostra, T.data_separacao_amostra, T.peso_liquido, T.tara, T.pecas,\n"
    "       T.id_lote_separacao, T.sequencia_etiqueta, T.ultima_etiqueta_lote, T.data_criacao,\n"
    "       S.DATA_LOTE,\n"
    "       SUM(T.peso_liquido) OVER (PARTITION BY +T.id_lote_separacao) TOTAL_PESO_LIQUIDO,\n"
    "       MAX(T.sequencia_etiqueta) OVER (PARTITION BY +T.id_lote_separacao) ULTIMA_SEQUENCIA,\n"
    "       SUM(T.amostra_automatica) OVER (PARTITION BY +T.id_lote_separacao) TOTAL_AMOSTRA_AUTOMATICA,\n"
    "       ROUND(SUM(T.peso_liquido) OVER (PARTITION BY +T.id_lote_separacao)\n"
    "             / COUNT(*) OVER (PARTITION BY +T.id_lote_separacao), 2) MEDIA_PESO_LIQUIDO,\n"
    "       DECODE(T.amostra, 'S', 'Pesagem Selecionada para Amostra', NULL) DESCRICAO_AMOSTRA,\n"
    "       KORVO_PCP.PKG_LOTE_SEPARACAO.ETIQUETA_LOTE(S.data_lote, p.codigo_produto,\n"
    "                                                  S.sequencia_lote, d.formatacao_lote) ETIQUETA_LOTE,\n"
    "       d.QTDE_MAXIMA_KG_LOTE, d.QTDE_CAIXA_COLETA_LOTE, p.codigo_produto, p.descricao,\n"
    "       TO_CHAR(T.data_criacao, 'HH24:MI') HORA_CRIACAO,\n"
    "       LPAD(p.codigo_produto, 9, '0') || LPAD(T.id_pre_etiqueta, 10, '0') ETIQUETA\n"
    "  FROM korvo_pcp.pre_etiqueta T\n"
    "  JOIN korvo_pcp.lote_separacao S ON S.id_lote_separacao = T.id_lote_separacao\n"
    "  JOIN korvo_ven.produto p ON p.sequencial_produto = T.sequencial_produto\n"
    "  JOIN korvo_pcp.item_tabela_pcp i ON i.id_tabela_pcp = T.id_tabela_pcp\n"
    "                                  AND i.sequencial_produto = T.sequencial_produto\n"
    "  JOIN korvo_ven.ordem_venda ov ON ov.id_ordem_venda = i.id_ordem_venda\n"
    "  JOIN korvo_pec.destino_abate d ON d.id_destino_abate = ov.id_destino_abate\n"
    " WHERE T.data_criacao >= :DATA_PRODUCAO\n"
    "   AND T.data_criacao < :DATA_PRODUCAO + 1\n"
    "   AND (:SEQUENCIAL_PRODUTO = 0 OR T.sequencial_produto = :SEQUENCIAL_PRODUTO)\n"
    "   AND (:ID_PRE_ETIQUETA = 0 OR T.id_pre_etiqueta = :ID_PRE_ETIQUETA)\n"
    "   AND (:ID_TABELA_PCP = 0 OR T.id_tabela_pcp = :ID_TABELA_PCP)\n"
    "   AND S.sequencia_lote =\n"
    "       (SELECT MAX(S2.sequencia_lote)\n"
    "          FROM korvo_pcp.pre_etiqueta T2\n"
    "          JOIN korvo_pcp.lote_separacao S2 ON S2.id_lote_separacao = T2.id_lote_separacao\n"
    "          JOIN korvo_ven.produto p2 ON p2.sequencial_produto = T2.sequencial_produto\n"
    "          JOIN korvo_pcp.item_tabela_pcp i2 ON i2.id_tabela_pcp = T2.id_tabela_pcp\n"
    "                                          AND i2.sequencial_produto = T2.sequencial_produto\n"
    "          JOIN korvo_ven.ordem_venda ov2 ON ov2.id_ordem_venda = i2.id_ordem_venda\n"
    "          JOIN korvo_pec.destino_abate d2 ON d2.id_destino_abate = ov2.id_destino_abate\n"
    "         WHERE T2.data_criacao >= :DATA_PRODUCAO\n"
    "           AND T2.data_criacao < :DATA_PRODUCAO + 1\n"
    "           AND (:SEQUENCIAL_PRODUTO = 0 OR T2.sequencial_produto = :SEQUENCIAL_PRODUTO)\n"
    "           AND (:ID_PRE_ETIQUETA = 0 OR T2.id_pre_etiqueta = :ID_PRE_ETIQUETA)\n"
    "           AND (:ID_TABELA_PCP = 0 OR T2.id_tabela_pcp = :ID_TABELA_PCP))\n"
    " ORDER BY S.sequencia_lote DESC, T.sequencia_etiqueta DESC"};

const SqlStatement ProductionStatements::BuscaOpAtiva{
    "BuscaOpAtiva", "TThreadLeitura.ProcessarLoteSeparacao (Q_BuscaOPAtiva)",
    "SELECT o.ID_TABELA_PCP, o.peso_liquido, o.qtde_maxima_kg_lote - o.peso_liquido RESTANTE,\n"
    "       o.situacao_historico\n"
    "  FROM (SELECT t.id_tabela_pcp, d.qtde_maxima_kg_lote, h.situacao_historico,\n"
    "               NVL((SELECT SUM(pe.peso_liquido) FROM korvo_pcp.pre_etiqueta pe\n"
    "                     WHERE pe.id_tabela_pcp = t.id_tabela_pcp\n"
    "                       AND pe.sequencial_produto = i.sequencial_produto\n"
    "                       AND pe.id_lote_separacao IS NOT NULL), 0) peso_liquido\n"
    "          FROM korvo_pcp.tabela_pcp t\n"
    "          JOIN korvo_pcp.item_tabela_pcp i ON i.id_tabela_pcp = t.id_tabela_pcp\n"
    "          JOIN korvo_ven.ordem_venda ov ON ov.id_ordem_venda = i.id_ordem_venda\n"
    "          JOIN korvo_pec.destino_abate d ON d.id_destino_abate = ov.id_destino_abate\n"
    "          LEFT JOIN korvo_pcp.historico_horas_tabela_pcp h\n"
    "                 ON h.id_historico_horas_tabela_pcp =\n"
    "                    (SELECT MAX(hx.id_historico_horas_tabela_pcp)\n"
    "                       FROM korvo_pcp.historico_horas_tabela_pcp hx\n"
    "                      WHERE hx.id_tabela_pcp = t.id_tabela_pcp)\n"
    "         WHERE t.id_linha_producao = :id_linha_producao\n"
    "           AND t.data_programacao = :data_producao\n"
    "           AND i.sequencial_produto = :sequencial_produto\n"
    "           AND ov.id_destino_abate = :id_destino_abate\n"
    "           AND NOT EXISTS (SELECT 1 FROM korvo_pcp.pre_etiqueta pu\n"
    "                            WHERE pu.id_tabela_pcp = t.id_tabela_pcp\n"
    "                              AND pu.sequencial_produto = i.sequencial_produto\n"
    "                              AND pu.ultima_etiqueta_lote = 1)) o"};

const SqlStatement ProductionStatements::InsereLoteSeparacao{
    "InsereLoteSeparacao", "TThreadLeitura.ProcessarLoteSeparacao (Q_InsereLoteSeparacao)",
    "INSERT INTO korvo_pcp.lote_separacao\n"
    "  (id_lote_separacao, codigo_empresa, data_lote, sequencial_produto, sequencia_lote,\n"
    "   peso_limite_lote, peso_produzido, total_amostras, situacao)\n"
    "VALUES\n"
    "  (:id_lote_separacao, :codigo_empresa, :data_lote, :sequencial_produto,\n"
    "   (SELECT NVL(MAX(x.sequencia_lote), 0) + 1 FROM korvo_pcp.lote_separacao x\n"
    "     WHERE x.data_lote = :data_lote),\n"
    "   :peso_limite_lote, :peso_produzido, :total_amostras, 'A')"};

const SqlStatement ProductionStatements::AlteraPreEtiqueta{
    "AlteraPreEtiqueta", "TThreadLeitura.ProcessarLoteSeparacao (Q_AlteraPreEtiqueta)",
    "UPDATE korvo_pcp.pre_etiqueta\n"
    "   SET peso_liquido = :peso_liquido,\n"
    "       tara = :tara,\n"
    "       pecas = :pecas,\n"
    "       id_lote_separacao = :id_lote_separacao,\n"
    "       data_criacao = :data_criacao,\n"
    "       sequencia_etiqueta = :sequencia_etiqueta,\n"
    "       amostra = :amostra,\n"
    "       amostra_automatica = :amostra_automatica,\n"
    "       user_separacao_amostra = :user_separacao_amostra,\n"
    "       data_separacao_amostra = :data_separacao_amostra,\n"
    "       ultima_etiqueta_lote = :ultima_etiqueta_lote,\n"
    "       id_tabela_pcp = :id_tabela_pcp\n"
    " where id_pre_etiqueta = :id_pre_etiqueta"};

const SqlStatement ProductionStatements::InsereLoteEntrada{
    "InsereLoteEntrada", "TThreadLeitura.GravarLoteEntrada (Q_InsereLoteEntrada)",
    "INSERT INTO korvo_pcp.lote_entrada\n"
    "  (id_lote_entrada, numero_caixa, data_producao, sequencial_produto, peso, tipo_movimento,\n"
    "   especie_movimento, data_validade, quantidade, tipo_embalagem, tara_total, estorno,\n"
    "   segunda_via, reprocessamento, reimpressao, producao, liberado, codigo_almoxarifado,\n"
    "   tara_embalagem, tara_caixa, data_etiqueta, usuario_criacao, id_idioma, data_impressa,\n"
    "   sexo, origem, nome_terminal, id_tabela_pcp, id_item_tabela_pcp, id_parametro_lote,\n"
    "   id_linha_producao, codigo_sif, utiliza_processo_producao, peso_recipiente, qtde_vara,\n"
    "   tara_total_vara, id_ordem_venda, data_abate, peso_padrao_real, id_processo)\n"
    "VALUES\n"
    "  (:id_lote_entrada, :numero_caixa, :data_producao, :sequencial_produto, :peso, :tipo_movimento,\n"
    "   :especie_movimento, :data_validade, :quantidade, '1', :tara_total, 0,\n"
    "   0, 0, 0, 1, 0, :codigo_almoxarifado,\n"
    "   :tara_embalagem, :tara_caixa, :data_etiqueta, user, :id_idioma, :data_impressa,\n"
    "   :sexo, :origem, :nome_terminal, :id_tabela_pcp, :id_item_tabela_pcp, :id_parametro_lote,\n"
    "   :id_linha_producao, :codigo_sif, 0, 0, 0,\n"
    "   0, :id_ordem_venda, :data_abate, :peso_padrao_real, :id_processo)"};

const SqlStatement ProductionStatements::InsereProducaoAutomatica{
    "InsereProducaoAutomatica",
    "TThreadLeitura.GravarLoteEntrada, TThreadLeitura.RegistrarErroProducao, TThreadLeitura.GerarEtiqueta (Q_InsereProducao_Automatica)",
    "INSERT INTO korvo_pcp.producao_automatica\n"
    "  (id_producao_automatica, id_linha_producao, id_pre_etiqueta, id_lote_entrada,\n"
    "   data_producao, data_criacao, usuario_criacao, string_plc, mensagem_erro, id_tabela_pcp)\n"
    "VALUES\n"
    "  (:id_producao_automatica, :id_linha_producao, :id_pre_etiqueta, :id_lote_entrada,\n"
    "   :data_producao, sysdate, user, :string_plc, :mensagem_erro, :id_tabela_pcp)"};

const SqlStatement ProductionStatements::LayoutOrdem{
    "LayoutOrdem", "TThreadLeitura.BuscarLayoutImpressao (Q_Layout_Ordem)",
    "SELECT DECODE(:layout_reprocesso, 'S', i.id_layout_exp_reprocesso, i.id_layout_exp) id_layout_exp,\n"
    "       i.id_idioma, i.id_layout_exp_reprocesso, le.ativo\n"
    "  FROM korvo_pcp.item_tabela_pcp i\n"
    "  JOIN korvo_ven.produto p ON p.sequencial_produto = i.sequencial_produto\n"
    "  LEFT JOIN korvo_ven.layout_exp le\n"
    "         ON le.id_layout_exp = DECODE(:layout_reprocesso, 'S', i.id_layout_exp_reprocesso,\n"
    "                                      i.id_layout_exp)\n"
    " WHERE i.id_tabela_pcp = :id_tabela_pcp\n"
    "   AND p.codigo_produto = :codigo_produto"};

const SqlStatement ProductionStatements::LayoutMaterial{
    "LayoutMaterial", "TThreadLeitura.BuscarLayoutImpressao (Q_Layout)",
    "SELECT le.ID_LAYOUT_EXP, le.ID_IDIOMA, le.ATIVO\n"
    "  FROM korvo_ven.produto p\n"
    "  JOIN korvo_mat.material m ON m.codigo_material = p.codigo_material\n"
    "  JOIN korvo_ven.layout_exp le ON le.id_layout_exp = m.id_layout_exp\n"
    " WHERE p.codigo_produto = :codigo_produto"};

const SqlStatement ProductionStatements::SituacaoItem{
    "SituacaoItem", "TThreadLeitura.BuscarDetalhesProduto (Q_Aux)",
    "SELECT i.situacao, i.quantidade_produzida, i.id_processo\n"
    "  FROM korvo_pcp.item_tabela_pcp i\n"
    "  JOIN korvo_ven.produto p ON p.sequencial_produto = i.sequencial_produto\n"
    " WHERE i.id_item_tabela_pcp = :id_item_tabela_pcp"};

const SqlStatement ProductionStatements::ControlePecaOrdemVenda{
    "ControlePecaOrdemVenda", "TThreadLeitura.BuscarDetalhesProduto (Q_Aux)",
    "SELECT d.UTILIZA_CONTROLE_PECA\n"
    "  FROM KORVO_PEC.DESTINO_ABATE d\n"
    "  JOIN korvo_ven.ordem_venda ov ON ov.id_destino_abate = d.id_destino_abate\n"
    " WHERE ov.id_ordem_venda = :id_ordem_venda"};

const SqlStatement ProductionStatements::ControlePecaDestinoPadrao{
    "ControlePecaDestinoPadrao", "TThreadLeitura.BuscarDetalhesProduto (Q_Aux)",
    "SELECT d.UTILIZA_CONTROLE_PECA\n"
    "  FROM KORVO_PEC.DESTINO_ABATE d\n"
    " WHERE d.MERCADO_INTERNO = 1\n"
    "   AND d.TIPO_DESTINO = 'D'\n"
    " ORDER BY d.id_destino_abate"};

const SqlStatement ProductionStatements::FechaLoteSeparacao{
    "FechaLoteSeparacao", "TThreadLeitura.ProcessarLoteSeparacao (Q_Aux)",
    "UPDATE KORVO_PCP.LOTE_SEPARACAO SET SITUACAO = 'F' WHERE ID_LOTE_SEPARACAO = :id_lote_separacao"};

const SqlStatement ProductionStatements::AtualizaLoteSeparacao{
    "AtualizaLoteSeparacao", "TThreadLeitura.ProcessarLoteSeparacao (Q_Aux)",
    "UPDATE KORVO_PCP.LOTE_SEPARACAO\n"
    "   SET PESO_PRODUZIDO = :peso_produzido, SITUACAO = :situacao\n"
    " WHERE ID_LOTE_SEPARACAO = :id_lote_separacao"};

const SqlStatement ProductionStatements::ProximoIdLoteEntrada{
    "ProximoIdLoteEntrada", "TThreadLeitura.GravarLoteEntrada (Q_Aux)",
    "select korvo_pcp.sq_lote_entrada.nextval id_lote_entrada from dual"};

const SqlStatement ProductionStatements::ProximoIdProducaoAutomatica{
    "ProximoIdProducaoAutomatica",
    "TThreadLeitura.GravarLoteEntrada, TThreadLeitura.RegistrarErroProducao, TThreadLeitura.GerarEtiqueta (Q_Aux)",
    "select korvo_pcp.sq_producao_automatica.nextval id_producao_automatica from dual"};

const SqlStatement ProductionStatements::QuantidadeProduzidaUnidades{
    "QuantidadeProduzidaUnidades", "TThreadLeitura.VerificaQuantidadeProduzida (Q_Aux)",
    "SELECT NVL(i.quantidade_produzir, 0) quantidade_produzir,\n"
    "       (SELECT COUNT(*) FROM korvo_pcp.lote_entrada le\n"
    "         WHERE le.id_item_tabela_pcp = i.id_item_tabela_pcp AND le.producao = 1) quantidade_produzida\n"
    "  FROM korvo_pcp.item_tabela_pcp i\n"
    "  JOIN korvo_ven.produto p ON p.sequencial_produto = i.sequencial_produto\n"
    " WHERE i.id_item_tabela_pcp = :id_item_tabela_pcp\n"
    "   AND p.codigo_produto = :codigo_produto"};

const SqlStatement ProductionStatements::QuantidadeProduzidaPeso{
    "QuantidadeProduzidaPeso", "TThreadLeitura.VerificaQuantidadeProduzida (Q_Aux)",
    "SELECT NVL(i.quantidade_produzir, 0) quantidade_produzir,\n"
    "       (SELECT NVL(SUM(le.peso), 0) FROM korvo_pcp.lote_entrada le\n"
    "         WHERE le.id_item_tabela_pcp = i.id_item_tabela_pcp AND le.producao = 1) quantidade_produzida\n"
    "  FROM korvo_pcp.item_tabela_pcp i\n"
    "  JOIN korvo_ven.produto p ON p.sequencial_produto = i.sequencial_produto\n"
    " WHERE i.id_item_tabela_pcp = :id_item_tabela_pcp\n"
    "   AND p.codigo_produto = :codigo_produto"};

const SqlStatement ProductionStatements::ConcluiItem{
    "ConcluiItem", "TThreadLeitura.VerificaQuantidadeProduzida (Q_Aux)",
    "UPDATE korvo_pcp.item_tabela_pcp SET situacao = 'C'\n"
    " WHERE id_item_tabela_pcp = :id_item_tabela_pcp\n"
    "   AND sequencial_produto = :sequencial_produto"};
// clang-format on

} // namespace korvo::production
