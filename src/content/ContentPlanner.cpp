/*
 * Hashes the local file of each manifest entry and sorts the entries into present and needed.
 */
#include "content/ContentPlanner.h"

#include "content/ContentFiles.h"
#include "content/ContentPath.h"

namespace content {

ContentPlan PlanContent(const ContentManifest& manifest, const std::filesystem::path& root) {
    ContentPlan plan;
    for (const auto& entry : manifest.entries) {
        auto local = ContentFilePath(root, entry.path);
        // An entry with an unsafe path goes into neither list, so it is never fetched.
        if (!local) {
            continue;
        }
        auto md5 = Md5File(*local);
        if (md5 && md5.value() == entry.md5) {
            plan.present.push_back(entry);
        } else {
            plan.needed.push_back(entry);
        }
    }
    return plan;
}

}  // namespace content
