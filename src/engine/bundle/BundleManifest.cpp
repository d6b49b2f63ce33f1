/*
 * Turns manifest JSON into an ordered list of entries and back, and answers path, dependency and
 * hash questions from that list. Parse refuses repeated paths and dependencies on unlisted
 * bundles, while Add takes dependencies as given, so the dependency walk also copes with names it
 * cannot find. Lookups by path go through Find, a linear scan with exact, case-sensitive
 * comparison.
 */
#include "engine/bundle/BundleManifest.h"

#include <nlohmann/json.hpp>

#include <set>

namespace engine {

namespace {

// Gives 0 to 15, or -1 for any other character; FromHex relies on the failure value being
// negative.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

std::string Hash128::ToHex() const {
    static const char* digits = "0123456789abcdef";
    std::string text;
    text.reserve(32);
    for (uint8_t b : bytes) {
        // High half first, so byte 0xa7 becomes "a" then "7"; FromHex pairs the digits in the same
        // order.
        text.push_back(digits[b >> 4]);
        text.push_back(digits[b & 15]);
    }
    return text;
}

std::optional<Hash128> Hash128::FromHex(std::string_view text) {
    if (text.size() != 32) {
        return std::nullopt;
    }
    Hash128 hash;
    for (size_t i = 0; i < 16; ++i) {
        int hi = HexDigit(text[2 * i]);
        int lo = HexDigit(text[2 * i + 1]);
        if (hi < 0 || lo < 0) {
            return std::nullopt;
        }
        // "a7" gives 10 * 16 + 7 = 167. The largest pair, "ff", gives 255, so the cast never loses
        // bits.
        hash.bytes[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    return hash;
}

Outcome<BundleManifest> BundleManifest::Parse(std::string_view json) {
    using Result = Outcome<BundleManifest>;
    // The last argument turns parse exceptions off; bad text comes back as a discarded value
    // instead.
    nlohmann::json root = nlohmann::json::parse(json, nullptr, false);
    if (root.is_discarded()) {
        return Result::Fail("AssetBundleManifest is not valid JSON");
    }
    if (!root.is_object() || !root.contains("bundles") || !root["bundles"].is_array()) {
        return Result::Fail("AssetBundleManifest has no \"bundles\" array");
    }
    BundleManifest manifest;
    std::set<std::string> seen;
    size_t index = 0;
    for (const auto& item : root["bundles"]) {
        // Positions in error messages count from 0. The path is added to the message once it is
        // known to be usable text.
        std::string where = "AssetBundleManifest bundle " + std::to_string(index++);
        if (!item.is_object() || !item.contains("path") || !item["path"].is_string() ||
            item["path"].get<std::string>().empty()) {
            return Result::Fail(where + " has no \"path\" text");
        }
        BundleManifestEntry entry;
        entry.path = item["path"].get<std::string>();
        where += " (" + entry.path + ")";
        // insert reports false for a path already present. The finished set also serves the
        // dependency check after the loop.
        if (!seen.insert(entry.path).second) {
            return Result::Fail(where + " is listed twice");
        }
        if (!item.contains("hash") || !item["hash"].is_string()) {
            return Result::Fail(where + " has no \"hash\" text");
        }
        auto hash = Hash128::FromHex(item["hash"].get<std::string>());
        if (!hash) {
            return Result::Fail(where + " has a hash that is not 32 hexadecimal digits");
        }
        entry.hash = *hash;
        // The key may be missing, which leaves the entry with no dependencies.
        if (item.contains("dependencies")) {
            const auto& deps = item["dependencies"];
            if (!deps.is_array()) {
                return Result::Fail(where + " has \"dependencies\" that are not an array");
            }
            for (const auto& dep : deps) {
                if (!dep.is_string()) {
                    return Result::Fail(where + " has a dependency that is not text");
                }
                entry.dependencies.push_back(dep.get<std::string>());
            }
        }
        manifest.entries_.push_back(std::move(entry));
    }
    // This waits until every entry has been read, because a bundle may depend on one listed after
    // it.
    for (const auto& entry : manifest.entries_) {
        for (const auto& dep : entry.dependencies) {
            if (seen.count(dep) == 0) {
                return Result::Fail("AssetBundleManifest bundle " + entry.path +
                                    " depends on unlisted bundle " + dep);
            }
        }
    }
    return Result::Ok(std::move(manifest));
}

std::string BundleManifest::ToJson() const {
    nlohmann::json bundles = nlohmann::json::array();
    for (const auto& entry : entries_) {
        bundles.push_back({{"path", entry.path},
                           {"hash", entry.hash.ToHex()},
                           {"dependencies", entry.dependencies}});
    }
    nlohmann::json root = {{"bundles", bundles}};
    return root.dump();
}

// A replacement takes the old entry's position, so updating a bundle does not change the manifest
// order.
void BundleManifest::Add(BundleManifestEntry entry) {
    for (auto& existing : entries_) {
        if (existing.path == entry.path) {
            existing = std::move(entry);
            return;
        }
    }
    entries_.push_back(std::move(entry));
}

std::vector<std::string> BundleManifest::GetAllAssetBundles() const {
    std::vector<std::string> paths;
    paths.reserve(entries_.size());
    for (const auto& entry : entries_) {
        paths.push_back(entry.path);
    }
    return paths;
}

// The pointer refers into entries_, so a later Add may leave it dangling or pointing at replaced
// contents.
const BundleManifestEntry* BundleManifest::Find(std::string_view path) const {
    for (const auto& entry : entries_) {
        if (entry.path == path) {
            return &entry;
        }
    }
    return nullptr;
}

std::vector<std::string> BundleManifest::GetDirectDependencies(std::string_view path) const {
    const BundleManifestEntry* entry = Find(path);
    return entry ? entry->dependencies : std::vector<std::string>{};
}

// If A depends on B and C, and B depends on C, the walk goes A, B, C and emits C, then B; A's own
// mention of C is then skipped as visited, giving [C, B].
std::vector<std::string> BundleManifest::GetAllDependencies(std::string_view path) const {
    std::vector<std::string> order;
    // Starting with the path itself marked means a cycle leading back to it is skipped like any
    // other visited name.
    std::set<std::string> visited{std::string(path)};
    // Iterative depth-first walk; a bundle is emitted after all of its own dependencies.
    struct Frame {
        const BundleManifestEntry* entry;
        size_t next;
    };
    const BundleManifestEntry* root = Find(path);
    if (root == nullptr) {
        return order;
    }
    std::vector<Frame> stack{{root, 0}};
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next == top.entry->dependencies.size()) {
            // The bottom frame is the bundle asked about, which is left out of its own list.
            if (stack.size() > 1) {
                order.push_back(top.entry->path);
            }
            stack.pop_back();
            continue;
        }
        // The index moves on before the child is pushed, so this frame resumes at the following
        // dependency. The name lives in the entry, not the stack, so it outlasts a reallocation.
        const std::string& dep = top.entry->dependencies[top.next++];
        if (!visited.insert(dep).second) {
            continue;
        }
        const BundleManifestEntry* child = Find(dep);
        if (child == nullptr) {
            // A name with no entry has no dependencies to follow, so it is emitted at once as a
            // leaf.
            order.push_back(dep);
            continue;
        }
        // Growing the stack can move its frames, so top must not be used after this push.
        stack.push_back({child, 0});
    }
    return order;
}

std::optional<Hash128> BundleManifest::GetAssetBundleHash(std::string_view path) const {
    const BundleManifestEntry* entry = Find(path);
    if (entry == nullptr) {
        return std::nullopt;
    }
    return entry->hash;
}

}  // namespace engine
