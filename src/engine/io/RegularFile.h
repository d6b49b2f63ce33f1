#pragma once
// Reading files named from outside (scripts, content lists). Only a regular file of a
// bounded size is read, so a device such as /dev/zero, a pipe or a folder gives an error
// instead of an endless read, a hang or an empty text.

#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/core/Outcome.h"

namespace engine {

// Why a file of this stat mode is not read: "is a folder, not a regular file", ...
std::string NotRegularFileReason(unsigned mode);

// The whole content of the regular file at `path`, at most `maxBytes` long. The error
// names the path and the reason.
Outcome<std::string> ReadRegularFile(const std::filesystem::path& path, uint64_t maxBytes);

}  // namespace engine
