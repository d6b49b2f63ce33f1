#pragma once
// Compares a manifest with the files under a content root: a file counts as present only
// when its MD5 text equals the manifest's, so a partial or damaged file is never taken as
// present because of its name or size.

#include <filesystem>
#include <vector>

#include "content/ContentManifest.h"

namespace content {

struct ContentPlan {
    std::vector<ContentManifestEntry> needed;   // missing, unreadable or different: to fetch
    std::vector<ContentManifestEntry> present;  // already there with the listed MD5
};

// The MD5 is compared as plain text with our lower-case form, so a manifest holding an
// upper-case MD5 lists that file as needed every time.
ContentPlan PlanContent(const ContentManifest& manifest, const std::filesystem::path& root);

}  // namespace content
