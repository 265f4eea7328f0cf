#pragma once

#include "platform/Error.h"

namespace korvo::labels {

// A label that did not reach its printer: the port or device refused it, the network printer
// timed out or dropped it, the spooler would not take it. The message is the operator's.
class FalhaEntrega : public Error {
public:
    using Error::Error;
};

} // namespace korvo::labels
