/*
 * Reads a tag name both as a whole node id and as an array node with a trailing index, and keeps
 * each reading that parses.
 */
#include "TagName.h"

#include <charconv>
#include <limits>

namespace wtclient {

bool TagName::parse(const std::string& name, TagName* out) {
    TagName t;
    t.hasNode_ = opcua::NodeId::parse(name, &t.node_, &t.namespaceUri_);

    // The last '[' counts: in "ns=2;s=A[1][5]" the array node is "ns=2;s=A[1]" and the element 5.
    // Empty brackets fail the length test.
    const std::size_t open = name.rfind('[');
    if (open != std::string::npos && name.size() > open + 2 && name.back() == ']') {
        const char* first = name.data() + open + 1;
        const char* last = name.data() + name.size() - 1;
        std::uint32_t index = 0;
        const auto [end, ec] = std::from_chars(first, last, index);
        // Digits only: no sign, no space; an index the protocol's Int32 ranges can hold.
        const bool digits = ec == std::errc() && end == last && *first >= '0' && *first <= '9';
        if (digits &&
            index <= static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()) &&
            opcua::NodeId::parse(std::string_view(name).substr(0, open), &t.arrayNode_,
                                 &t.arrayNamespaceUri_)) {
            t.hasElement_ = true;
            t.indexRange_ = std::to_string(index);
        }
    }
    // One reading is enough; with neither, out stays as it was.
    if (!t.hasNode_ && !t.hasElement_) {
        return false;
    }
    *out = std::move(t);
    return true;
}

} // namespace wtclient
