#pragma once
// Relative paths from "files.txt" (packaged or downloaded) decide where files are written,
// so only plain relative paths inside the content root are accepted.

#include <filesystem>
#include <optional>
#include <string_view>

namespace content {

// True for a non-empty relative path with "/" separators that names one file inside its
// root in one way: not absolute, no backslash, no drive letter ("C:"), no empty, "." or
// ".." component (so no trailing "/"), no NUL byte.
bool IsSafeContentPath(std::string_view path);

// root / path for a safe path; nothing (and a logged error) for an unsafe one.
std::optional<std::filesystem::path> ContentFilePath(const std::filesystem::path& root,
                                                     std::string_view path);

}  // namespace content
