/*
 * Gives links do-nothing defaults for answers and stop notices.
 */
#include "station/LigacaoEquipamento.h"

namespace korvo::station {

LigacaoEquipamento::~LigacaoEquipamento() = default;

void LigacaoEquipamento::responder(const QString&) {}

void LigacaoEquipamento::avisarParada() {}

} // namespace korvo::station
