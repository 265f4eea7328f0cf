#pragma once

#include <string>
#include <string_view>

namespace wtclient {

// The station's byte texts are Windows-1252; OPC UA speaks UTF-8.
class Cp1252 {
public:
    static std::string toUtf8(std::string_view bytes);
    // Characters that Windows-1252 lacks, and malformed UTF-8, become '?'.
    static std::string fromUtf8(std::string_view utf8);
};

} // namespace wtclient
