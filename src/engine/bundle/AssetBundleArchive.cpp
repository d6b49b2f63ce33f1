#include "engine/bundle/AssetBundleArchive.h"

#include <zip.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace engine {

namespace {

std::string ZipErrorText(zip_error_t* error) {
    return zip_error_strerror(error);
}

}  // namespace

void AssetBundleArchive::ZipCloser::operator()(zip* archive) const {
    // Read-only: discard never writes and never fails in a way we could act on.
    zip_discard(archive);
}

AssetBundleArchive::AssetBundleArchive(std::unique_ptr<std::vector<uint8_t>> bytes,
                                       std::unique_ptr<zip, ZipCloser> archive, std::string label)
    : bytes_(std::move(bytes)), archive_(std::move(archive)), label_(std::move(label)) {}

AssetBundleArchive::AssetBundleArchive(AssetBundleArchive&&) noexcept = default;
AssetBundleArchive& AssetBundleArchive::operator=(AssetBundleArchive&&) noexcept = default;
AssetBundleArchive::~AssetBundleArchive() = default;

Outcome<AssetBundleArchive> AssetBundleArchive::OpenFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        return Outcome<AssetBundleArchive>::Fail("cannot open bundle file " + path.string());
    }
    // Sized once and read in one call, not a character at a time.
    const std::streamoff size = in.tellg();
    std::vector<uint8_t> bytes(size > 0 ? static_cast<size_t>(size) : 0);
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (size < 0 || !in || in.gcount() != size) {
        return Outcome<AssetBundleArchive>::Fail("cannot read bundle file " + path.string());
    }
    return OpenBytes(std::move(bytes), path.string());
}

Outcome<AssetBundleArchive> AssetBundleArchive::OpenBytes(std::vector<uint8_t> bytes,
                                                          std::string label) {
    using Result = Outcome<AssetBundleArchive>;
    auto owned = std::make_unique<std::vector<uint8_t>>(std::move(bytes));
    if (owned->empty()) {
        return Result::Fail("bundle " + label + " is empty");
    }
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(owned->data(), owned->size(), 0, &error);
    if (source == nullptr) {
        std::string text = ZipErrorText(&error);
        zip_error_fini(&error);
        return Result::Fail("bundle " + label + ": " + text);
    }
    // Consistency checks make a cut or patched central directory fail here, not later.
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (archive == nullptr) {
        std::string text = ZipErrorText(&error);
        zip_source_free(source);
        zip_error_fini(&error);
        return Result::Fail("bundle " + label + " is not a valid zip archive: " + text);
    }
    zip_error_fini(&error);
    return Result::Ok(AssetBundleArchive(std::move(owned), std::unique_ptr<zip, ZipCloser>(archive),
                                         std::move(label)));
}

std::vector<std::string> AssetBundleArchive::EntryNames() const {
    std::vector<std::string> names;
    zip_int64_t count = zip_get_num_entries(archive_.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(archive_.get(), static_cast<zip_uint64_t>(i), 0);
        if (name == nullptr) {
            continue;
        }
        std::string text = name;
        if (!text.empty() && text.back() != '/') {
            names.push_back(std::move(text));
        }
    }
    return names;
}

bool AssetBundleArchive::Contains(const std::string& name) const {
    return zip_name_locate(archive_.get(), name.c_str(), 0) >= 0;
}

Outcome<std::vector<uint8_t>> AssetBundleArchive::Read(const std::string& name) const {
    using Result = Outcome<std::vector<uint8_t>>;
    zip_int64_t index = zip_name_locate(archive_.get(), name.c_str(), 0);
    if (index < 0) {
        return Result::Fail("bundle " + label_ + " has no entry " + name);
    }
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive_.get(), static_cast<zip_uint64_t>(index), 0, &stat) != 0 ||
        (stat.valid & ZIP_STAT_SIZE) == 0) {
        return Result::Fail("bundle " + label_ + ": cannot read entry " + name + ": " +
                            zip_strerror(archive_.get()));
    }
    zip_file_t* file = zip_fopen_index(archive_.get(), static_cast<zip_uint64_t>(index), 0);
    if (file == nullptr) {
        return Result::Fail("bundle " + label_ + ": cannot open entry " + name + ": " +
                            zip_strerror(archive_.get()));
    }
    // The recorded size is only a claim of the file: the buffer grows with what is
    // really read, and an entry past the cap is refused.
    if (stat.size > kMaxEntryBytes) {
        zip_fclose(file);
        return Result::Fail("bundle " + label_ + ": entry " + name + " claims " +
                            std::to_string(stat.size) + " bytes, more than the limit of " +
                            std::to_string(kMaxEntryBytes));
    }
    constexpr zip_uint64_t kChunk = 64 * 1024;
    std::vector<uint8_t> bytes;
    bytes.reserve(std::min<zip_uint64_t>(stat.size, kChunk));
    std::string failure;
    while (bytes.size() < stat.size) {
        size_t done = bytes.size();
        zip_uint64_t want = std::min<zip_uint64_t>(kChunk, stat.size - done);
        bytes.resize(done + want);
        zip_int64_t n = zip_fread(file, bytes.data() + done, want);
        if (n < 0) {
            failure = zip_file_strerror(file);
            break;
        }
        bytes.resize(done + static_cast<size_t>(n));
        if (n == 0) {
            failure = "entry ends early";
            break;
        }
    }
    if (failure.empty()) {
        // One more read reaches the end of the entry, where libzip checks the CRC.
        uint8_t extra = 0;
        zip_int64_t n = zip_fread(file, &extra, 1);
        if (n < 0) {
            failure = zip_file_strerror(file);
        } else if (n > 0) {
            failure = "entry is longer than its recorded size";
        }
    }
    int closed = zip_fclose(file);
    if (failure.empty() && closed != 0) {
        zip_error_t error;
        zip_error_init_with_code(&error, closed);
        failure = ZipErrorText(&error);
        zip_error_fini(&error);
    }
    if (!failure.empty()) {
        return Result::Fail("bundle " + label_ + ": entry " + name + " is damaged: " + failure);
    }
    return Result::Ok(std::move(bytes));
}

}  // namespace engine
