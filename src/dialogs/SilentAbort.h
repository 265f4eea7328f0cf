#pragma once

#include <exception>

namespace korvo::dialogs {

// The silent abort: stops an operation without telling anyone. The application's exception
// handling drops it, so an event handler may raise it after it has told the operator itself.
class SilentAbort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

} // namespace korvo::dialogs
