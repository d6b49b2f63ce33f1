/*
 * Compares a manifest with the files under a root and sorts its entries into those already present
 * and those still needed. The paths are collected first so that all files are hashed in one call.
 */
#include "content/ContentPlanner.h"

#include "content/ContentFiles.h"
#include "content/ContentPath.h"

namespace content {

ContentPlan PlanContent(const ContentManifest& manifest, const std::filesystem::path& root) {
    ContentPlan plan;
    std::vector<const ContentManifestEntry*> entries;
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : manifest.entries) {
        // An entry with an unsafe path is logged and lands in neither list.
        if (auto local = ContentFilePath(root, entry.path)) {
            entries.push_back(&entry);
            paths.push_back(std::move(*local));
        }
    }
    std::vector<engine::Outcome<std::string>> digests = Md5Files(paths);
    for (size_t i = 0; i < entries.size(); ++i) {
        const ContentManifestEntry& entry = *entries[i];
        const auto& md5 = digests[i];
        // A file whose digest failed, for instance because it is missing, counts as needed. The
        // comparison is exact, including letter case.
        if (md5 && md5.value() == entry.md5) {
            plan.present.push_back(entry);
        } else {
            plan.needed.push_back(entry);
        }
    }
    return plan;
}

}  // namespace content
