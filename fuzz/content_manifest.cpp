// "files.txt" as read from packaged content or a content server.
#include "FuzzSupport.h"
#include "content/ContentManifest.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto parsed = content::ContentManifest::Parse(fuzz::Text(data, size));
    if (parsed.ok()) {
        // What was accepted must read back the same.
        auto again = content::ContentManifest::Parse(parsed.value().ToText());
        if (!again.ok() || again.value().ToText() != parsed.value().ToText()) {
            __builtin_trap();
        }
    }
    return 0;
}
