// The settings file (config/settings.json or --settings FILE), then every getter on it.
#include "FuzzSupport.h"
#include "base/Settings.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Parse hands back a Settings object with no error to test, so the getters below run for
    // refused text as well.
    auto settings = luagame::Settings::Parse(fuzz::Text(data, size), "fuzz.json");
    // Dotted names of one to three parts and a lone dot; each key is read as every type, whatever
    // the file holds there.
    for (const char* key : {"service.host", "service.key", "a", "a.b", "a.b.c", "", "."}) {
        (void)settings.GetString(key, "");
        (void)settings.GetBool(key, false);
        (void)settings.GetInt(key, 0);
        (void)settings.GetDouble(key, 0);
        (void)settings.GetStringList(key, {});
    }
    return 0;
}
