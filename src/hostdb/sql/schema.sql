-- Embedded stand-in of the plant's Oracle database: the tables, columns, indexes and sequences
-- that the production station reads or writes. Oracle DDL; the loader rewrites it for SQLite
-- (schema.table becomes schema__table). KORVO.CLAUSULA_IN and DUAL are created by the loader.
-- Dates and date-times are DATE (day numbers on SQLite), texts VARCHAR2, numbers NUMBER.

-- ---------------------------------------------------------------------------------------------
-- KORVO: session, configuration, permitted companies
-- ---------------------------------------------------------------------------------------------

-- Parameters the host writes for the library of this session (BDE connection rows '*BDE*...').
CREATE TABLE korvo.korvo_session (
    name VARCHAR2(100) NOT NULL,
    c_value VARCHAR2(2000),
    n_value NUMBER
);
CREATE INDEX korvo.ix_korvo_session_name ON korvo.korvo_session (name);

-- One-row configuration table; each setting is a column.
CREATE TABLE korvo.config_korvo (
    utiliza_rendimento NUMBER(1) DEFAULT 0,
    nome_sistema VARCHAR2(60),
    versao_banco VARCHAR2(20)
);

-- Companies each database user may work for.
CREATE TABLE korvo.empresas_permitidas (
    usuario VARCHAR2(30) NOT NULL,
    codigo_empresa NUMBER NOT NULL,
    PRIMARY KEY (usuario, codigo_empresa)
);

-- ---------------------------------------------------------------------------------------------
-- KORVO_FIS: companies, accounting inconsistencies
-- ---------------------------------------------------------------------------------------------

CREATE TABLE korvo_fis.empresa (
    codigo_empresa NUMBER NOT NULL,
    razao_social VARCHAR2(100) NOT NULL,
    nome_fantasia VARCHAR2(60),
    cnpj VARCHAR2(18),
    sif NUMBER,
    logotipo BLOB,
    PRIMARY KEY (codigo_empresa)
);

-- Inconsistencies of the accounting posting being reported (filled and emptied per report).
CREATE TABLE korvo_fis.inconsistencia_contabilizacao (
    codigo_empresa NUMBER,
    data DATE,
    chave NUMBER,
    especie VARCHAR2(10),
    documento VARCHAR2(30),
    descricao_erro VARCHAR2(4000)
);

-- Postings the accounting engine rejected, waiting to be reported.
CREATE TABLE korvo_fis.inconsistencia_contab_pendente (
    codigo_empresa NUMBER,
    data DATE,
    chave NUMBER,
    especie VARCHAR2(10),
    documento VARCHAR2(30),
    descricao_erro VARCHAR2(4000)
);

-- ---------------------------------------------------------------------------------------------
-- KORVO_MAT: materials, stock movement types
-- ---------------------------------------------------------------------------------------------

CREATE TABLE korvo_mat.material (
    codigo_material NUMBER NOT NULL,
    descricao VARCHAR2(100),
    codigo_almoxarifado NUMBER,
    id_layout_exp NUMBER,
    PRIMARY KEY (codigo_material)
);

CREATE TABLE korvo_mat.tipo_movimentacao (
    codigo_tipo_movimentacao NUMBER NOT NULL,
    descricao VARCHAR2(60),
    codigo_especie VARCHAR2(5),
    PRIMARY KEY (codigo_tipo_movimentacao)
);

-- ---------------------------------------------------------------------------------------------
-- KORVO_VEN: products, product lines, packaging, sales orders, label layouts
-- ---------------------------------------------------------------------------------------------

-- Product lines; origem selects which order origin the products belong to.
CREATE TABLE korvo_ven.linha (
    sequencial_linha NUMBER NOT NULL,
    descricao VARCHAR2(60),
    origem VARCHAR2(1),
    PRIMARY KEY (sequencial_linha)
);

CREATE TABLE korvo_ven.embalagem (
    id_embalagem NUMBER NOT NULL,
    descricao VARCHAR2(60),
    peso NUMBER,
    utiliza_embalagem_plastica NUMBER(1) DEFAULT 0,
    peso_embalagem_plastica NUMBER,
    PRIMARY KEY (id_embalagem)
);

CREATE TABLE korvo_ven.produto (
    sequencial_produto NUMBER NOT NULL,
    codigo_produto NUMBER NOT NULL,
    descricao VARCHAR2(100),
    codigo_barra VARCHAR2(20),
    sequencial_linha NUMBER,
    codigo_material NUMBER,
    codigo_grupo NUMBER,
    id_familia NUMBER,
    id_embalagem NUMBER,
    peso_liquido NUMBER,
    peso_bruto NUMBER,
    tara_producao NUMBER,
    quantidade_embalagem NUMBER,
    embalagem_individual NUMBER,
    embalagem_coletiva NUMBER,
    especie_volume VARCHAR2(10),
    permite_peso_padrao NUMBER(1) DEFAULT 0,
    tipo_peso_padrao VARCHAR2(1),
    valida_producao_peso_padrao NUMBER(1) DEFAULT 0,
    variacao_peso_padrao_minimo NUMBER,
    variacao_peso_padrao_maximo NUMBER,
    tipo_classificacao VARCHAR2(5),
    utiliza_gancheira NUMBER(1) DEFAULT 0,
    tara_gancheira NUMBER,
    tara_carretilha NUMBER,
    dias_validade NUMBER,
    calcula_validade_sobre VARCHAR2(1),
    exige_etiqueta_interna NUMBER(1) DEFAULT 0,
    ativo NUMBER(1) DEFAULT 1,
    PRIMARY KEY (sequencial_produto)
);
CREATE INDEX korvo_ven.ix_produto_codigo ON korvo_ven.produto (codigo_produto);
CREATE INDEX korvo_ven.ix_produto_grupo ON korvo_ven.produto (codigo_grupo);

CREATE TABLE korvo_ven.ordem_venda (
    id_ordem_venda NUMBER NOT NULL,
    codigo_empresa NUMBER,
    codigo_cliente NUMBER,
    id_destino_abate NUMBER,
    data_emissao DATE,
    PRIMARY KEY (id_ordem_venda)
);

-- Export layouts; label layouts are new-format ZPL templates (novo_layout = 1) or
-- fixed-column layouts described by records and fields.
CREATE TABLE korvo_ven.layout_exp (
    id_layout_exp NUMBER NOT NULL,
    descricao VARCHAR2(100),
    prefixo VARCHAR2(20),
    extensao VARCHAR2(10),
    tipo VARCHAR2(10),
    id_idioma NUMBER,
    sql CLOB,
    ativo NUMBER(1) DEFAULT 1,
    novo_layout NUMBER(1),
    layout_etiqueta CLOB,
    layout_etiqueta_300dpi CLOB,
    layout_etiqueta_600dpi CLOB,
    data_utilizacao DATE,
    PRIMARY KEY (id_layout_exp)
);

CREATE TABLE korvo_ven.layout_exp_registro (
    id_layout_exp_registro NUMBER NOT NULL,
    id_layout_exp NUMBER NOT NULL,
    ordem NUMBER NOT NULL,
    fixo NUMBER(1) DEFAULT 0,
    descricao VARCHAR2(60),
    PRIMARY KEY (id_layout_exp_registro)
);
CREATE INDEX korvo_ven.ix_layout_exp_registro_layout ON korvo_ven.layout_exp_registro (id_layout_exp, ordem);

CREATE TABLE korvo_ven.layout_exp_campo (
    id_layout_exp_campo NUMBER NOT NULL,
    id_layout_exp_registro NUMBER NOT NULL,
    ordem NUMBER NOT NULL,
    tipo VARCHAR2(1),
    conteudo VARCHAR2(2000),
    formato VARCHAR2(60),
    tamanho NUMBER,
    nome VARCHAR2(60),
    elimina_espaco_vazio NUMBER(1) DEFAULT 0,
    PRIMARY KEY (id_layout_exp_campo)
);
CREATE INDEX korvo_ven.ix_layout_exp_campo_registro ON korvo_ven.layout_exp_campo (id_layout_exp_registro, ordem);

-- ---------------------------------------------------------------------------------------------
-- KORVO_PEC: livestock side: parameters, slaughter destinations, raw material of the orders
-- ---------------------------------------------------------------------------------------------

CREATE TABLE korvo_pec.parametros (
    codigo_empresa NUMBER NOT NULL,
    habilitado_ue NUMBER(1) DEFAULT 0,
    PRIMARY KEY (codigo_empresa)
);

-- Slaughter destinations: markets, separation lots, sampling, piece control.
CREATE TABLE korvo_pec.destino_abate (
    id_destino_abate NUMBER NOT NULL,
    descricao VARCHAR2(60),
    sigla VARCHAR2(10),
    mercado_interno NUMBER(1) DEFAULT 0,
    tipo_destino VARCHAR2(1),
    modelo_rastreabilidade VARCHAR2(1),
    utiliza_controle_peca NUMBER(1) DEFAULT 0,
    exige_etiqueta_interna NUMBER(1) DEFAULT 0,
    utiliza_separacao_lote NUMBER(1) DEFAULT 0,
    qtde_maxima_kg_lote NUMBER,
    tempo_parada_lote NUMBER,
    controle_lote_por_op NUMBER(1) DEFAULT 0,
    utiliza_coleta_lote NUMBER(1) DEFAULT 0,
    coleta_primeira_caixa_lote NUMBER(1) DEFAULT 0,
    coleta_ultima_caixa_lote NUMBER(1) DEFAULT 0,
    coleta_aleatoria_caixa_lote NUMBER(1) DEFAULT 0,
    qtde_caixa_coleta_lote NUMBER,
    formatacao_lote VARCHAR2(30),
    PRIMARY KEY (id_destino_abate)
);

-- Cattle purchase orders: their slaughter date ties carcasses to production orders.
CREATE TABLE korvo_pec.ordem_compra_gado (
    id_ordem_compra_gado NUMBER NOT NULL,
    codigo_empresa NUMBER,
    data_abate DATE,
    PRIMARY KEY (id_ordem_compra_gado)
);
-- The carcasses that entered an order are found through its slaughter day.
CREATE INDEX korvo_pec.ix_ordem_compra_gado_abate ON korvo_pec.ordem_compra_gado (data_abate, codigo_empresa);

CREATE TABLE korvo_pec.lote_abate (
    id_lote_abate NUMBER NOT NULL,
    id_ordem_compra_gado NUMBER,
    codigo_empresa NUMBER,
    data_abate DATE,
    PRIMARY KEY (id_lote_abate)
);
CREATE INDEX korvo_pec.ix_lote_abate_ordem_compra ON korvo_pec.lote_abate (id_ordem_compra_gado);

CREATE TABLE korvo_pec.registro_abate (
    id_registro_abate NUMBER NOT NULL,
    id_lote_abate NUMBER,
    sequencia_abate NUMBER,
    PRIMARY KEY (id_registro_abate)
);
CREATE INDEX korvo_pec.ix_registro_abate_lote ON korvo_pec.registro_abate (id_lote_abate);

-- Classified carcass halves (resultado_classificacao 'EX', 'NR', ...).
CREATE TABLE korvo_pec.carcaca_pesagem (
    id_carcaca_pesagem NUMBER NOT NULL,
    id_registro_abate NUMBER,
    banda NUMBER,
    cracha VARCHAR2(20),
    peso NUMBER,
    resultado_classificacao VARCHAR2(2),
    data_pesagem DATE,
    PRIMARY KEY (id_carcaca_pesagem)
);
CREATE INDEX korvo_pec.ix_carcaca_pesagem_registro ON korvo_pec.carcaca_pesagem (id_registro_abate);

-- Deboning weighings of the raw material that entered a production order.
CREATE TABLE korvo_pec.pesagem_desossa (
    id_pesagem_desossa NUMBER NOT NULL,
    id_ordem_producao NUMBER,
    peso NUMBER,
    data_pesagem DATE,
    PRIMARY KEY (id_pesagem_desossa)
);
CREATE INDEX korvo_pec.ix_pesagem_desossa_ordem ON korvo_pec.pesagem_desossa (id_ordem_producao);

-- ---------------------------------------------------------------------------------------------
-- KORVO_PCP: production planning and control
-- ---------------------------------------------------------------------------------------------

-- Production parameters per company.
CREATE TABLE korvo_pcp.parametros (
    codigo_empresa NUMBER NOT NULL,
    producao NUMBER,
    reprocessamento NUMBER,
    reclassificacao NUMBER,
    hora_inicio_dia VARCHAR2(5),
    informar_layout_reprocesso NUMBER(1) DEFAULT 0,
    tara_carretilha NUMBER,
    tara_gancheira NUMBER,
    id_tabela_pcp NUMBER,
    utiliza_controle_producao NUMBER(1) DEFAULT 0,
    PRIMARY KEY (codigo_empresa)
);

-- Box number format per company.
CREATE TABLE korvo_pcp.parametro_numero_etiqueta (
    codigo_empresa NUMBER NOT NULL,
    formato_numero_caixa VARCHAR2(20),
    imprime_empresa NUMBER(1) DEFAULT 0,
    PRIMARY KEY (codigo_empresa)
);

-- Production lines; automated lines name their conveyor's supplier.
CREATE TABLE korvo_pcp.linha_producao (
    id_linha_producao NUMBER NOT NULL,
    codigo_empresa NUMBER NOT NULL,
    descricao VARCHAR2(60) NOT NULL,
    ativa NUMBER(1) DEFAULT 1,
    tipo_processo VARCHAR2(2),
    codigo_almoxarifado_producao NUMBER,
    codigo_fabrica VARCHAR2(10),
    utiliza_esteira_automatizada NUMBER(1) DEFAULT 0,
    fornecedor_esteira_automat VARCHAR2(30),
    host_automatizacao VARCHAR2(100),
    port_automatizacao NUMBER,
    timeout_pesagem NUMBER,
    imprime_etiqueta_erro NUMBER(1) DEFAULT 0,
    id_layout_pre_etq_erro NUMBER,
    id_layout_pre_etq_produto NUMBER,
    layout_pre_etq_quantidade NUMBER,
    id_layout_etq_entrada_desossa NUMBER,
    desativar_controle_pc_produz NUMBER(1) DEFAULT 0,
    permite_selecionar_op NUMBER(1) DEFAULT 0,
    lote_abate_etiqueta_op_destino NUMBER(1) DEFAULT 0,
    informar_qtde_pecas NUMBER(1) DEFAULT 0,
    possui_etapas_producao NUMBER(1) DEFAULT 0,
    localiza_op_said_prod_codbarra NUMBER(1) DEFAULT 0,
    identifica_produto_produzir NUMBER(1) DEFAULT 0,
    permite_alt_dt_impres_sd_prd NUMBER(1) DEFAULT 0,
    PRIMARY KEY (id_linha_producao)
);

-- Lines each database user may run.
CREATE TABLE korvo_pcp.usuario_linha_producao (
    usuario VARCHAR2(30) NOT NULL,
    id_linha_producao NUMBER NOT NULL,
    PRIMARY KEY (usuario, id_linha_producao)
);

-- Production processes; weighing kinds 'A' automatic, 'M' manual.
CREATE TABLE korvo_pcp.processo (
    id_processo NUMBER NOT NULL,
    descricao VARCHAR2(60),
    pesagem_entrada VARCHAR2(1),
    pesagem_saida VARCHAR2(1),
    PRIMARY KEY (id_processo)
);

CREATE TABLE korvo_pcp.linha_producao_processo (
    id_linha_producao_processo NUMBER NOT NULL,
    id_linha_producao NUMBER NOT NULL,
    id_processo NUMBER NOT NULL,
    sequencia NUMBER,
    codigo_almoxarifado NUMBER,
    agrupar VARCHAR2(20),
    imprimir_etiqueta NUMBER(1) DEFAULT 1,
    PRIMARY KEY (id_linha_producao_processo)
);
CREATE INDEX korvo_pcp.ix_linha_producao_processo_lin ON korvo_pcp.linha_producao_processo (id_linha_producao, sequencia);

-- Scale models.
CREATE TABLE korvo_pcp.balanca (
    id_balanca NUMBER NOT NULL,
    descricao_balanca VARCHAR2(60),
    nome_modelo_balanca VARCHAR2(60),
    rotina VARCHAR2(5),
    forma_envio_peso NUMBER,
    posicao_inicio_seq_pesagem NUMBER,
    tamanho_seq_pesagem NUMBER,
    PRIMARY KEY (id_balanca)
);

-- Peripheral parameters of a workstation (one row per company and station): scale defaults,
-- code readers, pH reader, carcass classification equipment, printers and PLC tags.
CREATE TABLE korvo_pcp.parametro_balanca (
    id_parametro_balanca NUMBER NOT NULL,
    codigo_empresa NUMBER NOT NULL,
    estacao VARCHAR2(30) NOT NULL,
    balanca VARCHAR2(60),
    porta VARCHAR2(100),
    sleep NUMBER,
    caracter_estab VARCHAR2(5),
    caracter_zerada VARCHAR2(5),
    mascara_string_peso VARCHAR2(60),
    utiliza_estabilizacao_balanca NUMBER,
    utiliza_estabilizacao_balancao NUMBER,
    tamanho_string NUMBER,
    numero_decimais NUMBER,
    inicio_string NUMBER,
    fim_string NUMBER,
    posicoes_peso NUMBER,
    posicoes_estab NUMBER,
    quantidade_verificacao_peso NUMBER,
    variacao_verificacao_peso NUMBER,
    bits_segundos NUMBER,
    bits_dados NUMBER,
    bits_parada NUMBER,
    paridade VARCHAR2(10),
    controle_fluxo VARCHAR2(10),
    intervalo_peso NUMBER,
    armazena_buffer NUMBER(1),
    porta_leitor VARCHAR2(100),
    tipo_leitor VARCHAR2(20),
    string_inicio_leitor VARCHAR2(10),
    string_fim_leitor VARCHAR2(10),
    bits_segundos_leitor NUMBER,
    bits_dados_leitor NUMBER,
    bits_parada_leitor NUMBER,
    paridade_leitor VARCHAR2(10),
    controle_fluxo_leitor VARCHAR2(10),
    enviar_feedback_leitor_serial NUMBER(1),
    ativa_leitor_2 NUMBER(1),
    porta_leitor_2 VARCHAR2(100),
    tipo_leitor_2 VARCHAR2(20),
    string_inicio_leitor_2 VARCHAR2(10),
    string_fim_leitor_2 VARCHAR2(10),
    bits_segundos_leitor_2 NUMBER,
    bits_dados_leitor_2 NUMBER,
    bits_parada_leitor_2 NUMBER,
    paridade_leitor_2 VARCHAR2(10),
    controle_fluxo_leitor_2 VARCHAR2(10),
    env_feedback_leitor_serial_2 NUMBER(1),
    utiliza_leitor_ph NUMBER(1),
    porta_leitor_ph VARCHAR2(100),
    tipo_leitor_ph VARCHAR2(20),
    bits_segundos_leitor_ph NUMBER,
    bits_dados_leitor_ph NUMBER,
    bits_parada_leitor_ph NUMBER,
    paridade_leitor_ph VARCHAR2(10),
    controle_fluxo_leitor_ph VARCHAR2(10),
    string_inicio_leitor_ph VARCHAR2(10),
    string_fim_leitor_ph VARCHAR2(10),
    tamanho_medicao_ph NUMBER,
    posicao_inicio_medicao_ph NUMBER,
    numero_decimais_medicao_ph NUMBER,
    usa_spool_impressao_etiqueta NUMBER(1),
    terminal_sem_porta_serial NUMBER(1),
    utiliza_rfid NUMBER(1),
    equip_clas_confirmacao_auto NUMBER(1),
    equip_clas_carc_ini_str VARCHAR2(10),
    equip_clas_carc_fim_str VARCHAR2(10),
    equip_clas_porta VARCHAR2(100),
    equip_clas_bits_segundos NUMBER,
    equip_clas_bits_dados NUMBER,
    equip_clas_bits_parada NUMBER,
    equip_clas_paridade VARCHAR2(10),
    equip_clas_controle_fluxo VARCHAR2(10),
    equip_clas_inicio_toucinho NUMBER,
    equip_clas_tamanho_toucinho NUMBER,
    equip_clas_inicio_lombo NUMBER,
    equip_clas_tamanho_lombo NUMBER,
    equip_clas_inicio_pcm NUMBER,
    equip_clas_tamanho_pcm NUMBER,
    trocar_prod_balanca_zerada NUMBER(1),
    terminal_dif NUMBER,
    porta_impressora_1 VARCHAR2(200),
    porta_impressora_2 VARCHAR2(200),
    resolucao_impressora_zebra VARCHAR2(1),
    plc_comunicacao VARCHAR2(20),
    plc_tag_server VARCHAR2(100),
    plc_tag_identificador VARCHAR2(100),
    plc_tag_read_item1 VARCHAR2(100),
    plc_tag_write_item1 VARCHAR2(100),
    PRIMARY KEY (id_parametro_balanca)
);
CREATE INDEX korvo_pcp.ix_parametro_balanca_estacao ON korvo_pcp.parametro_balanca (codigo_empresa, estacao);

-- Scales of a workstation; a null column takes the station row's value.
CREATE TABLE korvo_pcp.parametro_balanca_item (
    id_parametro_balanca_item NUMBER NOT NULL,
    id_parametro_balanca NUMBER NOT NULL,
    id_balanca NUMBER,
    padrao NUMBER(1),
    comunicacao VARCHAR2(1),
    porta VARCHAR2(100),
    ip VARCHAR2(100),
    ip_porta NUMBER,
    detectar_porta_serial NUMBER(1) DEFAULT 0,
    sleep NUMBER,
    caracter_estab VARCHAR2(5),
    caracter_zerada VARCHAR2(5),
    mascara_string_peso VARCHAR2(60),
    utiliza_estabilizacao_balanca NUMBER,
    tamanho_buffer NUMBER,
    tamanho_string NUMBER,
    numero_decimais NUMBER,
    inicio_string NUMBER,
    fim_string NUMBER,
    posicoes_peso NUMBER,
    posicoes_estab NUMBER,
    quantidade_verificacao_peso NUMBER,
    variacao_verificacao_peso NUMBER,
    bits_segundos NUMBER,
    bits_dados NUMBER,
    bits_parada NUMBER,
    paridade VARCHAR2(10),
    controle_fluxo VARCHAR2(10),
    intervalo_peso NUMBER,
    armazena_buffer NUMBER(1),
    forma_envio_peso NUMBER,
    posicao_inicio_seq_pesagem NUMBER,
    tamanho_seq_pesagem NUMBER,
    comando_leitura_balanca NUMBER,
    protocolo_captura_peso NUMBER,
    PRIMARY KEY (id_parametro_balanca_item)
);
CREATE INDEX korvo_pcp.ix_parametro_balanca_item_par ON korvo_pcp.parametro_balanca_item (id_parametro_balanca, padrao);

-- Lot parameters of order items (operacao_lote 'RP' reprocess, 'RC' reclassification).
CREATE TABLE korvo_pcp.parametro_lote (
    id_parametro_lote NUMBER NOT NULL,
    descricao VARCHAR2(60),
    numero_lote VARCHAR2(20),
    operacao_lote VARCHAR2(2),
    PRIMARY KEY (id_parametro_lote)
);

-- Production orders ("OP"): situacao 'A' open, 'C' concluded; operacao 'P' production.
CREATE TABLE korvo_pcp.tabela_pcp (
    id_tabela_pcp NUMBER NOT NULL,
    codigo_empresa NUMBER NOT NULL,
    descricao VARCHAR2(100),
    id_linha_producao NUMBER,
    data_programacao DATE,
    situacao VARCHAR2(1) DEFAULT 'A',
    prioridade NUMBER,
    operacao VARCHAR2(2),
    origem VARCHAR2(1),
    id_ordem_venda NUMBER,
    lote_abate_etiqueta NUMBER(1),
    data_criacao DATE,
    usuario_criacao VARCHAR2(30),
    PRIMARY KEY (id_tabela_pcp)
);
CREATE INDEX korvo_pcp.ix_tabela_pcp_linha_data ON korvo_pcp.tabela_pcp (id_linha_producao, data_programacao);

-- Items of the production orders: one product each, with planned quantity, limits and layout.
CREATE TABLE korvo_pcp.item_tabela_pcp (
    id_item_tabela_pcp NUMBER NOT NULL,
    id_tabela_pcp NUMBER NOT NULL,
    sequencial_produto NUMBER NOT NULL,
    situacao VARCHAR2(1) DEFAULT 'A',
    prioridade_producao NUMBER,
    id_processo NUMBER,
    quantidade_produzir NUMBER,
    quantidade_produzida NUMBER,
    tolerancia NUMBER,
    tipo_unidade_medida VARCHAR2(1),
    qtd_minima_pecas NUMBER,
    qtd_maxima_pecas NUMBER,
    limite_minimo_peso NUMBER,
    limite_maximo_peso NUMBER,
    percentual_variacao_embalagem NUMBER,
    tara_embalagem NUMBER,
    tara_ordem_producao NUMBER,
    data_producao DATE,
    data_etiqueta DATE,
    data_abate DATE,
    dias_validade NUMBER,
    dias_congelamento NUMBER,
    imprime_validade NUMBER(1),
    sexo VARCHAR2(1),
    id_parametro_lote NUMBER,
    id_ordem_venda NUMBER,
    id_idioma NUMBER,
    id_layout_exp NUMBER,
    id_layout_exp_reprocesso NUMBER,
    fator_rastreabilidade_desossa NUMBER,
    imprime_etiqueta_pallet NUMBER(1),
    id_layout_etiqueta_pallet NUMBER,
    quantidade_produzida_pallet NUMBER,
    unidade_produzida_pallet VARCHAR2(1),
    enderecar_automaticamente NUMBER(1),
    id_endereco_almoxarifado NUMBER,
    pallet_distinto NUMBER(1),
    PRIMARY KEY (id_item_tabela_pcp)
);
CREATE INDEX korvo_pcp.ix_item_tabela_pcp_op_produto ON korvo_pcp.item_tabela_pcp (id_tabela_pcp, sequencial_produto);
CREATE INDEX korvo_pcp.ix_item_tabela_pcp_produto ON korvo_pcp.item_tabela_pcp (sequencial_produto, situacao);

-- Start and stop history of the orders; the newest row gives the order's state
-- (situacao_historico 'A' started, 'S' resumed, 'P' paused, 'F' finished).
CREATE TABLE korvo_pcp.historico_horas_tabela_pcp (
    id_historico_horas_tabela_pcp NUMBER NOT NULL,
    id_tabela_pcp NUMBER NOT NULL,
    data_hora_inicio DATE,
    data_hora_fim DATE,
    situacao_historico VARCHAR2(1),
    usuario VARCHAR2(30),
    PRIMARY KEY (id_historico_horas_tabela_pcp)
);
-- With the id: the newest row of an order (ties on the start broken by id) is read without a sort.
CREATE INDEX korvo_pcp.ix_historico_horas_op ON korvo_pcp.historico_horas_tabela_pcp (id_tabela_pcp, data_hora_inicio, id_historico_horas_tabela_pcp);

-- Deboning orders that consume raw material for a production order.
CREATE TABLE korvo_pcp.ordem_producao (
    id_ordem_producao NUMBER NOT NULL,
    id_tabela_pcp NUMBER,
    data_producao DATE,
    PRIMARY KEY (id_ordem_producao)
);
CREATE INDEX korvo_pcp.ix_ordem_producao_op ON korvo_pcp.ordem_producao (id_tabela_pcp);

-- Family composition: a row (sequencial_produto, codigo_grupo_composicao) lists a group for a
-- product; a row (codigo_grupo, sequencial_produto_composicao) lists a product for a group.
CREATE TABLE korvo_pcp.familia_composicao_produto (
    id_familia_composicao_produto NUMBER NOT NULL,
    sequencial_produto NUMBER,
    codigo_grupo_composicao NUMBER,
    codigo_grupo NUMBER,
    sequencial_produto_composicao NUMBER,
    PRIMARY KEY (id_familia_composicao_produto)
);
CREATE INDEX korvo_pcp.ix_familia_comp_produto ON korvo_pcp.familia_composicao_produto (sequencial_produto);
CREATE INDEX korvo_pcp.ix_familia_comp_grupo ON korvo_pcp.familia_composicao_produto (codigo_grupo);

-- Separation lots of a product and production date (situacao 'A' open, 'F' closed).
CREATE TABLE korvo_pcp.lote_separacao (
    id_lote_separacao NUMBER NOT NULL,
    codigo_empresa NUMBER,
    data_lote DATE NOT NULL,
    sequencial_produto NUMBER NOT NULL,
    sequencia_lote NUMBER,
    peso_limite_lote NUMBER,
    peso_produzido NUMBER,
    total_amostras NUMBER,
    situacao VARCHAR2(1),
    PRIMARY KEY (id_lote_separacao)
);
CREATE INDEX korvo_pcp.ix_lote_separacao_data_prod ON korvo_pcp.lote_separacao (data_lote, sequencial_produto);

-- Pre-labels printed at boxing; the station reads them back from the box and completes them.
CREATE TABLE korvo_pcp.pre_etiqueta (
    id_pre_etiqueta NUMBER NOT NULL,
    id_alfa VARCHAR2(7),
    id_linha_producao NUMBER NOT NULL,
    sequencial_produto NUMBER,
    id_tabela_pcp NUMBER,
    amostra VARCHAR2(1) DEFAULT 'N',
    data_coleta_amostra DATE,
    amostra_automatica NUMBER(1) DEFAULT 0,
    user_separacao_amostra VARCHAR2(30),
    data_separacao_amostra DATE,
    peso_liquido NUMBER,
    tara NUMBER,
    pecas NUMBER,
    id_lote_separacao NUMBER,
    sequencia_etiqueta NUMBER,
    ultima_etiqueta_lote NUMBER(1) DEFAULT 0,
    data_criacao DATE,
    PRIMARY KEY (id_pre_etiqueta)
);
CREATE INDEX korvo_pcp.ix_pre_etiqueta_alfa ON korvo_pcp.pre_etiqueta (id_alfa);
-- A pre-label is printed without its lot and order, and its box gives them: like Oracle's, the
-- lot and order indexes leave out the pre-labels that have none, so that giving them is one
-- index entry written, not one moved from page to page (every statement that reads these
-- indexes asks for a given lot or order).
CREATE INDEX korvo_pcp.ix_pre_etiqueta_lote ON korvo_pcp.pre_etiqueta (id_lote_separacao) WHERE id_lote_separacao IS NOT NULL;
-- The separation-lot step reads the day's pre-labels of one order and product: with the
-- creation date in the index it finds them without reading the order's other days.
CREATE INDEX korvo_pcp.ix_pre_etiqueta_op_produto ON korvo_pcp.pre_etiqueta (id_tabela_pcp, sequencial_produto, data_criacao, id_lote_separacao) WHERE id_tabela_pcp IS NOT NULL;
CREATE INDEX korvo_pcp.ix_pre_etiqueta_criacao ON korvo_pcp.pre_etiqueta (data_criacao);

-- Stock entries: one row per produced box.
CREATE TABLE korvo_pcp.lote_entrada (
    id_lote_entrada NUMBER NOT NULL,
    numero_caixa VARCHAR2(30),
    data_producao DATE,
    sequencial_produto NUMBER NOT NULL,
    peso NUMBER,
    tipo_movimento NUMBER,
    especie_movimento VARCHAR2(5),
    data_validade DATE,
    quantidade NUMBER,
    tipo_embalagem VARCHAR2(3),
    tara_total NUMBER,
    estorno NUMBER(1) DEFAULT 0,
    segunda_via NUMBER(1) DEFAULT 0,
    reprocessamento NUMBER(1) DEFAULT 0,
    reimpressao NUMBER(1) DEFAULT 0,
    producao NUMBER(1) DEFAULT 1,
    liberado NUMBER(1) DEFAULT 0,
    codigo_almoxarifado NUMBER,
    tara_embalagem NUMBER,
    tara_caixa NUMBER,
    data_etiqueta DATE,
    usuario_criacao VARCHAR2(30),
    id_idioma NUMBER,
    data_impressa DATE,
    sexo VARCHAR2(1),
    origem VARCHAR2(1),
    nome_terminal VARCHAR2(30),
    id_tabela_pcp NUMBER,
    id_item_tabela_pcp NUMBER,
    id_parametro_lote NUMBER,
    id_linha_producao NUMBER,
    codigo_sif NUMBER,
    utiliza_processo_producao NUMBER(1) DEFAULT 0,
    peso_recipiente NUMBER,
    qtde_vara NUMBER,
    tara_total_vara NUMBER,
    id_ordem_venda NUMBER,
    data_abate DATE,
    peso_padrao_real NUMBER,
    id_processo NUMBER,
    PRIMARY KEY (id_lote_entrada)
);
CREATE INDEX korvo_pcp.ix_lote_entrada_caixa ON korvo_pcp.lote_entrada (numero_caixa);
-- With the weight, the item's produced weight is summed from the index alone.
CREATE INDEX korvo_pcp.ix_lote_entrada_item ON korvo_pcp.lote_entrada (id_item_tabela_pcp, producao, peso);
CREATE INDEX korvo_pcp.ix_lote_entrada_op_produto ON korvo_pcp.lote_entrada (id_tabela_pcp, sequencial_produto);

-- Station log: every box handled by an automated station, accepted or refused. Rows written by
-- the station are automatic ones; other writers set origem_automatica themselves.
CREATE TABLE korvo_pcp.producao_automatica (
    id_producao_automatica NUMBER NOT NULL,
    id_linha_producao NUMBER,
    id_pre_etiqueta NUMBER,
    id_lote_entrada NUMBER,
    id_tabela_pcp NUMBER,
    data_producao DATE,
    data_criacao DATE,
    usuario_criacao VARCHAR2(30),
    string_plc VARCHAR2(100),
    mensagem_erro VARCHAR2(500),
    origem_automatica NUMBER(1) DEFAULT 1,
    PRIMARY KEY (id_producao_automatica)
);
CREATE INDEX korvo_pcp.ix_producao_automatica_dt_lin ON korvo_pcp.producao_automatica (data_criacao, id_linha_producao);
CREATE INDEX korvo_pcp.ix_producao_automatica_pre_etq ON korvo_pcp.producao_automatica (id_pre_etiqueta);

-- ---------------------------------------------------------------------------------------------
-- Sequences
-- ---------------------------------------------------------------------------------------------

CREATE SEQUENCE korvo_pcp.sq_producao_automatica START WITH 1 INCREMENT BY 1;
CREATE SEQUENCE korvo_pcp.sq_lote_entrada START WITH 1 INCREMENT BY 1;
CREATE SEQUENCE korvo_pcp.sq_lote_separacao START WITH 1 INCREMENT BY 1;
CREATE SEQUENCE korvo_pcp.sq_numero_caixa START WITH 1 INCREMENT BY 1;
