#include "hostdb/SessionState.h"

#include "platform/OleDate.h"

namespace korvo::hostdb {

double SessionState::sysdate() const {
    return clock ? clock() : OleDate::now();
}

} // namespace korvo::hostdb
