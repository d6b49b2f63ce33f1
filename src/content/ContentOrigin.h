#pragma once
// Where the content in a data path came from: the packaged content (an extraction) or a
// content update. Each install writes a small marker file beside its "files.txt", inside
// the new set before it is switched in, so the marker always belongs to the content it
// sits with. Data paths installed before the marker existed have none.
//
// At a start over installed content, content the package installed is replaced when the
// package's "files.txt" differs (a rebuilt game runs its new scripts); content an update
// installed is kept unless the package is newer by version.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "content/ContentResult.h"

namespace content {

// Beside files.txt and files.txt.sig; never a content path (IsSafeContentPath refuses it).
inline constexpr std::string_view kContentOriginName = "files.txt.origin";

enum class ContentOrigin { Unknown, Package, Update };

// Writes the marker into `folder` (a staged set); checked to its last byte.
ContentStatus WriteContentOrigin(const std::filesystem::path& folder, ContentOrigin origin);
// What the marker in `folder` says; Unknown without one (or an unreadable one).
ContentOrigin ReadContentOrigin(const std::filesystem::path& folder);

enum class InstalledChoice {
    InstallPackaged,  // the package's set differs and the installed one is its own
    ByVersion,        // keep it when its version is at least the package's (else extract)
};

// The start's choice over installed content. `packagedManifest` is absent when the
// package's "files.txt" could not be read. An installed set of unknown origin counts as
// the package's when it has no signature, as every update carries one.
InstalledChoice ChooseInstalledOrPackaged(const std::string& installedManifest,
                                          const std::optional<std::string>& packagedManifest,
                                          ContentOrigin origin, bool installedSigned);

}  // namespace content
