-- AlteraPreEtiqueta (TThreadLeitura.ProcessarLoteSeparacao (Q_AlteraPreEtiqueta))
UPDATE korvo_pcp.pre_etiqueta
   SET peso_liquido = :peso_liquido,
       tara = :tara,
       pecas = :pecas,
       id_lote_separacao = :id_lote_separacao,
       data_criacao = :data_criacao,
       sequencia_etiqueta = :sequencia_etiqueta,
       amostra = :amostra,
       amostra_automatica = :amostra_automatica,
       user_separacao_amostra = :user_separacao_amostra,
       data_separacao_amostra = :data_separacao_amostra,
       ultima_etiqueta_lote = :ultima_etiqueta_lote,
       id_tabela_pcp = :id_tabela_pcp
 where id_pre_etiqueta = :id_pre_etiqueta
/
-- ApagaParametrosBde (U_KORVO.SincronizarParametrosBDE)
delete korvo.korvo_session where name like '*BDE*%'
/
-- AtualizaLoteSeparacao (TThreadLeitura.ProcessarLoteSeparacao (Q_Aux))
UPDATE KORVO_PCP.LOTE_SEPARACAO
   SET PESO_PRODUZIDO = :peso_produzido, SITUACAO = :situacao
 WHERE ID_LOTE_SEPARACAO = :id_lote_separacao
/
-- Balanca (TThreadLeitura.Q_Balanca)
SELECT m.descricao_balanca DESCRICAO_BALANCA, i.id_balanca ID_BALANCA,
       i.id_parametro_balanca_item ID_PARAMETRO_BALANCA_ITEM, i.porta PORTA,
       i.id_parametro_balanca ID_PARAMETRO_BALANCA, i.padrao PADRAO,
       b.codigo_empresa CODIGO_EMPRESA, m.nome_modelo_balanca NOME_MODELO_BALANCA,
       (SELECT COUNT(DISTINCT i2.porta)
  FROM korvo_pcp.parametro_balanca_item i2, korvo_pcp.parametro_balanca b2
 WHERE i2.id_parametro_balanca = b2.id_parametro_balanca
   AND b2.codigo_empresa = :CODIGO_EMPRESA
   AND b2.estacao = :NOME_ESTACAO
           AND i2.porta IS NOT NULL AND (i.porta IS NULL OR i2.porta < i.porta))
       + CASE WHEN i.porta IS NULL THEN
           (SELECT COUNT(DISTINCT i2.ip || ':' || i2.ip_porta)
  FROM korvo_pcp.parametro_balanca_item i2, korvo_pcp.parametro_balanca b2
 WHERE i2.id_parametro_balanca = b2.id_parametro_balanca
   AND b2.codigo_empresa = :CODIGO_EMPRESA
   AND b2.estacao = :NOME_ESTACAO
               AND i2.porta IS NULL
               AND (NVL(i2.ip_porta, -1) < NVL(i.ip_porta, -1)
                    OR (NVL(i2.ip_porta, -1) = NVL(i.ip_porta, -1) AND i2.ip < i.ip)))
         ELSE 0 END INDICE
  FROM korvo_pcp.parametro_balanca b, korvo_pcp.parametro_balanca_item i,
       korvo_pcp.balanca m
 WHERE i.id_parametro_balanca = b.id_parametro_balanca
   AND m.id_balanca = i.id_balanca
   AND i.padrao = 1
   AND b.codigo_empresa = :CODIGO_EMPRESA
   AND b.estacao = :NOME_ESTACAO
 ORDER BY i.id_parametro_balanca_item
/
-- BuscaOpAtiva (TThreadLeitura.ProcessarLoteSeparacao (Q_BuscaOPAtiva))
SELECT o.ID_TABELA_PCP, o.peso_liquido, o.qtde_maxima_kg_lote - o.peso_liquido RESTANTE,
       o.situacao_historico
  FROM (SELECT t.id_tabela_pcp, d.qtde_maxima_kg_lote, h.situacao_historico,
               NVL((SELECT SUM(pe.peso_liquido) FROM korvo_pcp.pre_etiqueta pe
                     WHERE pe.id_tabela_pcp = t.id_tabela_pcp
                       AND pe.sequencial_produto = i.sequencial_produto
                       AND pe.id_lote_separacao IS NOT NULL), 0) peso_liquido
          FROM korvo_pcp.tabela_pcp t
          JOIN korvo_pcp.item_tabela_pcp i ON i.id_tabela_pcp = t.id_tabela_pcp
          JOIN korvo_ven.ordem_venda ov ON ov.id_ordem_venda = i.id_ordem_venda
          JOIN korvo_pec.destino_abate d ON d.id_destino_abate = ov.id_destino_abate
          LEFT JOIN korvo_pcp.historico_horas_tabela_pcp h
                 ON h.id_historico_horas_tabela_pcp =
                    (SELECT MAX(hx.id_historico_horas_tabela_pcp)
                       FROM korvo_pcp.historico_horas_tabela_pcp hx
                      WHERE hx.id_tabela_pcp = t.id_tabela_pcp)
         WHERE t.id_linha_producao = :id_linha_producao
           AND t.data_programacao = :data_producao
           AND i.sequencial_produto = :sequencial_produto
           AND ov.id_destino_abate = :id_destino_abate
           AND NOT EXISTS (SELECT 1 FROM korvo_pcp.pre_etiqueta pu
                            WHERE pu.id_tabela_pcp = t.id_tabela_pcp
                              AND pu.sequencial_produto = i.sequencial_produto
                              AND pu.ultima_etiqueta_lote = 1)) o
/
-- CamposLayout (TGeraEtiquetaTesteira.ImprimirEtiqueta (fixed-column layouts))
SELECT /*PRG #8214*/ r.ordem ordem_registro,
r.fixo,
l.id_layout_exp_campo,
l.id_layout_exp_registro,
l.ordem,
l.tipo,
l.conteudo,
l.formato,
l.tamanho,
l.nome,
l.elimina_espaco_vazio
FROM KORVO_VEN.LAYOUT_EXP_CAMPO l,
KORVO_VEN.LAYOUT_EXP_REGISTRO r
WHERE l.id_layout_exp_registro = r.id_layout_exp_registro
AND r.id_layout_exp = :id_layout_exp
ORDER BY r.ordem, l.ordem
/
-- CodigoFabricaLinha (NumeroCaixa.GerarNumeroCaixa (label job and reading cycle))
select /*PRG #8214*/
lp.codigo_fabrica
from korvo_pcp.linha_producao lp
where lp.id_linha_producao = :id_linha_producao
/
-- ConcluiItem (TThreadLeitura.VerificaQuantidadeProduzida (Q_Aux))
UPDATE korvo_pcp.item_tabela_pcp SET situacao = 'C'
 WHERE id_item_tabela_pcp = :id_item_tabela_pcp
   AND sequencial_produto = :sequencial_produto
/
-- ControlePecaDestinoPadrao (TThreadLeitura.BuscarDetalhesProduto (Q_Aux))
SELECT d.UTILIZA_CONTROLE_PECA
  FROM KORVO_PEC.DESTINO_ABATE d
 WHERE d.MERCADO_INTERNO = 1
   AND d.TIPO_DESTINO = 'D'
 ORDER BY d.id_destino_abate
/
-- ControlePecaOrdemVenda (TThreadLeitura.BuscarDetalhesProduto (Q_Aux))
SELECT d.UTILIZA_CONTROLE_PECA
  FROM KORVO_PEC.DESTINO_ABATE d
  JOIN korvo_ven.ordem_venda ov ON ov.id_destino_abate = d.id_destino_abate
 WHERE ov.id_ordem_venda = :id_ordem_venda
/
-- DataHoraServidor (U_KORVO.DataHoraServidor)
SELECT SYSDATE "Data" FROM DUAL
/
-- DestinoOp (TThreadLeitura.ProcessarLoteSeparacao (Q_DestinoOP))
SELECT d.id_destino_abate, d.utiliza_separacao_lote, d.qtde_maxima_kg_lote,
       d.tempo_parada_lote, d.controle_lote_por_op, d.utiliza_coleta_lote,
       d.coleta_primeira_caixa_lote, d.coleta_ultima_caixa_lote,
       d.coleta_aleatoria_caixa_lote, d.qtde_caixa_coleta_lote,
       DECODE(i.tipo_unidade_medida, 'P', i.quantidade_produzir,
              i.quantidade_produzir * pr.peso_liquido) QUANTIDADE_PRODUZIR,
       pr.peso_liquido PESO_LIQUIDO_PRODUTO, d.sigla, d.formatacao_lote, pr.id_familia
  FROM korvo_pcp.item_tabela_pcp i
  JOIN korvo_pcp.tabela_pcp t ON t.id_tabela_pcp = i.id_tabela_pcp
  JOIN korvo_ven.produto pr ON pr.sequencial_produto = i.sequencial_produto
  JOIN korvo_ven.ordem_venda ov ON ov.id_ordem_venda = i.id_ordem_venda
  JOIN korvo_pec.destino_abate d ON d.id_destino_abate = ov.id_destino_abate
 WHERE i.id_tabela_pcp = :id_tabela_pcp
   AND i.sequencial_produto = :sequencial_produto
   FOR UPDATE OF pr.sequencial_produto
/
-- DetalhesProduto (TThreadLeitura.BuscarDetalhesProduto (Q_DetalhesProduto))
SELECT DISTINCT p.sequencial_produto, p.codigo_produto, p.descricao, p.codigo_barra,
       p.id_embalagem, p.permite_peso_padrao, p.tipo_peso_padrao, p.especie_volume,
       p.tipo_classificacao, p.utiliza_gancheira, p.tara_gancheira, p.tara_carretilha,
       p.valida_producao_peso_padrao, p.variacao_peso_padrao_minimo,
       p.variacao_peso_padrao_maximo,
       NVL(p.quantidade_embalagem, 0) quantidade_embalagem,
       NVL(p.embalagem_individual, 0) embalagem_individual,
       NVL(p.embalagem_coletiva, 0) embalagem_coletiva,
       NVL(p.peso_liquido, 0) peso_liquido, NVL(p.peso_bruto, 0) peso_bruto,
       m.id_layout_exp, l.origem,
       op.id_tabela_pcp, op.id_item_tabela_pcp, op.data_producao, op.numero_lote,
       op.id_parametro_lote, op.data_etiqueta, op.data_abate, op.dias_congelamento, op.sexo,
       op.id_ordem_venda, op.operacao, op.operacao_lote,
       NVL(op.qtd_minima_pecas, 0) qtd_minima_pecas,
       NVL(op.qtd_maxima_pecas, 0) qtd_maxima_pecas,
       NVL(op.limite_minimo_peso, 0) limite_minimo_peso,
       NVL(op.limite_maximo_peso, 0) limite_maximo_peso,
       NVL(op.tara_ordem_producao, 0) tara_ordem_producao,
       op.quantidade_produzir * (1 + NVL(op.tolerancia, 0) / 100) quantidade_produzir,
       NVL(op.dias_validade, p.dias_validade) dias_validade,
       NVL(op.tipo_unidade_medida, 'U') tipo_unidade_medida,
       NVL(op.id_idioma, le.id_idioma) id_idioma,
       DECODE(NVL(p.calcula_validade_sobre, 'E'), 'E', op.data_etiqueta, op.data_abate)
         + NVL(op.dias_validade, p.dias_validade) data_validade,
       NVL(op.imprime_validade, 1) imprime_validade,
       op.tara_embalagem tara_embalagem_Ordem,
       CASE WHEN NVL(p.peso_bruto, 0) = 0 THEN 0
            WHEN l.origem = 'T' THEN p.peso_bruto - p.peso_bruto * 0.9
            WHEN op.id_item_tabela_pcp IS NOT NULL THEN
                 DECODE(NVL(op.limite_minimo_peso, 0), 0,
                        p.peso_bruto - p.peso_bruto * NVL(op.percentual_variacao_embalagem, 0) / 100,
                        op.limite_minimo_peso)
            ELSE p.peso_bruto - p.peso_bruto * 0.7 END limite_peso,
       le.ativo ativo,
       NVL(op.lote_abate_etiqueta, 0) LOTE_ABATE_ETIQUETA,
       CASE WHEN op.operacao = 'P' AND (p.exige_etiqueta_interna = 1
                                        OR op.exige_etiqueta_interna_destino = 1)
            THEN 1 ELSE 0 END EXIGE_ETIQUETA_INTERNA
  FROM korvo_ven.produto p
  JOIN korvo_ven.linha l ON l.sequencial_linha = p.sequencial_linha
  JOIN korvo_mat.material m ON m.codigo_material = p.codigo_material
  LEFT JOIN korvo_ven.layout_exp le ON le.id_layout_exp = m.id_layout_exp
  LEFT JOIN (SELECT i.id_tabela_pcp, i.id_item_tabela_pcp, i.sequencial_produto,
                    i.data_producao, i.id_parametro_lote, i.data_etiqueta, i.data_abate,
                    i.dias_congelamento, i.sexo, i.qtd_minima_pecas, i.qtd_maxima_pecas,
                    i.limite_minimo_peso, i.limite_maximo_peso, i.tara_ordem_producao,
                    i.quantidade_produzir, i.tolerancia, i.dias_validade,
                    i.tipo_unidade_medida, i.id_idioma, i.imprime_validade,
                    i.tara_embalagem, i.percentual_variacao_embalagem,
                    t.origem, t.operacao, t.lote_abate_etiqueta,
                    NVL(t.id_ordem_venda, i.id_ordem_venda) id_ordem_venda,
                    pl.numero_lote, pl.operacao_lote,
                    da.exige_etiqueta_interna exige_etiqueta_interna_destino
               FROM korvo_pcp.item_tabela_pcp i
               JOIN korvo_pcp.tabela_pcp t ON t.id_tabela_pcp = i.id_tabela_pcp
               LEFT JOIN korvo_pcp.parametro_lote pl ON pl.id_parametro_lote = i.id_parametro_lote
               LEFT JOIN korvo_ven.ordem_venda ov
                      ON ov.id_ordem_venda = NVL(t.id_ordem_venda, i.id_ordem_venda)
               LEFT JOIN korvo_pec.destino_abate da ON da.id_destino_abate = ov.id_destino_abate
              WHERE i.id_item_tabela_pcp = :id_item_tabela_pcp
                AND t.id_tabela_pcp = :ordem_producao) op
         ON op.sequencial_produto = p.sequencial_produto
 WHERE p.codigo_produto = :codigo_produto
   AND NVL(op.origem, l.origem) = :origem
/
-- Empresa (TF_ProducaoAutomatizada.Q_Empresa)
SELECT 0 id_linha_producao, 1 codigo_empresa, 'TODAS' descricao,
       NULL codigo_almoxarifado_producao, NULL FORNECEDOR_ESTEIRA_AUTOMAT,
       1 UTILIZA_ESTEIRA_AUTOMATIZADA, NULL ID_LAYOUT_PRE_ETQ_PRODUTO,
       NULL LAYOUT_PRE_ETQ_QUANTIDADE, NULL TIPO_PROCESSO, NULL CODIGO_FABRICA,
       NULL DESATIVAR_CONTROLE_PC_PRODUZ, NULL PERMITE_SELECIONAR_OP,
       NULL LOTE_ABATE_ETIQUETA_OP_DESTINO, NULL INFORMAR_QTDE_PECAS,
       NULL POSSUI_ETAPAS_PRODUCAO, NULL LOCALIZA_OP_SAID_PROD_CODBARRA,
       NULL IDENTIFICA_PRODUTO_PRODUZIR, NULL PERMITE_ALT_DT_IMPRES_SD_PRD,
       NULL ID_LAYOUT_ETQ_ENTRADA_DESOSSA, NULL ID_LAYOUT_PRE_ETQ_ERRO,
       1 IMPRIME_ETIQUETA_ERRO, 7000 timeout_pesagem, NULL host_automatizacao,
       NULL port_automatizacao
  FROM DUAL
UNION
SELECT l.id_linha_producao, l.codigo_empresa, l.descricao, l.codigo_almoxarifado_producao,
       l.FORNECEDOR_ESTEIRA_AUTOMAT, l.UTILIZA_ESTEIRA_AUTOMATIZADA,
       l.ID_LAYOUT_PRE_ETQ_PRODUTO, l.LAYOUT_PRE_ETQ_QUANTIDADE, l.TIPO_PROCESSO,
       l.CODIGO_FABRICA, l.DESATIVAR_CONTROLE_PC_PRODUZ, l.PERMITE_SELECIONAR_OP,
       l.LOTE_ABATE_ETIQUETA_OP_DESTINO, l.INFORMAR_QTDE_PECAS, l.POSSUI_ETAPAS_PRODUCAO,
       l.LOCALIZA_OP_SAID_PROD_CODBARRA, l.IDENTIFICA_PRODUTO_PRODUZIR,
       l.PERMITE_ALT_DT_IMPRES_SD_PRD, l.ID_LAYOUT_ETQ_ENTRADA_DESOSSA,
       l.ID_LAYOUT_PRE_ETQ_ERRO, l.IMPRIME_ETIQUETA_ERRO, l.timeout_pesagem,
       l.host_automatizacao, l.port_automatizacao
  FROM korvo_pcp.linha_producao l
 WHERE l.ativa = 1
   AND l.utiliza_esteira_automatizada = 1
   AND l.codigo_empresa IN (SELECT ep.codigo_empresa FROM korvo.empresas_permitidas ep
                             WHERE ep.usuario = TRIM(USER))
   AND EXISTS (SELECT 1 FROM korvo_pcp.usuario_linha_producao u
                WHERE u.id_linha_producao = l.id_linha_producao AND u.usuario = TRIM(USER))
 ORDER BY 3
/
-- FechaLoteSeparacao (TThreadLeitura.ProcessarLoteSeparacao (Q_Aux))
UPDATE KORVO_PCP.LOTE_SEPARACAO SET SITUACAO = 'F' WHERE ID_LOTE_SEPARACAO = :id_lote_separacao
/
-- GravaInconsistencia (TF_Erro.Translate (CTB_ONLINE))
BEGIN  KORVO_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;
/
-- Inconsistencia (TF_ProcessarContabilizacaoInconsistencia.Q_Inconsistencia)
select i.*,
substr(i.descricao_erro, 1, 250) descricao
from korvo_fis.inconsistencia_contabilizacao i
order by i.data,
i.especie
/
-- InsereClausulaInCaracter (U_KORVO.InsereClausulaIn (texts))
INSERT INTO KORVO.CLAUSULA_IN ( CHAVE , 
CARACTER ) 
VALUES ( :CHAVE , :DADOS )
/
-- InsereClausulaInData (U_KORVO.InsereClausulaIn (dates))
INSERT INTO KORVO.CLAUSULA_IN ( CHAVE , 
DATA )
VALUES ( :CHAVE , :DADOS )
/
-- InsereClausulaInNumero (U_KORVO.InsereClausulaIn (numbers))
INSERT INTO KORVO.CLAUSULA_IN ( CHAVE , 
NUMERO ) 
VALUES ( :CHAVE , :DADOS )
/
-- InsereLoteEntrada (TThreadLeitura.GravarLoteEntrada (Q_InsereLoteEntrada))
INSERT INTO korvo_pcp.lote_entrada
  (id_lote_entrada, numero_caixa, data_producao, sequencial_produto, peso, tipo_movimento,
   especie_movimento, data_validade, quantidade, tipo_embalagem, tara_total, estorno,
   segunda_via, reprocessamento, reimpressao, producao, liberado, codigo_almoxarifado,
   tara_embalagem, tara_caixa, data_etiqueta, usuario_criacao, id_idioma, data_impressa,
   sexo, origem, nome_terminal, id_tabela_pcp, id_item_tabela_pcp, id_parametro_lote,
   id_linha_producao, codigo_sif, utiliza_processo_producao, peso_recipiente, qtde_vara,
   tara_total_vara, id_ordem_venda, data_abate, peso_padrao_real, id_processo)
VALUES
  (:id_lote_entrada, :numero_caixa, :data_producao, :sequencial_produto, :peso, :tipo_movimento,
   :especie_movimento, :data_validade, :quantidade, '1', :tara_total, 0,
   0, 0, 0, 1, 0, :codigo_almoxarifado,
   :tara_embalagem, :tara_caixa, :data_etiqueta, user, :id_idioma, :data_impressa,
   :sexo, :origem, :nome_terminal, :id_tabela_pcp, :id_item_tabela_pcp, :id_parametro_lote,
   :id_linha_producao, :codigo_sif, 0, 0, 0,
   0, :id_ordem_venda, :data_abate, :peso_padrao_real, :id_processo)
/
-- InsereLoteSeparacao (TThreadLeitura.ProcessarLoteSeparacao (Q_InsereLoteSeparacao))
INSERT INTO korvo_pcp.lote_separacao
  (id_lote_separacao, codigo_empresa, data_lote, sequencial_produto, sequencia_lote,
   peso_limite_lote, peso_produzido, total_amostras, situacao)
VALUES
  (:id_lote_separacao, :codigo_empresa, :data_lote, :sequencial_produto,
   (SELECT NVL(MAX(x.sequencia_lote), 0) + 1 FROM korvo_pcp.lote_separacao x
     WHERE x.data_lote = :data_lote),
   :peso_limite_lote, :peso_produzido, :total_amostras, 'A')
/
-- InsereProducaoAutomatica (TThreadLeitura.GravarLoteEntrada, TThreadLeitura.RegistrarErroProducao, TThreadLeitura.GerarEtiqueta (Q_InsereProducao_Automatica))
INSERT INTO korvo_pcp.producao_automatica
  (id_producao_automatica, id_linha_producao, id_pre_etiqueta, id_lote_entrada,
   data_producao, data_criacao, usuario_criacao, string_plc, mensagem_erro, id_tabela_pcp)
VALUES
  (:id_producao_automatica, :id_linha_producao, :id_pre_etiqueta, :id_lote_entrada,
   :data_producao, sysdate, user, :string_plc, :mensagem_erro, :id_tabela_pcp)
/
-- LayoutEtiquetaZpl (TParametrosEtiquetaList.ImprimirLayout)
SELECT L.SQL, L.LAYOUT_ETIQUETA, L.LAYOUT_ETIQUETA_300dpi, L.LAYOUT_ETIQUETA_600dpi 
  FROM KORVO_VEN.LAYOUT_EXP L 
 WHERE L.ID_LAYOUT_EXP = :ID_LAYOUT_EXP 
   AND L.NOVO_LAYOUT = 1 
/
-- LayoutExp (TGeraEtiquetaTesteira.ImprimirEtiqueta)
SELECT /*PRG #8214*/ L.ID_LAYOUT_EXP,
L.DESCRICAO,
L.PREFIXO,
L.EXTENSAO,
L.TIPO,
L.ID_IDIOMA,
L.SQL,
L.ATIVO,
NVL(L.NOVO_LAYOUT, 0) NOVO_LAYOUT
FROM KORVO_VEN.LAYOUT_EXP L
WHERE L.ID_LAYOUT_EXP = :ID_LAYOUT
/
-- LayoutMaterial (TThreadLeitura.BuscarLayoutImpressao (Q_Layout))
SELECT le.ID_LAYOUT_EXP, le.ID_IDIOMA, le.ATIVO
  FROM korvo_ven.produto p
  JOIN korvo_mat.material m ON m.codigo_material = p.codigo_material
  JOIN korvo_ven.layout_exp le ON le.id_layout_exp = m.id_layout_exp
 WHERE p.codigo_produto = :codigo_produto
/
-- LayoutOrdem (TThreadLeitura.BuscarLayoutImpressao (Q_Layout_Ordem))
SELECT DECODE(:layout_reprocesso, 'S', i.id_layout_exp_reprocesso, i.id_layout_exp) id_layout_exp,
       i.id_idioma, i.id_layout_exp_reprocesso, le.ativo
  FROM korvo_pcp.item_tabela_pcp i
  JOIN korvo_ven.produto p ON p.sequencial_produto = i.sequencial_produto
  LEFT JOIN korvo_ven.layout_exp le
         ON le.id_layout_exp = DECODE(:layout_reprocesso, 'S', i.id_layout_exp_reprocesso,
                                      i.id_layout_exp)
 WHERE i.id_tabela_pcp = :id_tabela_pcp
   AND p.codigo_produto = :codigo_produto
/
-- LeParametrosBde (U_KORVO.SincronizarParametrosBDE)
select * from korvo.korvo_session where name like '*BDE*%' order by n_value
/
-- LimitesPesoDia (TF_ProducaoAutomatizada (shift figures: give-away))
SELECT pa.id_producao_automatica, i.limite_minimo_peso
  FROM korvo_pcp.producao_automatica pa
  JOIN korvo_pcp.lote_entrada le ON le.id_lote_entrada = pa.id_lote_entrada
  JOIN korvo_pcp.item_tabela_pcp i ON i.id_item_tabela_pcp = le.id_item_tabela_pcp
 WHERE pa.origem_automatica = 1
   AND pa.data_criacao >= :data_criacao AND pa.data_criacao < :data_criacao + 1
   AND (:id_linha_producao = 0 OR pa.id_linha_producao = :id_linha_producao)
   AND i.limite_minimo_peso > 0
/
-- LimpaClausulaIn (U_KORVO.LimpaClausulaIn)
DELETE KORVO.CLAUSULA_IN WHERE CHAVE = :Chave
/
-- LinhaProducao (TThreadLeitura.Q_LinhaProducao)
SELECT 0 id_linha_producao, 1 codigo_empresa, 'TODAS' descricao,
       NULL codigo_almoxarifado_producao, NULL fornecedor_esteira_automat,
       1 utiliza_esteira_automatizada, NULL id_layout_pre_etq_produto,
       NULL layout_pre_etq_quantidade, NULL tipo_processo, NULL codigo_fabrica,
       NULL desativar_controle_pc_produz, NULL permite_selecionar_op,
       NULL lote_abate_etiqueta_op_destino, NULL informar_qtde_pecas,
       NULL possui_etapas_producao, NULL localiza_op_said_prod_codbarra,
       NULL identifica_produto_produzir, NULL permite_alt_dt_impres_sd_prd,
       NULL id_layout_etq_entrada_desossa, NULL id_layout_pre_etq_erro,
       1 imprime_etiqueta_erro, 7000 timeout_pesagem, NULL host_automatizacao,
       NULL port_automatizacao
  FROM DUAL
 WHERE :id_linha_producao = 0
UNION
SELECT l.id_linha_producao, l.codigo_empresa, l.descricao, l.codigo_almoxarifado_producao,
       l.fornecedor_esteira_automat, l.utiliza_esteira_automatizada,
       l.id_layout_pre_etq_produto, l.layout_pre_etq_quantidade, l.tipo_processo,
       l.codigo_fabrica, l.desativar_controle_pc_produz, l.permite_selecionar_op,
       l.lote_abate_etiqueta_op_destino, l.informar_qtde_pecas, l.possui_etapas_producao,
       l.localiza_op_said_prod_codbarra, l.identifica_produto_produzir,
       l.permite_alt_dt_impres_sd_prd, l.id_layout_etq_entrada_desossa,
       l.id_layout_pre_etq_erro, l.imprime_etiqueta_erro, l.timeout_pesagem,
       l.host_automatizacao, l.port_automatizacao
  FROM korvo_pcp.linha_producao l
 WHERE l.id_linha_producao = :id_linha_producao
   AND l.ativa = 1
   AND l.utiliza_esteira_automatizada = 1
   AND l.codigo_empresa IN (SELECT ep.codigo_empresa FROM korvo.empresas_permitidas ep
                             WHERE ep.usuario = TRIM(USER))
   AND EXISTS (SELECT 1 FROM korvo_pcp.usuario_linha_producao u
                WHERE u.id_linha_producao = l.id_linha_producao AND u.usuario = TRIM(USER))
/
-- ListaBalanca (TThreadLeitura.Q_ListaBalanca)
SELECT i.porta PORTA, MIN(i.id_parametro_balanca_item) ID_PARAMETRO_BALANCA_ITEM,
       (SELECT COUNT(DISTINCT i2.porta)
  FROM korvo_pcp.parametro_balanca_item i2, korvo_pcp.parametro_balanca b2
 WHERE i2.id_parametro_balanca = b2.id_parametro_balanca
   AND b2.codigo_empresa = :CODIGO_EMPRESA
   AND b2.estacao = :NOME_ESTACAO
           AND i2.porta IS NOT NULL AND (i.porta IS NULL OR i2.porta < i.porta)) INDICE
  FROM korvo_pcp.parametro_balanca b, korvo_pcp.parametro_balanca_item i
 WHERE i.id_parametro_balanca = b.id_parametro_balanca
   AND b.codigo_empresa = :CODIGO_EMPRESA
   AND b.estacao = :NOME_ESTACAO
 GROUP BY i.porta
 ORDER BY CASE WHEN i.porta IS NULL THEN 1 ELSE 0 END, i.porta
/
-- LoteSeparacao (TThreadLeitura.ProcessarLoteSeparacao (Q_LoteSeparacao))
SELECT s.id_lote_separacao, s.codigo_empresa, s.data_lote, s.sequencial_produto,
       s.sequencia_lote, s.peso_limite_lote, s.peso_produzido, s.total_amostras, s.situacao
  FROM korvo_pcp.lote_separacao s
 WHERE s.id_lote_separacao =
       DECODE(:id_lote_separacao, 0,
              (SELECT MAX(x.id_lote_separacao) FROM korvo_pcp.lote_separacao x
                WHERE x.data_lote = :data_producao
                  AND x.sequencial_produto = :sequencial_produto),
              :id_lote_separacao)
   FOR UPDATE
/
-- MainTable (TF_ProducaoAutomatizada.MainTable)
SELECT pa.id_producao_automatica, TO_CHAR(pa.id_pre_etiqueta) id_pre_etiqueta,
       pa.id_linha_producao, pa.data_criacao, pa.mensagem_erro mensagem, le.data_etiqueta,
       NVL(le.id_tabela_pcp, pa.id_tabela_pcp) op, le.numero_caixa,
       le.peso + DECODE(NVL(p.tara_producao, 0), 0, le.tara_total, p.tara_producao) peso,
       DECODE(NVL(p.tara_producao, 0), 0, le.tara_total, p.tara_producao) tara,
       NVL(le.peso, pe.peso_liquido) peso_liquido, p.codigo_produto,
       p.descricao descproduto, NVL(le.quantidade, pe.pecas) qtd_pecas
  FROM korvo_pcp.producao_automatica pa
  JOIN korvo_pcp.pre_etiqueta pe ON pe.id_pre_etiqueta = pa.id_pre_etiqueta
  LEFT JOIN korvo_pcp.lote_entrada le ON le.id_lote_entrada = pa.id_lote_entrada
  LEFT JOIN korvo_ven.produto p
    ON p.sequencial_produto = NVL(le.sequencial_produto, pe.sequencial_produto)
 WHERE pa.origem_automatica = 1
   AND pa.data_criacao >= :data_criacao AND pa.data_criacao < :data_criacao + 1
   AND (:id_linha_producao = 0 OR pa.id_linha_producao = :id_linha_producao)
UNION ALL
SELECT pa.id_producao_automatica, TO_CHAR(pa.id_pre_etiqueta), pa.id_linha_producao,
       pa.data_criacao, pa.mensagem_erro, NULL, pa.id_tabela_pcp, NULL, NULL, NULL, NULL,
       NULL, NULL, NULL
  FROM korvo_pcp.producao_automatica pa
 WHERE pa.origem_automatica = 1
   AND NOT EXISTS (SELECT 1 FROM korvo_pcp.pre_etiqueta pe
                    WHERE pe.id_pre_etiqueta = pa.id_pre_etiqueta)
   AND pa.data_criacao >= :data_criacao AND pa.data_criacao < :data_criacao + 1
   AND (:id_linha_producao = 0 OR pa.id_linha_producao = :id_linha_producao)
 ORDER BY 1 DESC
/
-- MensagemErro (TF_Erro.Translate)
select korvo.pkg_erro.mensagem_erro(:1) mensagem from dual
/
-- OrdemProducao (TThreadLeitura.BuscarOrdemProducao (Q_OrdemProducao))
SELECT x.id_tabela_pcp, x.descricao, x.operacao, x.id_item_tabela_pcp, x.situacao,
       x.codigo_produto, x.prioridade_producao, x.codigo_almoxarifado,
       x.imprime_etiqueta_pallet, x.id_layout_etiqueta_pallet, x.quantidade_produzida_pallet,
       x.unidade_produzida_pallet, x.enderecar_automaticamente, x.id_endereco_almoxarifado,
       x.pallet_distinto, x.exige_etiqueta_interna
  FROM (SELECT t.id_tabela_pcp, t.id_tabela_pcp || ' - ' || t.descricao descricao,
               t.operacao, it.id_item_tabela_pcp, it.situacao, it.codigo_produto,
               it.prioridade_producao, it.codigo_almoxarifado, it.imprime_etiqueta_pallet,
               it.id_layout_etiqueta_pallet, it.quantidade_produzida_pallet,
               DECODE(it.unidade_produzida_pallet, 'C', 'Cx', 'Kg') unidade_produzida_pallet,
               NVL(it.enderecar_automaticamente, 0) enderecar_automaticamente,
               it.id_endereco_almoxarifado, it.pallet_distinto,
               da.exige_etiqueta_interna, NVL(lp.permite_selecionar_op, 0) permite_selecionar_op,
               t.prioridade,
               ROW_NUMBER() OVER (ORDER BY t.prioridade NULLS LAST,
                                           it.prioridade_producao NULLS LAST) ordem_lista
          FROM korvo_pcp.tabela_pcp t
          LEFT JOIN korvo_pcp.linha_producao lp ON lp.id_linha_producao = t.id_linha_producao
          LEFT JOIN (SELECT i.id_tabela_pcp, i.id_item_tabela_pcp, i.situacao,
                            p.codigo_produto, i.prioridade_producao, m.codigo_almoxarifado,
                            i.imprime_etiqueta_pallet, i.id_layout_etiqueta_pallet,
                            i.quantidade_produzida_pallet, i.unidade_produzida_pallet,
                            i.enderecar_automaticamente, i.id_endereco_almoxarifado,
                            i.pallet_distinto, i.id_ordem_venda
                       FROM korvo_pcp.item_tabela_pcp i
                       JOIN korvo_ven.produto p ON p.sequencial_produto = i.sequencial_produto
                       LEFT JOIN korvo_mat.material m ON m.codigo_material = p.codigo_material
                      WHERE p.codigo_produto = :codigo_produto
                        AND i.situacao <> 'C') it ON it.id_tabela_pcp = t.id_tabela_pcp
          LEFT JOIN korvo_ven.ordem_venda ov
                 ON ov.id_ordem_venda = NVL(t.id_ordem_venda, it.id_ordem_venda)
          LEFT JOIN korvo_pec.destino_abate da ON da.id_destino_abate = ov.id_destino_abate
         WHERE t.id_tabela_pcp IN (SELECT c.numero FROM KORVO.CLAUSULA_IN c WHERE c.chave = 9)
           AND NVL(KORVO_PCP.pkg_linha_producao.visualizaOpTurno(t.id_tabela_pcp,
                                                                t.id_linha_producao, 'I'), 'S') = 'S') x
 WHERE x.permite_selecionar_op <> 0 OR x.ordem_lista = 1
 ORDER BY x.ordem_lista
/
-- OrdemProducaoDefault (TThreadLeitura.BuscarOrdemProducao (Q_OrdemProducaoDefault))
SELECT TO_CHAR(t.id_tabela_pcp, '000000000') id_tabela_pcp, i.id_item_tabela_pcp,
       DECODE(t.data_programacao, NULL, 1, 0) generica, t.id_linha_producao,
       i.data_etiqueta, t.prioridade, i.prioridade_producao
  FROM korvo_pcp.parametros pa
  JOIN korvo_pcp.tabela_pcp t ON t.id_tabela_pcp = pa.id_tabela_pcp
  JOIN korvo_pcp.item_tabela_pcp i ON i.id_tabela_pcp = t.id_tabela_pcp
  JOIN korvo_ven.produto p ON p.sequencial_produto = i.sequencial_produto
 WHERE pa.codigo_empresa = :codigo_empresa
   AND t.id_linha_producao = :id_linha_producao
   AND t.situacao = 'A'
   AND i.situacao = 'A'
   AND (:codigo_produto = '0' OR p.codigo_produto = :codigo_produto)
   AND (:id_processo = 0 OR i.id_processo = :id_processo)
   AND (pa.utiliza_controle_producao = 0
        OR (KORVO_PCP.PKG_HISTORICO_HORAS_TABELA_PCP.situacao_tabela_pcp(t.id_tabela_pcp) = 'Iniciada'
            AND KORVO_PCP.PKG_HISTORICO_HORAS_TABELA_PCP.situacao_historico(t.id_tabela_pcp) = 'S'))
UNION
SELECT TO_CHAR(t.id_tabela_pcp, '000000000') id_tabela_pcp, i.id_item_tabela_pcp,
       DECODE(t.data_programacao, NULL, 1, 0) generica, t.id_linha_producao,
       i.data_etiqueta, t.prioridade, i.prioridade_producao
  FROM korvo_pcp.tabela_pcp t
  JOIN korvo_pcp.item_tabela_pcp i ON i.id_tabela_pcp = t.id_tabela_pcp
  JOIN korvo_ven.produto p ON p.sequencial_produto = i.sequencial_produto
  LEFT JOIN korvo_pcp.parametros pa ON pa.codigo_empresa = t.codigo_empresa
 WHERE t.id_linha_producao = :id_linha_producao
   AND t.data_programacao = :data
   AND t.situacao = 'A'
   AND i.situacao = 'A'
   AND (:codigo_produto = '0' OR p.codigo_produto = :codigo_produto)
   AND (:id_processo = 0 OR i.id_processo = :id_processo)
   AND (NVL(pa.utiliza_controle_producao, 0) = 0
        OR (KORVO_PCP.PKG_HISTORICO_HORAS_TABELA_PCP.situacao_tabela_pcp(t.id_tabela_pcp) = 'Iniciada'
            AND KORVO_PCP.PKG_HISTORICO_HORAS_TABELA_PCP.situacao_historico(t.id_tabela_pcp) IN ('A', 'S')))
 ORDER BY 6 NULLS LAST, 7 NULLS LAST
/
-- ParametrizacaoPerifericoItem (Rotinas.BuscarParametrizacaoPeriferico (an item))
SELECT /*ROTINASBALANCA*/
       NVL(PBI.ARMAZENA_BUFFER, P.ARMAZENA_BUFFER) ARMAZENA_BUFFER,
       NVL(B.NOME_MODELO_BALANCA, P.BALANCA) NOME_MODELO_BALANCA,
       NVL(B.ROTINA, 'G') ROTINA,
       B.DESCRICAO_BALANCA,
       NVL(PBI.PORTA, P.PORTA) PORTA,
       NVL(PBI.SLEEP, P.SLEEP) SLEEP,
       NVL(PBI.CARACTER_ESTAB, P.CARACTER_ESTAB) CARACTER_ESTAB,
       NVL(PBI.CARACTER_ZERADA, P.CARACTER_ZERADA) CARACTER_ZERADA,
       NVL(PBI.MASCARA_STRING_PESO, P.MASCARA_STRING_PESO) MASCARA_STRING_PESO,
       NVL(PBI.UTILIZA_ESTABILIZACAO_BALANCA, P.UTILIZA_ESTABILIZACAO_BALANCA) UTILIZA_ESTABILIZACAO_BALANCA,
       P.UTILIZA_ESTABILIZACAO_BALANCAO,
       PBI.TAMANHO_BUFFER,
       NVL(PBI.TAMANHO_STRING, P.TAMANHO_STRING) TAMANHO_STRING,
       NVL(PBI.NUMERO_DECIMAIS, P.NUMERO_DECIMAIS) NUMERO_DECIMAIS,
       NVL(PBI.INICIO_STRING, P.INICIO_STRING) INICIO_STRING,
       NVL(PBI.FIM_STRING, P.FIM_STRING) FIM_STRING,
       NVL(PBI.POSICOES_PESO, P.POSICOES_PESO) POSICOES_PESO,
       NVL(PBI.POSICOES_ESTAB, P.POSICOES_ESTAB) POSICOES_ESTAB,
       NVL(PBI.QUANTIDADE_VERIFICACAO_PESO, P.QUANTIDADE_VERIFICACAO_PESO) QUANTIDADE_VERIFICACAO_PESO,
       NVL(PBI.VARIACAO_VERIFICACAO_PESO, P.VARIACAO_VERIFICACAO_PESO) VARIACAO_VERIFICACAO_PESO,
       NVL(PBI.BITS_SEGUNDOS, P.BITS_SEGUNDOS) BITS_SEGUNDOS,
       NVL(PBI.BITS_DADOS, P.BITS_DADOS) BITS_DADOS,
       NVL(PBI.BITS_PARADA, P.BITS_PARADA) BITS_PARADA,
       NVL(PBI.PARIDADE, P.PARIDADE) PARIDADE,
       NVL(PBI.CONTROLE_FLUXO, P.CONTROLE_FLUXO) CONTROLE_FLUXO,
       NVL(PBI.INTERVALO_PESO, P.INTERVALO_PESO) INTERVALO_PESO,
       P.PORTA_LEITOR, P.TIPO_LEITOR, P.STRING_INICIO_LEITOR, P.STRING_FIM_LEITOR,
       P.BITS_SEGUNDOS_LEITOR, P.BITS_DADOS_LEITOR, P.BITS_PARADA_LEITOR,
       P.PARIDADE_LEITOR, P.CONTROLE_FLUXO_LEITOR, P.ENVIAR_FEEDBACK_LEITOR_SERIAL,
       NVL(PBI.FORMA_ENVIO_PESO, B.FORMA_ENVIO_PESO) FORMA_ENVIO_PESO,
       NVL(PBI.POSICAO_INICIO_SEQ_PESAGEM, B.POSICAO_INICIO_SEQ_PESAGEM) POSICAO_INICIO_SEQ_PESAGEM,
       NVL(PBI.TAMANHO_SEQ_PESAGEM, B.TAMANHO_SEQ_PESAGEM) TAMANHO_SEQ_PESAGEM,
       P.ATIVA_LEITOR_2, P.PORTA_LEITOR_2, P.TIPO_LEITOR_2, P.STRING_INICIO_LEITOR_2,
       P.STRING_FIM_LEITOR_2, P.BITS_SEGUNDOS_LEITOR_2, P.BITS_DADOS_LEITOR_2,
       P.BITS_PARADA_LEITOR_2, P.PARIDADE_LEITOR_2, P.CONTROLE_FLUXO_LEITOR_2,
       P.ENV_FEEDBACK_LEITOR_SERIAL_2,
       P.PORTA_LEITOR_PH, P.TIPO_LEITOR_PH, P.BITS_SEGUNDOS_LEITOR_PH,
       P.BITS_DADOS_LEITOR_PH, P.BITS_PARADA_LEITOR_PH, P.PARIDADE_LEITOR_PH,
       P.CONTROLE_FLUXO_LEITOR_PH, P.UTILIZA_LEITOR_PH, P.STRING_INICIO_LEITOR_PH,
       P.STRING_FIM_LEITOR_PH, P.TAMANHO_MEDICAO_PH, P.POSICAO_INICIO_MEDICAO_PH,
       P.NUMERO_DECIMAIS_MEDICAO_PH,
       P.USA_SPOOL_IMPRESSAO_ETIQUETA, P.TERMINAL_SEM_PORTA_SERIAL, P.UTILIZA_RFID,
       P.EQUIP_CLAS_CONFIRMACAO_AUTO, P.EQUIP_CLAS_CARC_INI_STR, P.EQUIP_CLAS_CARC_FIM_STR,
       P.EQUIP_CLAS_PORTA, P.EQUIP_CLAS_BITS_SEGUNDOS, P.EQUIP_CLAS_BITS_DADOS,
       P.EQUIP_CLAS_BITS_PARADA, P.EQUIP_CLAS_PARIDADE, P.EQUIP_CLAS_CONTROLE_FLUXO,
       P.EQUIP_CLAS_INICIO_TOUCINHO, P.EQUIP_CLAS_TAMANHO_TOUCINHO,
       P.EQUIP_CLAS_INICIO_LOMBO, P.EQUIP_CLAS_TAMANHO_LOMBO,
       P.EQUIP_CLAS_INICIO_PCM, P.EQUIP_CLAS_TAMANHO_PCM,
       PBI.COMANDO_LEITURA_BALANCA, PBI.PROTOCOLO_CAPTURA_PESO,
       P.TROCAR_PROD_BALANCA_ZERADA, P.PORTA_IMPRESSORA_1, P.PORTA_IMPRESSORA_2,
       PBI.COMUNICACAO, PBI.IP, PBI.IP_PORTA, P.TERMINAL_DIF, PBI.DETECTAR_PORTA_SERIAL,
       PBI.PADRAO, PBI.ID_BALANCA, PBI.ID_PARAMETRO_BALANCA_ITEM, P.ID_PARAMETRO_BALANCA
  FROM KORVO_PCP.PARAMETRO_BALANCA P
  LEFT JOIN KORVO_PCP.PARAMETRO_BALANCA_ITEM PBI
    ON PBI.ID_PARAMETRO_BALANCA = P.ID_PARAMETRO_BALANCA
  LEFT JOIN KORVO_PCP.BALANCA B
    ON B.ID_BALANCA = PBI.ID_BALANCA
 WHERE P.ESTACAO = :NOME_ESTACAO
   AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA
   AND PBI.ID_PARAMETRO_BALANCA_ITEM = :ITEM_BALANCA
/
-- ParametrizacaoPerifericoPadrao (Rotinas.BuscarParametrizacaoPeriferico (default item))
SELECT /*ROTINASBALANCA*/
       NVL(PBI.ARMAZENA_BUFFER, P.ARMAZENA_BUFFER) ARMAZENA_BUFFER,
       NVL(B.NOME_MODELO_BALANCA, P.BALANCA) NOME_MODELO_BALANCA,
       NVL(B.ROTINA, 'G') ROTINA,
       B.DESCRICAO_BALANCA,
       NVL(PBI.PORTA, P.PORTA) PORTA,
       NVL(PBI.SLEEP, P.SLEEP) SLEEP,
       NVL(PBI.CARACTER_ESTAB, P.CARACTER_ESTAB) CARACTER_ESTAB,
       NVL(PBI.CARACTER_ZERADA, P.CARACTER_ZERADA) CARACTER_ZERADA,
       NVL(PBI.MASCARA_STRING_PESO, P.MASCARA_STRING_PESO) MASCARA_STRING_PESO,
       NVL(PBI.UTILIZA_ESTABILIZACAO_BALANCA, P.UTILIZA_ESTABILIZACAO_BALANCA) UTILIZA_ESTABILIZACAO_BALANCA,
       P.UTILIZA_ESTABILIZACAO_BALANCAO,
       PBI.TAMANHO_BUFFER,
       NVL(PBI.TAMANHO_STRING, P.TAMANHO_STRING) TAMANHO_STRING,
       NVL(PBI.NUMERO_DECIMAIS, P.NUMERO_DECIMAIS) NUMERO_DECIMAIS,
       NVL(PBI.INICIO_STRING, P.INICIO_STRING) INICIO_STRING,
       NVL(PBI.FIM_STRING, P.FIM_STRING) FIM_STRING,
       NVL(PBI.POSICOES_PESO, P.POSICOES_PESO) POSICOES_PESO,
       NVL(PBI.POSICOES_ESTAB, P.POSICOES_ESTAB) POSICOES_ESTAB,
       NVL(PBI.QUANTIDADE_VERIFICACAO_PESO, P.QUANTIDADE_VERIFICACAO_PESO) QUANTIDADE_VERIFICACAO_PESO,
       NVL(PBI.VARIACAO_VERIFICACAO_PESO, P.VARIACAO_VERIFICACAO_PESO) VARIACAO_VERIFICACAO_PESO,
       NVL(PBI.BITS_SEGUNDOS, P.BITS_SEGUNDOS) BITS_SEGUNDOS,
       NVL(PBI.BITS_DADOS, P.BITS_DADOS) BITS_DADOS,
       NVL(PBI.BITS_PARADA, P.BITS_PARADA) BITS_PARADA,
       NVL(PBI.PARIDADE, P.PARIDADE) PARIDADE,
       NVL(PBI.CONTROLE_FLUXO, P.CONTROLE_FLUXO) CONTROLE_FLUXO,
       NVL(PBI.INTERVALO_PESO, P.INTERVALO_PESO) INTERVALO_PESO,
       P.PORTA_LEITOR, P.TIPO_LEITOR, P.STRING_INICIO_LEITOR, P.STRING_FIM_LEITOR,
       P.BITS_SEGUNDOS_LEITOR, P.BITS_DADOS_LEITOR, P.BITS_PARADA_LEITOR,
       P.PARIDADE_LEITOR, P.CONTROLE_FLUXO_LEITOR, P.ENVIAR_FEEDBACK_LEITOR_SERIAL,
       NVL(PBI.FORMA_ENVIO_PESO, B.FORMA_ENVIO_PESO) FORMA_ENVIO_PESO,
       NVL(PBI.POSICAO_INICIO_SEQ_PESAGEM, B.POSICAO_INICIO_SEQ_PESAGEM) POSICAO_INICIO_SEQ_PESAGEM,
       NVL(PBI.TAMANHO_SEQ_PESAGEM, B.TAMANHO_SEQ_PESAGEM) TAMANHO_SEQ_PESAGEM,
       P.ATIVA_LEITOR_2, P.PORTA_LEITOR_2, P.TIPO_LEITOR_2, P.STRING_INICIO_LEITOR_2,
       P.STRING_FIM_LEITOR_2, P.BITS_SEGUNDOS_LEITOR_2, P.BITS_DADOS_LEITOR_2,
       P.BITS_PARADA_LEITOR_2, P.PARIDADE_LEITOR_2, P.CONTROLE_FLUXO_LEITOR_2,
       P.ENV_FEEDBACK_LEITOR_SERIAL_2,
       P.PORTA_LEITOR_PH, P.TIPO_LEITOR_PH, P.BITS_SEGUNDOS_LEITOR_PH,
       P.BITS_DADOS_LEITOR_PH, P.BITS_PARADA_LEITOR_PH, P.PARIDADE_LEITOR_PH,
       P.CONTROLE_FLUXO_LEITOR_PH, P.UTILIZA_LEITOR_PH, P.STRING_INICIO_LEITOR_PH,
       P.STRING_FIM_LEITOR_PH, P.TAMANHO_MEDICAO_PH, P.POSICAO_INICIO_MEDICAO_PH,
       P.NUMERO_DECIMAIS_MEDICAO_PH,
       P.USA_SPOOL_IMPRESSAO_ETIQUETA, P.TERMINAL_SEM_PORTA_SERIAL, P.UTILIZA_RFID,
       P.EQUIP_CLAS_CONFIRMACAO_AUTO, P.EQUIP_CLAS_CARC_INI_STR, P.EQUIP_CLAS_CARC_FIM_STR,
       P.EQUIP_CLAS_PORTA, P.EQUIP_CLAS_BITS_SEGUNDOS, P.EQUIP_CLAS_BITS_DADOS,
       P.EQUIP_CLAS_BITS_PARADA, P.EQUIP_CLAS_PARIDADE, P.EQUIP_CLAS_CONTROLE_FLUXO,
       P.EQUIP_CLAS_INICIO_TOUCINHO, P.EQUIP_CLAS_TAMANHO_TOUCINHO,
       P.EQUIP_CLAS_INICIO_LOMBO, P.EQUIP_CLAS_TAMANHO_LOMBO,
       P.EQUIP_CLAS_INICIO_PCM, P.EQUIP_CLAS_TAMANHO_PCM,
       PBI.COMANDO_LEITURA_BALANCA, PBI.PROTOCOLO_CAPTURA_PESO,
       P.TROCAR_PROD_BALANCA_ZERADA, P.PORTA_IMPRESSORA_1, P.PORTA_IMPRESSORA_2,
       PBI.COMUNICACAO, PBI.IP, PBI.IP_PORTA, P.TERMINAL_DIF, PBI.DETECTAR_PORTA_SERIAL,
       PBI.PADRAO, PBI.ID_BALANCA, PBI.ID_PARAMETRO_BALANCA_ITEM, P.ID_PARAMETRO_BALANCA
  FROM KORVO_PCP.PARAMETRO_BALANCA P
  LEFT JOIN KORVO_PCP.PARAMETRO_BALANCA_ITEM PBI
    ON PBI.ID_PARAMETRO_BALANCA = P.ID_PARAMETRO_BALANCA
  LEFT JOIN KORVO_PCP.BALANCA B
    ON B.ID_BALANCA = PBI.ID_BALANCA
 WHERE P.ESTACAO = :NOME_ESTACAO
   AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA
   AND NVL(PBI.PADRAO,1) = 1
/
-- ParametroNumeroEtiqueta (NumeroCaixa.GerarNumeroCaixa (label job and reading cycle))
select /*PRG #8214*/ p.*,
e.sif,
p.imprime_empresa
from korvo_pcp.parametro_numero_etiqueta p,
korvo_fis.empresa e
where p.codigo_empresa = e.codigo_empresa
and e.codigo_empresa = :codigo_empresa
/
-- Parametros (TF_ProducaoAutomatizada.Q_Parametros, TThreadLeitura.BuscarOrdemProducao)
SELECT pa.codigo_empresa, pa.producao, pa.reprocessamento, pa.reclassificacao,
       pa.hora_inicio_dia, TO_CHAR(SYSDATE, 'HH24:MI') hora_transacao,
       pa.informar_layout_reprocesso, pa.tara_carretilha, pa.tara_gancheira,
       pa.id_tabela_pcp, pa.utiliza_controle_producao, pne.imprime_empresa,
       NVL(e.sif, 0) sif, pp.habilitado_ue
  FROM korvo_pcp.parametros pa
  JOIN korvo_fis.empresa e ON e.codigo_empresa = pa.codigo_empresa
  LEFT JOIN korvo_pcp.parametro_numero_etiqueta pne ON pne.codigo_empresa = pa.codigo_empresa
  LEFT JOIN korvo_pec.parametros pp ON pp.codigo_empresa = pa.codigo_empresa
 WHERE pa.codigo_empresa = :codigo_empresa
/
-- ParametrosPLC (TF_ProducaoAutomatizada.Q_ParametrosPLC)
SELECT pb.plc_comunicacao, pb.plc_tag_server, pb.plc_tag_identificador,
       pb.plc_tag_read_item1, pb.plc_tag_write_item1
  FROM korvo_pcp.parametro_balanca pb
 WHERE pb.codigo_empresa = :codigo_empresa
   AND pb.estacao = :estacao
/
-- ParametrosProducao (TF_ProducaoAutomatizada.Q_ParametrosProducao)
SELECT pb.*
  FROM korvo_pcp.parametro_balanca pb
 WHERE pb.codigo_empresa = :CODIGO_EMPRESA
   AND pb.estacao = :NOME_ESTACAO
/
-- PreEtiquetaAlfanumerica (TThreadLeitura.GetValue (Aplipack))
select pe.id_pre_etiqueta, pe.id_linha_producao, pe.amostra, pe.data_coleta_amostra
  from korvo_pcp.pre_Etiqueta pe
 where pe.id_alfa = :vIdAlfanumerico
/
-- PreEtiquetaLeitor (TThreadLeitura.GetValue (code reader))
select pe.id_pre_etiqueta, pe.id_linha_producao, pe.amostra, pe.data_coleta_amostra
  from korvo_pcp.pre_Etiqueta pe
 where pe.id_pre_etiqueta = :id_pre_etiqueta
/
-- PreEtiquetaLinha (TThreadLeitura.Execute (pre-label and its line))
select pe.id_pre_etiqueta, pe.id_linha_producao, pe.amostra, pe.data_coleta_amostra,
       l.codigo_empresa
  from korvo_pcp.pre_Etiqueta pe, korvo_pcp.linha_producao l
 where l.id_linha_producao = pe.id_linha_producao
   and pe.id_pre_etiqueta = :id_pre_etiqueta
/
-- PreEtiquetaLote (TThreadLeitura.ProcessarLoteSeparacao (Q_PreEtiqueta))
SELECT T.id_pre_etiqueta, T.id_alfa, T.id_linha_producao, T.sequencial_produto,
       T.id_tabela_pcp, T.amostra, T.data_coleta_amostra, T.amostra_automatica,
       T.user_separacao_amostra, T.data_separacao_amostra, T.peso_liquido, T.tara, T.pecas,
       T.id_lote_separacao, T.sequencia_etiqueta, T.ultima_etiqueta_lote, T.data_criacao,
       S.DATA_LOTE,
       SUM(T.peso_liquido) OVER (PARTITION BY +T.id_lote_separacao) TOTAL_PESO_LIQUIDO,
       MAX(T.sequencia_etiqueta) OVER (PARTITION BY +T.id_lote_separacao) ULTIMA_SEQUENCIA,
       SUM(T.amostra_automatica) OVER (PARTITION BY +T.id_lote_separacao) TOTAL_AMOSTRA_AUTOMATICA,
       ROUND(SUM(T.peso_liquido) OVER (PARTITION BY +T.id_lote_separacao)
             / COUNT(*) OVER (PARTITION BY +T.id_lote_separacao), 2) MEDIA_PESO_LIQUIDO,
       DECODE(T.amostra, 'S', 'Pesagem Selecionada para Amostra', NULL) DESCRICAO_AMOSTRA,
       KORVO_PCP.PKG_LOTE_SEPARACAO.ETIQUETA_LOTE(S.data_lote, p.codigo_produto,
                                                  S.sequencia_lote, d.formatacao_lote) ETIQUETA_LOTE,
       d.QTDE_MAXIMA_KG_LOTE, d.QTDE_CAIXA_COLETA_LOTE, p.codigo_produto, p.descricao,
       TO_CHAR(T.data_criacao, 'HH24:MI') HORA_CRIACAO,
       LPAD(p.codigo_produto, 9, '0') || LPAD(T.id_pre_etiqueta, 10, '0') ETIQUETA
  FROM korvo_pcp.pre_etiqueta T
  JOIN korvo_pcp.lote_separacao S ON S.id_lote_separacao = T.id_lote_separacao
  JOIN korvo_ven.produto p ON p.sequencial_produto = T.sequencial_produto
  JOIN korvo_pcp.item_tabela_pcp i ON i.id_tabela_pcp = T.id_tabela_pcp
                                  AND i.sequencial_produto = T.sequencial_produto
  JOIN korvo_ven.ordem_venda ov ON ov.id_ordem_venda = i.id_ordem_venda
  JOIN korvo_pec.destino_abate d ON d.id_destino_abate = ov.id_destino_abate
 WHERE T.data_criacao >= :DATA_PRODUCAO
   AND T.data_criacao < :DATA_PRODUCAO + 1
   AND (:SEQUENCIAL_PRODUTO = 0 OR T.sequencial_produto = :SEQUENCIAL_PRODUTO)
   AND (:ID_PRE_ETIQUETA = 0 OR T.id_pre_etiqueta = :ID_PRE_ETIQUETA)
   AND (:ID_TABELA_PCP = 0 OR T.id_tabela_pcp = :ID_TABELA_PCP)
   AND S.sequencia_lote =
       (SELECT MAX(S2.sequencia_lote)
          FROM korvo_pcp.pre_etiqueta T2
          JOIN korvo_pcp.lote_separacao S2 ON S2.id_lote_separacao = T2.id_lote_separacao
          JOIN korvo_ven.produto p2 ON p2.sequencial_produto = T2.sequencial_produto
          JOIN korvo_pcp.item_tabela_pcp i2 ON i2.id_tabela_pcp = T2.id_tabela_pcp
                                          AND i2.sequencial_produto = T2.sequencial_produto
          JOIN korvo_ven.ordem_venda ov2 ON ov2.id_ordem_venda = i2.id_ordem_venda
          JOIN korvo_pec.destino_abate d2 ON d2.id_destino_abate = ov2.id_destino_abate
         WHERE T2.data_criacao >= :DATA_PRODUCAO
           AND T2.data_criacao < :DATA_PRODUCAO + 1
           AND (:SEQUENCIAL_PRODUTO = 0 OR T2.sequencial_produto = :SEQUENCIAL_PRODUTO)
           AND (:ID_PRE_ETIQUETA = 0 OR T2.id_pre_etiqueta = :ID_PRE_ETIQUETA)
           AND (:ID_TABELA_PCP = 0 OR T2.id_tabela_pcp = :ID_TABELA_PCP))
 ORDER BY S.sequencia_lote DESC, T.sequencia_etiqueta DESC
/
-- PreEtiquetaQtdAmostra (TThreadLeitura.ProcessarLoteSeparacao (Q_PreEtiquetaQtdAmostra))
SELECT COUNT(*) qtd_amostras
  FROM korvo_pcp.pre_etiqueta pe
 WHERE pe.id_lote_separacao = :id_lote_separacao
   AND pe.amostra = 'S'
/
-- PreEtiquetaUtilizada (TThreadLeitura.Execute (pre-label already used))
 select id_lote_entrada from korvo_pcp.producao_automatica
  where id_pre_etiqueta = :id_pre_etiqueta
  and id_lote_entrada is not null
/
-- PrioridadeOp (TThreadLeitura.BuscarOrdemProducao, TThreadLeitura.BuscarOrdemPrioridade (Q_Prioridade_OP))
SELECT TO_CHAR(t.id_tabela_pcp, '000000000') id_tabela_pcp, t.prioridade,
       NVL(TRUNC(i.data_etiqueta), TRUNC(SYSDATE)) data_etiqueta_ordem,
       i.id_item_tabela_pcp, DECODE(t.data_programacao, NULL, 1, 0) generica,
       i.data_etiqueta, t.descricao, i.prioridade_producao
  FROM korvo_pcp.tabela_pcp t
  JOIN korvo_pcp.item_tabela_pcp i ON i.id_tabela_pcp = t.id_tabela_pcp
  JOIN korvo_ven.produto p ON p.sequencial_produto = i.sequencial_produto
  LEFT JOIN korvo_pcp.parametros pa ON pa.codigo_empresa = t.codigo_empresa
 WHERE t.id_linha_producao = :id_linha_producao
   AND t.situacao = 'A'
   AND i.situacao = 'A'
   AND p.codigo_produto = :codigo_produto
   AND (:id_processo = 0 OR i.id_processo = :id_processo)
   AND NVL(KORVO_PCP.pkg_linha_producao.visualizaOpTurno(t.id_tabela_pcp, t.id_linha_producao, 'I'), 'S') = 'S'
   AND (NVL(pa.utiliza_controle_producao, 0) = 0
        OR (KORVO_PCP.PKG_HISTORICO_HORAS_TABELA_PCP.situacao_tabela_pcp(t.id_tabela_pcp) = 'Iniciada'
            AND KORVO_PCP.PKG_HISTORICO_HORAS_TABELA_PCP.situacao_historico(t.id_tabela_pcp) IN ('A', 'S')))
 ORDER BY t.prioridade NULLS LAST, i.prioridade_producao NULLS LAST, 3
/
-- Processo (TF_ProducaoAutomatizada.Q_Processo)
SELECT p.ID_PROCESSO, p.descricao, lp.CODIGO_ALMOXARIFADO, lp.AGRUPAR, lp.IMPRIMIR_ETIQUETA,
       DECODE(p.pesagem_entrada, 'A', 'Automática', 'Manual') pesagem_entrada,
       DECODE(p.pesagem_saida, 'A', 'Automática', 'Manual') pesagem_saida,
       (SELECT COUNT(*) FROM korvo_pcp.linha_producao_processo x
         WHERE x.id_linha_producao = lp.id_linha_producao
           AND x.agrupar = lp.agrupar) POSSUI_PROCESSO_IRMAO
  FROM korvo_pcp.processo p, korvo_pcp.linha_producao_processo lp
 WHERE lp.id_processo = p.id_processo
   AND lp.id_linha_producao = :ID_LINHA_PRODUCAO
   AND p.pesagem_saida = 'M'
 ORDER BY lp.SEQUENCIA
/
-- ProximoIdLoteEntrada (TThreadLeitura.GravarLoteEntrada (Q_Aux))
select korvo_pcp.sq_lote_entrada.nextval id_lote_entrada from dual
/
-- ProximoIdProducaoAutomatica (TThreadLeitura.GravarLoteEntrada, TThreadLeitura.RegistrarErroProducao, TThreadLeitura.GerarEtiqueta (Q_Aux))
select korvo_pcp.sq_producao_automatica.nextval id_producao_automatica from dual
/
-- QuantidadeProduzidaPeso (TThreadLeitura.VerificaQuantidadeProduzida (Q_Aux))
SELECT NVL(i.quantidade_produzir, 0) quantidade_produzir,
       (SELECT NVL(SUM(le.peso), 0) FROM korvo_pcp.lote_entrada le
         WHERE le.id_item_tabela_pcp = i.id_item_tabela_pcp AND le.producao = 1) quantidade_produzida
  FROM korvo_pcp.item_tabela_pcp i
  JOIN korvo_ven.produto p ON p.sequencial_produto = i.sequencial_produto
 WHERE i.id_item_tabela_pcp = :id_item_tabela_pcp
   AND p.codigo_produto = :codigo_produto
/
-- QuantidadeProduzidaUnidades (TThreadLeitura.VerificaQuantidadeProduzida (Q_Aux))
SELECT NVL(i.quantidade_produzir, 0) quantidade_produzir,
       (SELECT COUNT(*) FROM korvo_pcp.lote_entrada le
         WHERE le.id_item_tabela_pcp = i.id_item_tabela_pcp AND le.producao = 1) quantidade_produzida
  FROM korvo_pcp.item_tabela_pcp i
  JOIN korvo_ven.produto p ON p.sequencial_produto = i.sequencial_produto
 WHERE i.id_item_tabela_pcp = :id_item_tabela_pcp
   AND p.codigo_produto = :codigo_produto
/
-- RegistroEtiqueta (TF_ProducaoAutomatizada (label reprint and preview of a grid row))
SELECT pa.id_producao_automatica, pa.id_linha_producao, pa.id_lote_entrada,
       le.numero_caixa, le.data_producao, le.sequencial_produto, le.peso, le.tipo_movimento,
       le.especie_movimento, le.data_validade, le.tara_total, le.tara_embalagem,
       le.tara_caixa, le.id_idioma, le.data_impressa, le.sexo, le.origem,
       le.id_tabela_pcp, le.id_item_tabela_pcp, le.id_parametro_lote, le.codigo_sif,
       le.id_ordem_venda, le.data_abate, le.peso_padrao_real, le.id_processo,
       p.codigo_produto, i.tipo_unidade_medida, i.qtd_minima_pecas, i.qtd_maxima_pecas,
       i.id_layout_exp layout_item, i.id_layout_exp_reprocesso layout_item_reprocesso,
       m.id_layout_exp layout_material, lm.ativo layout_material_ativo,
       l.codigo_fabrica, l.tipo_processo, l.imprime_etiqueta_erro,
       l.id_layout_pre_etq_erro
  FROM korvo_pcp.producao_automatica pa
  LEFT JOIN korvo_pcp.lote_entrada le ON le.id_lote_entrada = pa.id_lote_entrada
  LEFT JOIN korvo_ven.produto p ON p.sequencial_produto = le.sequencial_produto
  LEFT JOIN korvo_pcp.item_tabela_pcp i ON i.id_item_tabela_pcp = le.id_item_tabela_pcp
  LEFT JOIN korvo_mat.material m ON m.codigo_material = p.codigo_material
  LEFT JOIN korvo_ven.layout_exp lm ON lm.id_layout_exp = m.id_layout_exp
  LEFT JOIN korvo_pcp.linha_producao l ON l.id_linha_producao = pa.id_linha_producao
 WHERE pa.id_producao_automatica = :id_producao_automatica
/
-- ResolucaoImpressoraZebra (TParametrosEtiquetaList.ImprimirLayout)
 select B.RESOLUCAO_IMPRESSORA_ZEBRA 
   from korvo_pcp.parametro_balanca b 
  where b.codigo_empresa = :codigo_empresa 
    and b.estacao = :estacao 
/
-- RetornaEmpresa (U_KORVO.RetornaEmpresa)
select KORVO.PKG_KORVO.Get_Empresa EMPRESA from dual
/
-- RetornaLogotipoEmpresa (U_KORVO.RetornaLogotipoEmpresa)
SELECT LOGOTIPO FROM KORVO_FIS.EMPRESA
 WHERE CODIGO_EMPRESA = KORVO.PKG_KORVO.GET_EMPRESA
/
-- RetornaNomeEmpresa (U_KORVO.RetornaNomeEmpresa)
select RAZAO_SOCIAL NOME from KORVO_FIS.EMPRESA WHERE Codigo_Empresa=:empresa
/
-- RetornaUsuario (U_KORVO.RetornaUsuario)
select user "USER" from dual
/
-- SetEmpresa (TDataModule_Library.Database1AfterConnect, TDataModule_Library.SetEmpresa)
BEGIN KORVO.PKG_KORVO.SET_EMPRESA(:empresa); END;
/
-- SetNlsParameters (TDataModule_Library.Database1AfterConnect)
BEGIN KORVO.SET_NLS_PARAMETERS; END;
/
-- SetarDataUtilizacaoLayout (U_KORVO.SetarDataUtilizacaoLayout)
 begin 
   korvo_ven.pkg_layout_exp.setar_data_utilizacao(:id_layout_exp); 
 end; 
/
-- SetarPortaSerialBalanca (Rotinas.GravarPortaSerialBalanca)
 begin 
   korvo_pcp.pkg_parametro_balanca_item.setar_porta_serial_balanca(:p_id_parametro_balanca_item, :p_porta); 
 end; 
/
-- SifEmpresa (TThreadLeitura.Execute (federal inspection number))
select e.sif from korvo_fis.empresa e where e.codigo_empresa = :codigo_empresa
/
-- SituacaoItem (TThreadLeitura.BuscarDetalhesProduto (Q_Aux))
SELECT i.situacao, i.quantidade_produzida, i.id_processo
  FROM korvo_pcp.item_tabela_pcp i
  JOIN korvo_ven.produto p ON p.sequencial_produto = i.sequencial_produto
 WHERE i.id_item_tabela_pcp = :id_item_tabela_pcp
/
-- Tara (TThreadLeitura.CalcularTara (Q_Tara))
SELECT NVL(emb.utiliza_embalagem_plastica, 0) utiliza_embalagem_plastica,
       NVL(emb.peso_embalagem_plastica, 0) peso_embalagem_plastica,
       DECODE(NVL(i.tara_ordem_producao, 0), 0, NVL(emb.peso, 0), i.tara_ordem_producao) peso_embalagem,
       NVL(p.quantidade_embalagem, 0) quantidade_embalagem,
       NVL(p.embalagem_individual, 0) embalagem_individual,
       NVL(p.embalagem_coletiva, 0) embalagem_coletiva,
       NVL(i.tara_embalagem, 0) + NVL(i.tara_ordem_producao, 0) tara_embalagem_prg,
       NVL(i.tara_embalagem,
           korvo_ven.peso_bruto_produto(p.sequencial_produto, 0, :p_qtd_pc, 1, i.tara_ordem_producao)
           - DECODE(NVL(i.tara_ordem_producao, 0), 0, NVL(emb.peso, 0), i.tara_ordem_producao)) tara_embalagem,
       korvo_ven.peso_bruto_produto(p.sequencial_produto, 0, :p_qtd_pc, 1, 0) tara_total
  FROM korvo_ven.produto p
  LEFT JOIN korvo_ven.embalagem emb ON emb.id_embalagem = p.id_embalagem
  LEFT JOIN korvo_pcp.item_tabela_pcp i ON i.id_item_tabela_pcp = :id_item_tabela_pcp
                                       AND i.sequencial_produto = p.sequencial_produto
 WHERE p.codigo_produto = :codigo_produto
/
-- ValidaTodasLinhasAplipack (TF_ProducaoAutomatizada.Q_ValidaTodasLinhasAplipack)
SELECT l.id_linha_producao, l.timeout_pesagem, l.host_automatizacao, l.port_automatizacao
  FROM korvo_pcp.linha_producao l
 WHERE l.ativa = 1
   AND l.utiliza_esteira_automatizada = 1
   AND l.codigo_empresa IN (SELECT ep.codigo_empresa FROM korvo.empresas_permitidas ep
                             WHERE ep.usuario = TRIM(USER))
   AND EXISTS (SELECT 1 FROM korvo_pcp.usuario_linha_producao u
                WHERE u.id_linha_producao = l.id_linha_producao AND u.usuario = TRIM(USER))
   AND l.fornecedor_esteira_automat = 'Aplipack'
 ORDER BY l.descricao
/
-- ValidaTodasLinhasTorfresma (TF_ProducaoAutomatizada.Q_ValidaTodasLinhasTorfresma)
SELECT l.id_linha_producao, l.timeout_pesagem, l.host_automatizacao, l.port_automatizacao
  FROM korvo_pcp.linha_producao l
 WHERE l.ativa = 1
   AND l.utiliza_esteira_automatizada = 1
   AND l.codigo_empresa IN (SELECT ep.codigo_empresa FROM korvo.empresas_permitidas ep
                             WHERE ep.usuario = TRIM(USER))
   AND EXISTS (SELECT 1 FROM korvo_pcp.usuario_linha_producao u
                WHERE u.id_linha_producao = l.id_linha_producao AND u.usuario = TRIM(USER))
   AND l.fornecedor_esteira_automat = 'Torfresma'
 ORDER BY l.descricao
/
-- ValidarEtiqueta (TThreadLeitura.ValidarPecasMateriaPrima (Q_ValidarEtiqueta))
SELECT ROUND(v.entrada - (v.saida_produto + v.saida_grupo + v.composicao), 2) QUANTIDADE_PC_RESTANTE
  FROM (SELECT NVL(i.fator_rastreabilidade_desossa, 0) *
               CASE lp.tipo_processo
                 WHEN 'D' THEN
                   (SELECT COUNT(*) FROM korvo_pcp.ordem_producao o
                      JOIN korvo_pec.pesagem_desossa pd ON pd.id_ordem_producao = o.id_ordem_producao
                     WHERE o.id_tabela_pcp = t.id_tabela_pcp)
                 WHEN 'M' THEN
                   (SELECT COUNT(*) FROM korvo_pec.carcaca_pesagem cp
                      JOIN korvo_pec.registro_abate ra ON ra.id_registro_abate = cp.id_registro_abate
                      JOIN korvo_pec.lote_abate la ON la.id_lote_abate = ra.id_lote_abate
                      JOIN korvo_pec.ordem_compra_gado oc ON oc.id_ordem_compra_gado = la.id_ordem_compra_gado
                     WHERE oc.data_abate = t.data_programacao
                       AND oc.codigo_empresa = t.codigo_empresa
                       AND ((i.id_ordem_venda IS NOT NULL AND da.modelo_rastreabilidade = 'N'
                             AND cp.resultado_classificacao IN ('EX', 'NR'))
                         OR (i.id_ordem_venda IS NOT NULL AND da.modelo_rastreabilidade IN ('S', 'B')
                             AND cp.resultado_classificacao = 'EX')
                         OR i.id_ordem_venda IS NULL))
                   * DECODE(i.id_ordem_venda, NULL,
                            (SELECT COUNT(*) FROM korvo_pec.destino_abate dm
                              WHERE dm.mercado_interno = 1 AND dm.tipo_destino = 'D'), 1)
                 ELSE 0 END entrada,
               (SELECT NVL(SUM(le.quantidade), 0) FROM korvo_pcp.lote_entrada le
                 WHERE le.id_tabela_pcp = t.id_tabela_pcp
                   AND le.sequencial_produto = p.sequencial_produto) saida_produto,
               ROUND(NVL((SELECT SUM(DECODE(NVL(ig.fator_rastreabilidade_desossa, 1), 0, le.quantidade,
                                            le.quantidade / NVL(ig.fator_rastreabilidade_desossa, 1)))
                            FROM korvo_pcp.lote_entrada le
                            JOIN korvo_ven.produto pg ON pg.sequencial_produto = le.sequencial_produto
                            LEFT JOIN korvo_pcp.item_tabela_pcp ig ON ig.id_item_tabela_pcp = le.id_item_tabela_pcp
                           WHERE le.id_tabela_pcp = t.id_tabela_pcp
                             AND pg.codigo_grupo = p.codigo_grupo
                             AND pg.sequencial_produto <> p.sequencial_produto), 0)
                     * NVL(i.fator_rastreabilidade_desossa, 0), 2) saida_grupo,
               NVL((SELECT MAX(s.total)
                      FROM (SELECT le.sequencial_produto, SUM(le.quantidade) total
                              FROM korvo_pcp.item_tabela_pcp ix
                              JOIN korvo_pcp.lote_entrada le ON le.id_tabela_pcp = ix.id_tabela_pcp
                              JOIN korvo_ven.produto pc ON pc.sequencial_produto = le.sequencial_produto
                             WHERE ix.id_item_tabela_pcp = :ID_ITEM_TABELA_PCP
                               AND pc.codigo_grupo IN (SELECT fc.codigo_grupo_composicao
                                                         FROM korvo_pcp.familia_composicao_produto fc
                                                        WHERE fc.sequencial_produto = ix.sequencial_produto)
                             GROUP BY le.sequencial_produto) s), 0)
               + NVL((SELECT SUM(le.quantidade) FROM korvo_pcp.familia_composicao_produto fc
                        JOIN korvo_pcp.lote_entrada le ON le.sequencial_produto = fc.sequencial_produto_composicao
                       WHERE fc.codigo_grupo = p.codigo_grupo
                         AND le.id_tabela_pcp = t.id_tabela_pcp), 0) composicao
          FROM korvo_pcp.item_tabela_pcp i
          JOIN korvo_pcp.tabela_pcp t ON t.id_tabela_pcp = i.id_tabela_pcp
          JOIN korvo_ven.produto p ON p.sequencial_produto = i.sequencial_produto
          LEFT JOIN korvo_pcp.linha_producao lp ON lp.id_linha_producao = t.id_linha_producao
          LEFT JOIN korvo_ven.ordem_venda ov ON ov.id_ordem_venda = i.id_ordem_venda
          LEFT JOIN korvo_pec.destino_abate da ON da.id_destino_abate = ov.id_destino_abate
         WHERE i.id_item_tabela_pcp = :ID_ITEM_TABELA_PCP
           AND p.codigo_produto = :CODIGO_PRODUTO) v
/
-- ZeraInconsistencia (TF_Erro.Translate (CTB_ONLINE))
BEGIN  KORVO_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE KORVO_FIS.INCONSISTENCIA_CONTABILIZACAO;END;
/
