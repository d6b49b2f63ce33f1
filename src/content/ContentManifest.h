#pragma once
// The content manifest "files.txt": one line per content file, "path|md5", ended by a
// line feed (a carriage return before it is tolerated). Further "|" fields are ignored.
// The manifest never lists itself.

#include <string>
#include <string_view>
#include <vector>

#include "content/ContentResult.h"

namespace content {

inline constexpr const char* kContentManifestName = "files.txt";
inline constexpr const char* kContentSignatureName = "files.txt.sig";

struct ContentManifestEntry {
    std::string path;  // relative, "/" separators, checked by IsSafeContentPath
    std::string md5;   // as written in the manifest, white space trimmed, case kept
};

struct ContentManifest {
    std::vector<ContentManifestEntry> entries;

    // A manifest with an unsafe path, a line without an MD5 or a path listed twice is
    // refused as a whole (and the line logged as an error): installing only part of a set
    // would leave content that is neither the old set nor the new one. So is one that
    // lists no file at all. Empty lines are passed over.
    static engine::Outcome<ContentManifest> Parse(std::string_view text);
    // Fails (logged) naming the first of `paths` that the manifest does not list: a set
    // without them could be installed but never started.
    ContentStatus RequireFiles(const std::vector<std::string>& paths) const;
    std::string ToText() const;
};

}  // namespace content
