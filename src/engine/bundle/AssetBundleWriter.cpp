/*
 * Collects named entries in memory and turns them into the bytes of one zip archive. Add touches
 * only the map; Build is const and writes a new archive from all that was added so far, so more
 * entries can follow and Build can run again. Entries get the same time, permissions and
 * compression settings, so the time of building isn't recorded in them.
 */
#include "engine/bundle/AssetBundleWriter.h"

#include <zip.h>

#include <ctime>

namespace engine {

namespace {

// 1980-01-01 00:00, the earliest time a zip entry can hold; the same for every entry.
std::time_t FixedEntryTime() {
    // tm_year counts from 1900 and tm_mon from 0. mktime takes the fields as local time, and
    // libzip turns the result back into local time for the entry, so the stored date doesn't
    // depend on the time zone.
    std::tm tm{};
    tm.tm_year = 80;
    tm.tm_mon = 0;
    tm.tm_mday = 1;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

// Regular file, rw-r--r--, recorded as made on Unix.
constexpr zip_uint32_t kEntryAttributes = (0100644u << 16);

// An archive with no entries: just the end-of-central-directory record.
std::vector<uint8_t> EmptyArchive() {
    // 22 bytes is the length of the record without a comment. Everything after the four signature
    // bytes stays zero: no entries, no directory and no comment.
    std::vector<uint8_t> bytes(22, 0);
    bytes[0] = 0x50;
    bytes[1] = 0x4b;
    bytes[2] = 0x05;
    bytes[3] = 0x06;
    return bytes;
}

}  // namespace

void AssetBundleWriter::Add(const std::string& name, std::vector<uint8_t> bytes) {
    // Adding a name a second time replaces the earlier bytes, so an archive holds no duplicate
    // names.
    entries_[name] = std::move(bytes);
}

void AssetBundleWriter::Add(const std::string& name, const std::string& text) {
    Add(name, std::vector<uint8_t>(text.begin(), text.end()));
}

Outcome<std::vector<uint8_t>> AssetBundleWriter::Build() const {
    using Result = Outcome<std::vector<uint8_t>>;
    // libzip writes no archive when there are no entries, so this case is made by hand.
    if (entries_.empty()) {
        return Result::Ok(EmptyArchive());
    }
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (target == nullptr) {
        std::string text = zip_error_strerror(&error);
        zip_error_fini(&error);
        return Result::Fail("cannot create bundle buffer: " + text);
    }
    // Kept past zip_close so the written bytes can be read back.
    zip_source_keep(target);
    zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    if (archive == nullptr) {
        std::string text = zip_error_strerror(&error);
        zip_error_fini(&error);
        zip_source_free(target);
        return Result::Fail("cannot start bundle: " + text);
    }
    zip_error_fini(&error);

    const std::time_t entryTime = FixedEntryTime();
    std::string failure;
    for (const auto& [name, bytes] : entries_) {
        // The map outlives zip_close, so libzip may read the bytes in place.
        zip_source_t* data = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        if (data == nullptr) {
            failure = zip_strerror(archive);
            break;
        }
        zip_int64_t index = zip_file_add(archive, name.c_str(), data, ZIP_FL_ENC_UTF_8);
        // The archive takes over `data` only when the entry is added; after a failure it is still
        // ours to free.
        if (index < 0) {
            failure = zip_strerror(archive);
            zip_source_free(data);
            break;
        }
        auto at = static_cast<zip_uint64_t>(index);
        // Deflate at level 6 is only noted here; the compressing happens in zip_close.
        if (zip_file_set_mtime(archive, at, entryTime, 0) != 0 ||
            zip_set_file_compression(archive, at, ZIP_CM_DEFLATE, 6) != 0 ||
            zip_file_set_external_attributes(archive, at, 0, ZIP_OPSYS_UNIX, kEntryAttributes) !=
                0) {
            failure = zip_strerror(archive);
            break;
        }
    }
    if (!failure.empty()) {
        // Discarding releases the archive's hold on `target`, and the call after it releases the
        // one taken by zip_source_keep.
        zip_discard(archive);
        zip_source_free(target);
        return Result::Fail("cannot build bundle: " + failure);
    }
    // This is where the entries are packed and written, so most of the work can still fail here. A
    // failed close leaves the archive open, hence the discard.
    if (zip_close(archive) != 0) {
        failure = zip_strerror(archive);
        zip_discard(archive);
        zip_source_free(target);
        return Result::Fail("cannot write bundle: " + failure);
    }

    std::vector<uint8_t> out;
    zip_stat_t stat;
    zip_stat_init(&stat);
    // The size is known only now that the archive is closed, and the source must be opened before
    // it can be read.
    if (zip_source_stat(target, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0 ||
        zip_source_open(target) != 0) {
        zip_source_free(target);
        return Result::Fail("cannot read back the written bundle");
    }
    out.resize(stat.size);
    zip_int64_t n = zip_source_read(target, out.data(), out.size());
    zip_source_close(target);
    zip_source_free(target);
    // A short read counts as a failure too, so a cut archive is not returned as a good one.
    if (n < 0 || static_cast<zip_uint64_t>(n) != stat.size) {
        return Result::Fail("cannot read back the written bundle");
    }
    return Result::Ok(std::move(out));
}

}  // namespace engine
