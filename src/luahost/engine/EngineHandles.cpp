#include "luahost/engine/EngineHandles.h"

namespace luahost {

std::string DescribeEngineObject(uint64_t id) {
    // The table keeps "Type 'name'" of a gone object; messages name the type already.
    std::string text = engine::ObjectTable::Describe(id);
    size_t open = text.find(" '");
    if (open != std::string::npos && text.size() >= open + 3 && text.back() == '\'') {
        return text.substr(open + 2, text.size() - open - 3);
    }
    return {};
}

}  // namespace luahost
