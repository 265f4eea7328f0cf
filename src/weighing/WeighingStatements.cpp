#include "weighing/WeighingStatements.h"

namespace korvo::weighing {

using db::SqlStatement;

// The station row P, its scale items PBI (an item's own value wins over the station's) and
// their models B; outer joins, so that a station row without items still gives one row.
#define KORVO_SQL_ROTINAS_BALANCA                                                                  \
    "SELECT /*ROTINASBALANCA*/\n"                                                                  \
    "       NVL(PBI.ARMAZENA_BUFFER, P.ARMAZENA_BUFFER) ARMAZENA_BUFFER,\n"                        \
    "       NVL(B.NOME_MODELO_BALANCA, P.BALANCA) NOME_MODELO_BALANCA,\n"                          \
    "       NVL(B.ROTINA, 'G') ROTINA,\n"                                                          \
    "       B.DESCRICAO_BALANCA,\n"                                                                \
    "       NVL(PBI.PORTA, P.PORTA) PORTA,\n"                                                      \
    "       NVL(PBI.SLEEP, P.SLEEP) SLEEP,\n"                                                      \
    "       NVL(PBI.CARACTER_ESTAB, P.CARACTER_ESTAB) CARACTER_ESTAB,\n"                           \
    "       NVL(PBI.CARACTER_ZERADA, P.CARACTER_ZERADA) CARACTER_ZERADA,\n"                        \
    "       NVL(PBI.MASCARA_STRING_PESO, P.MASCARA_STRING_PESO) MASCARA_STRING_PESO,\n"            \
    "       NVL(PBI.UTILIZA_ESTABILIZACAO_BALANCA, P.UTILIZA_ESTABILIZACAO_BALANCA) "              \
    "UTILIZA_ESTABILIZACAO_BALANCA,\n"                                                             \
    "       P.UTILIZA_ESTABILIZACAO_BALANCAO,\n"                                                   \
    "       PBI.TAMANHO_BUFFER,\n"                                                                 \
    "       NVL(PBI.TAMANHO_STRING, P.TAMANHO_STRING) TAMANHO_STRING,\n"                           \
    "       NVL(PBI.NUMERO_DECIMAIS, P.NUMERO_DECIMAIS) NUMERO_DECIMAIS,\n"                        \
    "       NVL(PBI.INICIO_STRING, P.INICIO_STRING) INICIO_STRING,\n"                              \
    "       NVL(PBI.FIM_STRING, P.FIM_STRING) FIM_STRING,\n"                                       \
    "       NVL(PBI.POSICOES_PESO, P.POSICOES_PESO) POSICOES_PESO,\n"                              \
    "       NVL(PBI.POSICOES_ESTAB, P.POSICOES_ESTAB) POSICOES_ESTAB,\n"                           \
    "       NVL(PBI.QUANTIDADE_VERIFICACAO_PESO, P.QUANTIDADE_VERIFICACAO_PESO) "                  \
    "QUANTIDADE_VERIFICACAO_PESO,\n"                                                               \
    "       NVL(PBI.VARIACAO_VERIFICACAO_PESO, P.VARIACAO_VERIFICACAO_PESO) "                      \
    "VARIACAO_VERIFICACAO_PESO,\n"                                                                 \
    "       NVL(PBI.BITS_SEGUNDOS, P.BITS_SEGUNDOS) BITS_SEGUNDOS,\n"                              \
    "       NVL(PBI.BITS_DADOS, P.BITS_DADOS) BITS_DADOS,\n"                                       \
    "       NVL(PBI.BITS_PARADA, P.BITS_PARADA) BITS_PARADA,\n"                                    \
    "       NVL(PBI.PARIDADE, P.PARIDADE) PARIDADE,\n"                                             \
    "       NVL(PBI.CONTROLE_FLUXO, P.CONTROLE_FLUXO) CONTROLE_FLUXO,\n"                           \
    "       NVL(PBI.INTERVALO_PESO, P.INTERVALO_PESO) INTERVALO_PESO,\n"                           \
    "       P.PORTA_LEITOR, P.TIPO_LEITOR, P.STRING_INICIO_LEITOR, P.STRING_FIM_LEITOR,\n"         \
    "       P.BITS_SEGUNDOS_LEITOR, P.BITS_DADOS_LEITOR, P.BITS_PARADA_LEITOR,\n"                  \
    "       P.PARIDADE_LEITOR, P.CONTROLE_FLUXO_LEITOR, P.ENVIAR_FEEDBACK_LEITOR_SERIAL,\n"        \
    "       NVL(PBI.FORMA_ENVIO_PESO, B.FORMA_ENVIO_PESO) FORMA_ENVIO_PESO,\n"                     \
    "       NVL(PBI.POSICAO_INICIO_SEQ_PESAGEM, B.POSICAO_INICIO_SEQ_PESAGEM) "                    \
    "POSICAO_INICIO_SEQ_PESAGEM,\n"                                                                \
    "       NVL(PBI.TAMANHO_SEQ_PESAGEM, B.TAMANHO_SEQ_PESAGEM) TAMANHO_SEQ_PESAGEM,\n"            \
    "       P.ATIVA_LEITOR_2, P.PORTA_LEITOR_2, P.TIPO_LEITOR_2, P.STRING_INICIO_LEITOR_2,\n"      \
    "       P.STRING_FIM_LEITOR_2, P.BITS_SEGUNDOS_LEITOR_2, P.BITS_DADOS_LEITOR_2,\n"             \
    "       P.BITS_PARADA_LEITOR_2, P.PARIDADE_LEITOR_2, P.CONTROLE_FLUXO_LEITOR_2,\n"             \
    "       P.ENV_FEEDBACK_LEITOR_SERIAL_2,\n"                                                     \
    "       P.PORTA_LEITOR_PH, P.TIPO_LEITOR_PH, P.BITS_SEGUNDOS_LEITOR_PH,\n"                     \
    "       P.BITS_DADOS_LEITOR_PH, P.BITS_PARADA_LEITOR_PH, P.PARIDADE_LEITOR_PH,\n"              \
    "       P.CONTROLE_FLUXO_LEITOR_PH, P.UTILIZA_LEITOR_PH, P.STRING_INICIO_LEITOR_PH,\n"         \
    "       P.STRING_FIM_LEITOR_PH, P.TAMANHO_MEDICAO_PH, P.POSICAO_INICIO_MEDICAO_PH,\n"          \
    "       P.NUMERO_DECIMAIS_MEDICAO_PH,\n"                                                       \
    "       P.USA_SPOOL_IMPRESSAO_ETIQUETA, P.TERMINAL_SEM_PORTA_SERIAL, P.UTILIZA_RFID,\n"        \
    "       P.EQUIP_CLAS_CONFIRMACAO_AUTO, P.EQUIP_CLAS_CARC_INI_STR, "                            \
    "P.EQUIP_CLAS_CARC_FIM_STR,\n"                                                                 \
    "       P.EQUIP_CLAS_PORTA, P.EQUIP_CLAS_BITS_SEGUNDOS, P.EQUIP_CLAS_BITS_DADOS,\n"            \
    "       P.EQUIP_CLAS_BITS_PARADA, P.EQUIP_CLAS_PARIDADE, P.EQUIP_CLAS_CONTROLE_FLUXO,\n"       \
    "       P.EQUIP_CLAS_INICIO_TOUCINHO, P.EQUIP_CLAS_TAMANHO_TOUCINHO,\n"                        \
    "       P.EQUIP_CLAS_INICIO_LOMBO, P.EQUIP_CLAS_TAMANHO_LOMBO,\n"                              \
    "       P.EQUIP_CLAS_INICIO_PCM, P.EQUIP_CLAS_TAMANHO_PCM,\n"                                  \
    "       PBI.COMANDO_LEITURA_BALANCA, PBI.PROTOCOLO_CAPTURA_PESO,\n"                            \
    "       P.TROCAR_PROD_BALANCA_ZERADA, P.PORTA_IMPRESSORA_1, P.PORTA_IMPRESSORA_2,\n"           \
    "       PBI.COMUNICACAO, PBI.IP, PBI.IP_PORTA, P.TERMINAL_DIF, PBI.DETECTAR_PORTA_SERIAL,\n"   \
    "       PBI.PADRAO, PBI.ID_BALANCA, PBI.ID_PARAMETRO_BALANCA_ITEM, P.ID_PARAMETRO_BALANCA\n"   \
    "  FROM KORVO_PCP.PARAMETRO_BALANCA P\n"                                                       \
    "  LEFT JOIN KORVO_PCP.PARAMETRO_BALANCA_ITEM PBI\n"                                           \
    "    ON PBI.ID_PARAMETRO_BALANCA = P.ID_PARAMETRO_BALANCA\n"                                   \
    "  LEFT JOIN KORVO_PCP.BALANCA B\n"                                                            \
    "    ON B.ID_BALANCA = PBI.ID_BALANCA\n"                                                       \
    " WHERE P.ESTACAO = :NOME_ESTACAO\n"                                                           \
    "   AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"

const SqlStatement WeighingStatements::ParametrizacaoPerifericoItem{
    "ParametrizacaoPerifericoItem", "Rotinas.BuscarParametrizacaoPeriferico (an item)",
    KORVO_SQL_ROTINAS_BALANCA "   AND PBI.ID_PARAMETRO_BALANCA_ITEM = :ITEM_BALANCA"};

const SqlStatement WeighingStatements::ParametrizacaoPerifericoPadrao{
    "ParametrizacaoPerifericoPadrao", "Rotinas.BuscarParametrizacaoPeriferico (default item)",
    KORVO_SQL_ROTINAS_BALANCA "   AND NVL(PBI.PADRAO,1) = 1"};

#undef KORVO_SQL_ROTINAS_BALANCA

const SqlStatement WeighingStatements::SetarPortaSerialBalanca{
    "SetarPortaSerialBalanca", "Rotinas.GravarPortaSerialBalanca",
    " begin \n   korvo_pcp.pkg_parametro_balanca_item.setar_porta_serial_balanca("
    ":p_id_parametro_balanca_item, :p_porta); \n end; "};

} // namespace korvo::weighing
