#pragma once
// Plain file reads, checked writes and MD5 digests for content files. Every write is
// checked to its last byte and its close, so a full disk is an error, never a short file
// taken as complete.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "content/ContentResult.h"

namespace content {

engine::Outcome<std::vector<uint8_t>> ReadFileBytes(const std::filesystem::path& path);
// Creates or truncates `path` (its folder must exist) and writes all of `bytes`.
ContentStatus WriteFileBytes(const std::filesystem::path& path, std::span<const uint8_t> bytes);
ContentStatus WriteFileText(const std::filesystem::path& path, const std::string& text);

// MD5 as 32 lower-case hexadecimal digits (engine/crypto/Md5.h).
std::string Md5Hex(std::span<const uint8_t> bytes);
std::string Md5Hex(const std::string& text);
// MD5 of a file's bytes in one pass; an unreadable file is an error whose message begins
// "md5file() fail, error:".
engine::Outcome<std::string> Md5File(const std::filesystem::path& path);

// Whether a manifest's MD5 text names `hex` (our lower-case form), ignoring the case and
// surrounding white space of the manifest's text.
bool Md5Matches(const std::string& manifestMd5, const std::string& hex);

}  // namespace content
