#pragma once
// A loaded asset bundle: a zip archive whose entries are the bundle's assets by name.
// Opening or reading a truncated or damaged archive gives an error result, never a crash.
// Entries are stored or deflated (what AssetBundleWriter and common zip tools write); the
// archive is read in place with zlib, so a start maps no zip library.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Outcome.h"

namespace engine {

class AssetBundleArchive {
public:
    // No entry of a bundle is larger than this; a bigger size in its headers is damage.
    static constexpr uint64_t kMaxEntryBytes = 256ull * 1024 * 1024;

    // Reads the whole file and opens it from memory, so the file may change afterwards.
    static Outcome<AssetBundleArchive> OpenFile(const std::filesystem::path& path);
    // `label` names the bundle in error messages.
    static Outcome<AssetBundleArchive> OpenBytes(std::vector<uint8_t> bytes,
                                                 std::string label = "bundle");

    AssetBundleArchive(AssetBundleArchive&&) noexcept;
    AssetBundleArchive& operator=(AssetBundleArchive&&) noexcept;
    ~AssetBundleArchive();

    // Entry names in archive order; directory entries (ending in "/") are left out.
    std::vector<std::string> EntryNames() const;
    // Exact, case-sensitive match.
    bool Contains(const std::string& name) const;
    // The entry's bytes; a missing entry or a failed read (bad CRC, cut data) is an error.
    Outcome<std::vector<uint8_t>> Read(const std::string& name) const;

private:
    // One entry as the central directory records it.
    struct Entry {
        std::string name;
        bool encrypted = false;
        uint16_t method = 0;
        uint32_t crc = 0;
        uint64_t packedSize = 0;
        uint64_t size = 0;
        uint64_t localHeader = 0;
    };
    AssetBundleArchive(std::unique_ptr<std::vector<uint8_t>> bytes, std::vector<Entry> entries,
                       std::string label);
    const Entry* Find(const std::string& name) const;

    // The archive's bytes, read in place for the archive's whole life.
    std::unique_ptr<std::vector<uint8_t>> bytes_;
    std::vector<Entry> entries_;
    // Name -> first entry of that name.
    std::unordered_map<std::string, size_t> index_;
    std::string label_;
};

}  // namespace engine
