// Numeric text as replies, preferences and scripts hand it to Util.Int, Util.Long and
// Util.Float: either a number or one of the two documented exceptions, never anything
// else. What Int accepts, Long gives the same; a result written back reads the same.
#include <stdexcept>
#include <string>

#include "FuzzSupport.h"
#include "util/Util.h"

namespace {

template <class F>
bool Converts(F&& convert) {
    try {
        convert();
        return true;
    } catch (const std::invalid_argument&) {
    } catch (const std::out_of_range&) {
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text = fuzz::Text(data, size);
    int32_t asInt = 0;
    int64_t asLong = 0;
    float asFloat = 0;
    bool isInt = Converts([&] { asInt = luagame::Util::Int(text); });
    bool isLong = Converts([&] { asLong = luagame::Util::Long(text); });
    Converts([&] { asFloat = luagame::Util::Float(text); });
    if (isInt && (!isLong || asLong != asInt)) {
        __builtin_trap();
    }
    if (isInt && luagame::Util::Int(std::to_string(asInt)) != asInt) {
        __builtin_trap();
    }
    if (isLong && luagame::Util::Long(std::to_string(asLong)) != asLong) {
        __builtin_trap();
    }
    (void)asFloat;
    return 0;
}
