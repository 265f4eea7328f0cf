#include "host/HostStatements.h"

namespace korvo::host {

using db::SqlStatement;

const SqlStatement HostStatements::SetNlsParameters{"SetNlsParameters",
                                                    "TDataModule_Library.Database1AfterConnect",
                                                    "BEGIN KORVO.SET_NLS_PARAMETERS; END;"};
const SqlStatement HostStatements::SetEmpresa{
    "SetEmpresa", "TDataModule_Library.Database1AfterConnect, TDataModule_Library.SetEmpresa",
    "BEGIN KORVO.PKG_KORVO.SET_EMPRESA(:empresa); END;"};
const SqlStatement HostStatements::RetornaNomeEmpresa{
    "RetornaNomeEmpresa", "U_KORVO.RetornaNomeEmpresa",
    "select RAZAO_SOCIAL NOME from KORVO_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"};
const SqlStatement HostStatements::RetornaLogotipoEmpresa{
    "RetornaLogotipoEmpresa", "U_KORVO.RetornaLogotipoEmpresa",
    "SELECT LOGOTIPO FROM KORVO_FIS.EMPRESA\n WHERE CODIGO_EMPRESA = KORVO.PKG_KORVO.GET_EMPRESA"};
const SqlStatement HostStatements::RetornaUsuario{"RetornaUsuario", "U_KORVO.RetornaUsuario",
                                                  "select user \"USER\" from dual"};
const SqlStatement HostStatements::RetornaEmpresa{
    "RetornaEmpresa", "U_KORVO.RetornaEmpresa",
    "select KORVO.PKG_KORVO.Get_Empresa EMPRESA from dual"};
const SqlStatement HostStatements::DataHoraServidor{"DataHoraServidor", "U_KORVO.DataHoraServidor",
                                                    "SELECT SYSDATE \"Data\" FROM DUAL"};
const SqlStatement HostStatements::LimpaClausulaIn{"LimpaClausulaIn", "U_KORVO.LimpaClausulaIn",
                                                   "DELETE KORVO.CLAUSULA_IN WHERE CHAVE = :Chave"};
const SqlStatement HostStatements::InsereClausulaInNumero{
    "InsereClausulaInNumero", "U_KORVO.InsereClausulaIn (numbers)",
    "INSERT INTO KORVO.CLAUSULA_IN ( CHAVE , \nNUMERO ) \nVALUES ( :CHAVE , :DADOS )"};
const SqlStatement HostStatements::InsereClausulaInData{
    "InsereClausulaInData", "U_KORVO.InsereClausulaIn (dates)",
    "INSERT INTO KORVO.CLAUSULA_IN ( CHAVE , \nDATA )\nVALUES ( :CHAVE , :DADOS )"};
const SqlStatement HostStatements::InsereClausulaInCaracter{
    "InsereClausulaInCaracter", "U_KORVO.InsereClausulaIn (texts)",
    "INSERT INTO KORVO.CLAUSULA_IN ( CHAVE , \nCARACTER ) \nVALUES ( :CHAVE , :DADOS )"};
const SqlStatement HostStatements::SetarDataUtilizacaoLayout{
    "SetarDataUtilizacaoLayout", "U_KORVO.SetarDataUtilizacaoLayout",
    " begin \n   korvo_ven.pkg_layout_exp.setar_data_utilizacao(:id_layout_exp); \n end; "};
const SqlStatement HostStatements::LeParametrosBde{
    "LeParametrosBde", "U_KORVO.SincronizarParametrosBDE",
    "select * from korvo.korvo_session where name like '*BDE*%' order by n_value"};
const SqlStatement HostStatements::ApagaParametrosBde{
    "ApagaParametrosBde", "U_KORVO.SincronizarParametrosBDE",
    "delete korvo.korvo_session where name like '*BDE*%'"};

} // namespace korvo::host
