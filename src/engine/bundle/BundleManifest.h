#pragma once
// The bundle manifest: every bundle path with its direct dependencies and a 128-bit
// content hash. It is stored as the JSON asset "AssetBundleManifest" of the manifest
// bundle:
//   {"bundles":[{"path":"ui/main.unity3d","hash":"<32 hex digits>",
//                "dependencies":["common.unity3d"]}, ...]}
// Bundles keep the order of the file; a dependency must name a listed bundle.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Outcome.h"

namespace engine {

// The name of the manifest asset inside the manifest bundle.
inline constexpr const char* kBundleManifestAssetName = "AssetBundleManifest";

struct Hash128 {
    std::array<uint8_t, 16> bytes{};

    // 32 lower-case hexadecimal digits.
    std::string ToHex() const;
    // Accepts 32 hexadecimal digits of either case.
    static std::optional<Hash128> FromHex(std::string_view text);
    bool operator==(const Hash128&) const = default;
};

struct BundleManifestEntry {
    std::string path;                       // relative to the data path, e.g. "ui/main.unity3d"
    std::vector<std::string> dependencies;  // direct dependencies, in build order
    Hash128 hash;                           // content hash of the bundle's bytes
};

class BundleManifest {
public:
    static Outcome<BundleManifest> Parse(std::string_view json);
    // Compact JSON in the entries' order; the same manifest gives the same text.
    std::string ToJson() const;

    // Adds or replaces the entry with the same path.
    void Add(BundleManifestEntry entry);

    const std::vector<BundleManifestEntry>& Entries() const { return entries_; }
    // Every bundle path, in manifest order.
    std::vector<std::string> GetAllAssetBundles() const;
    const BundleManifestEntry* Find(std::string_view path) const;
    // Direct dependencies; empty for an unknown path.
    std::vector<std::string> GetDirectDependencies(std::string_view path) const;
    // Direct and indirect dependencies, each once, a bundle's own dependencies before it,
    // so loading them in this order loads every dependency first. A cycle is cut where it
    // closes and the bundle itself is never in its own list.
    std::vector<std::string> GetAllDependencies(std::string_view path) const;
    std::optional<Hash128> GetAssetBundleHash(std::string_view path) const;

private:
    std::vector<BundleManifestEntry> entries_;
};

}  // namespace engine
