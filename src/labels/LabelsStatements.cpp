#include "labels/LabelsStatements.h"

namespace korvo::labels {

using db::SqlStatement;

const SqlStatement LabelsStatements::ResolucaoImpressoraZebra{
    "ResolucaoImpressoraZebra", "TParametrosEtiquetaList.ImprimirLayout",
    " select B.RESOLUCAO_IMPRESSORA_ZEBRA \n"
    "   from korvo_pcp.parametro_balanca b \n"
    "  where b.codigo_empresa = :codigo_empresa \n"
    "    and b.estacao = :estacao "};
const SqlStatement LabelsStatements::LayoutEtiquetaZpl{
    "LayoutEtiquetaZpl", "TParametrosEtiquetaList.ImprimirLayout",
    "SELECT L.SQL, L.LAYOUT_ETIQUETA, L.LAYOUT_ETIQUETA_300dpi, L.LAYOUT_ETIQUETA_600dpi \n"
    "  FROM KORVO_VEN.LAYOUT_EXP L \n"
    " WHERE L.ID_LAYOUT_EXP = :ID_LAYOUT_EXP \n"
    "   AND L.NOVO_LAYOUT = 1 "};
const SqlStatement LabelsStatements::CodigoFabricaLinha{
    "CodigoFabricaLinha", "NumeroCaixa.GerarNumeroCaixa (label job and reading cycle)",
    "select /*PRG #8214*/\n"
    "lp.codigo_fabrica\n"
    "from korvo_pcp.linha_producao lp\n"
    "where lp.id_linha_producao = :id_linha_producao"};
const SqlStatement LabelsStatements::ParametroNumeroEtiqueta{
    "ParametroNumeroEtiqueta", "NumeroCaixa.GerarNumeroCaixa (label job and reading cycle)",
    "select /*PRG #8214*/ p.*,\n"
    "e.sif,\n"
    "p.imprime_empresa\n"
    "from korvo_pcp.parametro_numero_etiqueta p,\n"
    "korvo_fis.empresa e\n"
    "where p.codigo_empresa = e.codigo_empresa\n"
    "and e.codigo_empresa = :codigo_empresa"};
const SqlStatement LabelsStatements::LayoutExp{"LayoutExp",
                                               "TGeraEtiquetaTesteira.ImprimirEtiqueta",
                                               "SELECT /*PRG #8214*/ L.ID_LAYOUT_EXP,\n"
                                               "L.DESCRICAO,\n"
                                               "L.PREFIXO,\n"
                                               "L.EXTENSAO,\n"
                                               "L.TIPO,\n"
                                               "L.ID_IDIOMA,\n"
                                               "L.SQL,\n"
                                               "L.ATIVO,\n"
                                               "NVL(L.NOVO_LAYOUT, 0) NOVO_LAYOUT\n"
                                               "FROM KORVO_VEN.LAYOUT_EXP L\n"
                                               "WHERE L.ID_LAYOUT_EXP = :ID_LAYOUT"};
const SqlStatement LabelsStatements::CamposLayout{
    "CamposLayout", "TGeraEtiquetaTesteira.ImprimirEtiqueta (fixed-column layouts)",
    "SELECT /*PRG #8214*/ r.ordem ordem_registro,\n"
    "r.fixo,\n"
    "l.id_layout_exp_campo,\n"
    "l.id_layout_exp_registro,\n"
    "l.ordem,\n"
    "l.tipo,\n"
    "l.conteudo,\n"
    "l.formato,\n"
    "l.tamanho,\n"
    "l.nome,\n"
    "l.elimina_espaco_vazio\n"
    "FROM KORVO_VEN.LAYOUT_EXP_CAMPO l,\n"
    "KORVO_VEN.LAYOUT_EXP_REGISTRO r\n"
    "WHERE l.id_layout_exp_registro = r.id_layout_exp_registro\n"
    "AND r.id_layout_exp = :id_layout_exp\n"
    "ORDER BY r.ordem, l.ordem"};

} // namespace korvo::labels
