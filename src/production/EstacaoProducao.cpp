#include "production/EstacaoProducao.h"

namespace korvo::production {

EstacaoProducao::~EstacaoProducao() = default;

} // namespace korvo::production
