// The manifest bundle's "AssetBundleManifest" asset: a manifest that parses writes back
// to text that parses to the same manifest, and every dependency walk ends (cycles cut).
#include "FuzzSupport.h"
#include "engine/bundle/BundleManifest.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto manifest = engine::BundleManifest::Parse(fuzz::Text(data, size));
    if (!manifest.ok()) {
        return 0;
    }
    const std::string json = manifest.value().ToJson();
    auto again = engine::BundleManifest::Parse(json);
    if (!again.ok() || again.value().ToJson() != json) {
        __builtin_trap();
    }
    for (const std::string& path : manifest.value().GetAllAssetBundles()) {
        for (const std::string& dependency : manifest.value().GetAllDependencies(path)) {
            if (dependency == path) {
                __builtin_trap();  // never its own dependency
            }
        }
        (void)manifest.value().GetAssetBundleHash(path);
    }
    (void)manifest.value().GetAllDependencies("missing.unity3d");
    return 0;
}
