#include "dialogs/DialogsStatements.h"

namespace korvo::dialogs {

using db::SqlStatement;

const SqlStatement DialogsStatements::MensagemErro{
    "MensagemErro", "TF_Erro.Translate",
    "select korvo.pkg_erro.mensagem_erro(:1) mensagem from dual"};
// The block's lines are joined without separators, as the handler has always sent them.
const SqlStatement DialogsStatements::GravaInconsistencia{
    "GravaInconsistencia", "TF_Erro.Translate (CTB_ONLINE)",
    "BEGIN"
    "  KORVO_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;"
    "END;"};
const SqlStatement DialogsStatements::ZeraInconsistencia{
    "ZeraInconsistencia", "TF_Erro.Translate (CTB_ONLINE)",
    "BEGIN"
    "  KORVO_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;"
    "  DELETE KORVO_FIS.INCONSISTENCIA_CONTABILIZACAO;"
    "END;"};
const SqlStatement DialogsStatements::Inconsistencia{
    "Inconsistencia", "TF_ProcessarContabilizacaoInconsistencia.Q_Inconsistencia",
    "select i.*,\n"
    "substr(i.descricao_erro, 1, 250) descricao\n"
    "from korvo_fis.inconsistencia_contabilizacao i\n"
    "order by i.data,\n"
    "i.especie"};

} // namespace korvo::dialogs
