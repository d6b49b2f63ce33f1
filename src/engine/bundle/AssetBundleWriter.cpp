/*
 * Collects named byte blocks and packs them into a zip archive in memory. Build hands each entry
 * to libzip with the same timestamp, compression level and attributes, lets it write into a
 * growable buffer, and then reads that buffer back as the result. The libzip functions are reached
 * through a table filled on first use, and a failure to load them becomes an error result. An
 * empty bundle is written by hand and does not need libzip.
 */
#include "engine/bundle/AssetBundleWriter.h"

#include <zip.h>

#include <ctime>
#include <string>

#ifndef __EMSCRIPTEN__
#include "engine/core/SharedLibrary.h"
#endif

namespace engine {

namespace {

// 1980-01-01 00:00, the earliest time a zip entry can hold; the same for every entry.
std::time_t FixedEntryTime() {
    // tm_year counts from 1900 and tm_mon from 0. Zip times are local times, so starting from
    // local midnight gives the same stored value in every time zone; -1 leaves daylight saving for
    // mktime to work out.
    std::tm tm{};
    tm.tm_year = 80;
    tm.tm_mon = 0;
    tm.tm_mday = 1;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

// Regular file, rw-r--r--, recorded as made on Unix.
constexpr zip_uint32_t kEntryAttributes = (0100644u << 16);

// Only packing writes bundles, so the desktop binary loads libzip (and the libcrypto it
// needs) at the first bundle built, not at every start; the browser build links it in.
#define LUAGAME_ZIP_FUNCTIONS(X)        \
    X(zip_error_init)                   \
    X(zip_source_buffer_create)         \
    X(zip_error_strerror)               \
    X(zip_error_fini)                   \
    X(zip_source_keep)                  \
    X(zip_open_from_source)             \
    X(zip_source_free)                  \
    X(zip_source_buffer)                \
    X(zip_strerror)                     \
    X(zip_file_add)                     \
    X(zip_file_set_mtime)               \
    X(zip_set_file_compression)         \
    X(zip_file_set_external_attributes) \
    X(zip_discard)                      \
    X(zip_close)                        \
    X(zip_stat_init)                    \
    X(zip_source_stat)                  \
    X(zip_source_open)                  \
    X(zip_source_read)                  \
    X(zip_source_close)

// One pointer for each name in the list above, typed from the declaration in zip.h. A libzip
// function that Build calls must be in that list, which yields both the member and its binding.
struct ZipApi {
#define LUAGAME_ZIP_MEMBER(name) decltype(&::name) name = nullptr;
    LUAGAME_ZIP_FUNCTIONS(LUAGAME_ZIP_MEMBER)
#undef LUAGAME_ZIP_MEMBER
    std::string error;  // why libzip is missing; empty when every function is there
};

// Loaded once and never unloaded (safe from any thread).
const ZipApi& Zip() {
    // A failed load is remembered as well: later calls get the same error and do not try again.
    static const ZipApi api = [] {
        ZipApi a;
#ifdef __EMSCRIPTEN__
#define LUAGAME_ZIP_BIND(name) a.name = &::name;
        LUAGAME_ZIP_FUNCTIONS(LUAGAME_ZIP_BIND)
#undef LUAGAME_ZIP_BIND
#else
        SharedLibrary library("libzip.so.4", "libzip");
        if (!library.opened()) {
            a.error = library.error();
            return a;
        }
// `#name` turns the function's name into the string to look up, so member and symbol cannot
// differ.
#define LUAGAME_ZIP_BIND(name) library.Bind(a.name, #name);
        LUAGAME_ZIP_FUNCTIONS(LUAGAME_ZIP_BIND)
#undef LUAGAME_ZIP_BIND
        a.error = library.error();
#endif
        return a;
    }();
    return api;
}

// An archive with no entries: just the end-of-central-directory record.
std::vector<uint8_t> EmptyArchive() {
    // The four bytes set below are the record's signature. The zeros left in the other 18 mean no
    // entries, a directory of size 0 at offset 0, and no comment, which AssetBundleArchive opens
    // as a bundle without entries.
    std::vector<uint8_t> bytes(22, 0);
    bytes[0] = 0x50;
    bytes[1] = 0x4b;
    bytes[2] = 0x05;
    bytes[3] = 0x06;
    return bytes;
}

}  // namespace

// Adding a name again replaces its earlier bytes, so a bundle built here has no duplicate names.
void AssetBundleWriter::Add(const std::string& name, std::vector<uint8_t> bytes) {
    entries_[name] = std::move(bytes);
}

void AssetBundleWriter::Add(const std::string& name, const std::string& text) {
    Add(name, std::vector<uint8_t>(text.begin(), text.end()));
}

Outcome<std::vector<uint8_t>> AssetBundleWriter::Build() const {
    using Result = Outcome<std::vector<uint8_t>>;
    if (entries_.empty()) {
        return Result::Ok(EmptyArchive());
    }
    const ZipApi& z = Zip();
    if (!z.error.empty()) {
        return Result::Fail("cannot build bundle: " + z.error);
    }
    zip_error_t error;
    z.zip_error_init(&error);
    zip_source_t* target = z.zip_source_buffer_create(nullptr, 0, 0, &error);
    if (target == nullptr) {
        std::string text = z.zip_error_strerror(&error);
        z.zip_error_fini(&error);
        return Result::Fail("cannot create bundle buffer: " + text);
    }
    // Kept past zip_close so the written bytes can be read back.
    z.zip_source_keep(target);
    // On success the archive takes over one reference to `target`; the one kept above stays with
    // this function and is released on the paths below.
    zip_t* archive = z.zip_open_from_source(target, ZIP_TRUNCATE, &error);
    if (archive == nullptr) {
        std::string text = z.zip_error_strerror(&error);
        z.zip_error_fini(&error);
        z.zip_source_free(target);
        return Result::Fail("cannot start bundle: " + text);
    }
    // From here on errors are read from the archive itself.
    z.zip_error_fini(&error);

    const std::time_t entryTime = FixedEntryTime();
    std::string failure;
    for (const auto& [name, bytes] : entries_) {
        // The map outlives zip_close, so libzip may read the bytes in place.
        zip_source_t* data = z.zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        if (data == nullptr) {
            failure = z.zip_strerror(archive);
            break;
        }
        zip_int64_t index = z.zip_file_add(archive, name.c_str(), data, ZIP_FL_ENC_UTF_8);
        // A successful add hands `data` to the archive. After a failed one it still belongs to
        // this function and must be freed here.
        if (index < 0) {
            failure = z.zip_strerror(archive);
            z.zip_source_free(data);
            break;
        }
        auto at = static_cast<zip_uint64_t>(index);
        if (z.zip_file_set_mtime(archive, at, entryTime, 0) != 0 ||
            z.zip_set_file_compression(archive, at, ZIP_CM_DEFLATE, 6) != 0 ||
            z.zip_file_set_external_attributes(archive, at, 0, ZIP_OPSYS_UNIX, kEntryAttributes) !=
                0) {
            failure = z.zip_strerror(archive);
            break;
        }
    }
    // Discarding drops the archive and the sources added to it without writing; the kept reference
    // to the buffer is released separately.
    if (!failure.empty()) {
        z.zip_discard(archive);
        z.zip_source_free(target);
        return Result::Fail("cannot build bundle: " + failure);
    }
    // The entries are compressed and written here, not when they are added. A failed close leaves
    // the archive open, so its message can be read before it is discarded; after success it must
    // not be touched.
    if (z.zip_close(archive) != 0) {
        failure = z.zip_strerror(archive);
        z.zip_discard(archive);
        z.zip_source_free(target);
        return Result::Fail("cannot write bundle: " + failure);
    }

    std::vector<uint8_t> out;
    zip_stat_t stat;
    z.zip_stat_init(&stat);
    // `size` holds a value only if its bit in `valid` is set, so that is tested before the size is
    // used.
    if (z.zip_source_stat(target, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0 ||
        z.zip_source_open(target) != 0) {
        z.zip_source_free(target);
        return Result::Fail("cannot read back the written bundle");
    }
    out.resize(stat.size);
    zip_int64_t n = z.zip_source_read(target, out.data(), out.size());
    z.zip_source_close(target);
    z.zip_source_free(target);
    // `n` is negative on error. A short read is refused as well, since it would hand out a cut
    // archive.
    if (n < 0 || static_cast<zip_uint64_t>(n) != stat.size) {
        return Result::Fail("cannot read back the written bundle");
    }
    return Result::Ok(std::move(out));
}

}  // namespace engine
