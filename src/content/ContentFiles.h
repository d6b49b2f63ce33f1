#pragma once
// Plain file reads, checked writes and MD5 digests for content files. Every write is
// checked to its last byte and its close, so a full disk is an error, never a short file
// taken as complete.

#include <cstdint>
#include <filesystem>
#include <functional>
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

// MD5 of many files on every core; one result per path, in order.
std::vector<engine::Outcome<std::string>> Md5Files(const std::vector<std::filesystem::path>& paths);

// Copies `from` to `to` (created or truncated; its folder must exist), hashing the bytes
// as they pass, so the copy costs one read and one write. `md5` is the digest of what was
// written; on failure `error` says why and `sourceFault` whether the source was at fault.
struct HashedCopy {
    std::string md5;
    std::string error;
    bool sourceFault = false;
    bool ok() const { return error.empty(); }
};
HashedCopy CopyFileHashed(const std::filesystem::path& from, const std::filesystem::path& to);

// Calls work(i) for every i below `count` on a small pool of threads sized by the cores
// (the calling thread among them) and returns once all are done. The first exception a
// call throws is rethrown here, after every thread has joined.
void ForEachInParallel(size_t count, const std::function<void(size_t)>& work);

// Whether a manifest's MD5 text names `hex` (our lower-case form), ignoring the case and
// surrounding white space of the manifest's text.
bool Md5Matches(const std::string& manifestMd5, const std::string& hex);

}  // namespace content
