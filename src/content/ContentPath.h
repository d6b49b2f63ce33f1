#pragma once
// Relative paths from "files.txt" (packaged or downloaded) decide where files are written,
// so only plain relative paths inside the content root are accepted.

#include <filesystem>
#include <optional>
#include <string_view>

namespace content {

// The hidden folders a content switch makes inside a data path that is a mount point
// (see ContentSwitch); no content path may start with one, or recovery would take it for
// a leftover.
inline constexpr std::string_view kInnerStagingName = ".content-staging";
inline constexpr std::string_view kInnerRetiringName = ".content-old-partial";
inline constexpr std::string_view kInnerRetiredName = ".content-old";
bool IsSwitchFolderName(std::string_view name);

// True for a non-empty relative path with "/" separators that names one file inside its
// root in one way: not absolute, no backslash, no drive letter ("C:"), no empty, "." or
// ".." component (so no trailing "/"), no NUL byte, not inside a switch's folder, and
// not the origin marker (ContentOrigin.h).
bool IsSafeContentPath(std::string_view path);

// root / path for a safe path; nothing (and a logged error) for an unsafe one.
std::optional<std::filesystem::path> ContentFilePath(const std::filesystem::path& root,
                                                     std::string_view path);

}  // namespace content
