// The luagame command line: the input is split at NUL bytes into arguments.
#include "FuzzSupport.h"
#include "app/LaunchOptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto args = fuzz::SplitAtNul(data, size);
    auto parsed = luagame::ParseLaunchOptions(args);
    (void)parsed;
    return 0;
}
