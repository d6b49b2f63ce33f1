// The version check's reply from the game service: whatever the body, the reply is read
// without an exception or undefined behaviour, and an update type is only taken from a
// reply whose status is 200.
#include "FuzzSupport.h"
#include "app/VersionReply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    luagame::VersionReply reply = luagame::ParseVersionReply(fuzz::Text(data, size));
    if (!reply.isObject && (reply.status != 0 || reply.message || reply.updateType)) {
        __builtin_trap();
    }
    if ((reply.updateType || reply.updateUrl) && reply.status != 200) {
        __builtin_trap();
    }
    return 0;
}
