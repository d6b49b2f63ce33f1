/*
 * Opens a zip archive held in memory and unpacks its entries on request. Opening finds the end
 * record, walks the central directory it points to, and checks each entry against its local
 * header, which leaves a list of entries with the offsets of their data. Reading looks a name up
 * in that list, copies or inflates the data, and then compares length and CRC with the recorded
 * ones. Offsets and lengths are checked at opening, so reading can rely on them; encryption,
 * compression method and the size limit are judged only when an entry is read.
 */
#include "engine/bundle/AssetBundleArchive.h"

#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>

namespace engine {

namespace {

// Signatures as little-endian numbers: 0x04034b50 stands in the file as the bytes 50 4b 03 04,
// which begin with "PK".
constexpr uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr uint32_t kCentralHeaderSignature = 0x02014b50;
constexpr uint32_t kEndSignature = 0x06054b50;
// Lengths of the fixed parts only; names, extra fields and comments follow them with lengths of
// their own.
constexpr size_t kLocalHeaderSize = 30;
constexpr size_t kCentralHeaderSize = 46;
constexpr size_t kEndSize = 22;
constexpr uint16_t kStored = 0;
constexpr uint16_t kDeflated = 8;
constexpr uint16_t kEncryptedFlag = 1;
constexpr uint16_t kZip64ExtraId = 0x0001;

// Little-endian reads, each within bounds the caller has checked.
uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
// Each byte is widened to unsigned before the shift, since a top byte of 0x80 or more shifted by
// 24 would not fit an int.
uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint64_t U64(const uint8_t* p) {
    return static_cast<uint64_t>(U32(p)) | static_cast<uint64_t>(U32(p + 4)) << 32;
}

// The end-of-central-directory record: the last one whose comment ends the file exactly.
std::optional<size_t> FindEnd(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < kEndSize) {
        return std::nullopt;
    }
    const size_t last = bytes.size() - kEndSize;
    // The comment's length is a 16-bit number, so the record starts at most 65535 bytes before
    // `last`. A file of 100 bytes has `last` at 78 and is searched down to 0.
    const size_t first = last > 0xffff ? last - 0xffff : 0;
    // The test comes before the decrement, so the loop visits `last` down to `first` inclusive and
    // ends cleanly even when `first` is 0.
    for (size_t at = last + 1; at-- > first;) {
        if (U32(&bytes[at]) == kEndSignature &&
            at + kEndSize + U16(&bytes[at + 20]) == bytes.size()) {
            return at;
        }
    }
    return std::nullopt;
}

// A zip64 extra field replaces, in order, each of the sizes and offset that reads all ones.
bool ApplyZip64Extra(const uint8_t* extra, size_t length, uint64_t& size, uint64_t& packed,
                     uint64_t& offset) {
    // Each extra field is a 2-byte id, a 2-byte length and then its content. `length` is what
    // remains, so the check below keeps a field from reaching past the end.
    while (length >= 4) {
        uint16_t id = U16(extra);
        size_t fieldLength = U16(extra + 2);
        if (fieldLength > length - 4) {
            return false;
        }
        if (id == kZip64ExtraId) {
            const uint8_t* p = extra + 4;
            size_t left = fieldLength;
            // Only the values that are all ones have 8 bytes in the field. If just the offset is,
            // the field's first 8 bytes are the offset, not the size.
            for (uint64_t* value : {&size, &packed, &offset}) {
                if (*value != 0xffffffffu) {
                    continue;
                }
                if (left < 8) {
                    return false;
                }
                *value = U64(p);
                p += 8;
                left -= 8;
            }
            return true;
        }
        extra += 4 + fieldLength;
        length -= 4 + fieldLength;
    }
    // With no zip64 field, a value still reading all ones has nothing to replace it, so the entry
    // is refused.
    return size != 0xffffffffu && packed != 0xffffffffu && offset != 0xffffffffu;
}

}  // namespace

AssetBundleArchive::AssetBundleArchive(std::unique_ptr<std::vector<uint8_t>> bytes,
                                       std::vector<Entry> entries, std::string label)
    : bytes_(std::move(bytes)), entries_(std::move(entries)), label_(std::move(label)) {
    index_.reserve(entries_.size());
    for (size_t i = 0; i < entries_.size(); ++i) {
        // emplace leaves an existing key alone, so the first of several entries with one name is
        // the one found.
        index_.emplace(entries_[i].name, i);
    }
}

// The defaulted moves are enough because entries refer to their data by offset and the index to
// entries by position, neither by address.
AssetBundleArchive::AssetBundleArchive(AssetBundleArchive&&) noexcept = default;
AssetBundleArchive& AssetBundleArchive::operator=(AssetBundleArchive&&) noexcept = default;
AssetBundleArchive::~AssetBundleArchive() = default;

// Opened at the end so that tellg gives the size. An empty file passes the read check and is
// reported by OpenBytes instead.
Outcome<AssetBundleArchive> AssetBundleArchive::OpenFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        return Outcome<AssetBundleArchive>::Fail("cannot open bundle file " + path.string());
    }
    // Sized once and read in one call, not a character at a time.
    const std::streamoff size = in.tellg();
    // tellg gives -1 on failure; the buffer then stays empty and the check after the read reports
    // the error.
    std::vector<uint8_t> bytes(size > 0 ? static_cast<size_t>(size) : 0);
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Fewer bytes than the size measured above, as when the file shrinks meanwhile, count as a
    // failed read.
    if (size < 0 || !in || in.gcount() != size) {
        return Outcome<AssetBundleArchive>::Fail("cannot read bundle file " + path.string());
    }
    return OpenBytes(std::move(bytes), path.string());
}

Outcome<AssetBundleArchive> AssetBundleArchive::OpenBytes(std::vector<uint8_t> bytes,
                                                          std::string label) {
    using Result = Outcome<AssetBundleArchive>;
    auto owned = std::make_unique<std::vector<uint8_t>>(std::move(bytes));
    const std::vector<uint8_t>& b = *owned;
    if (b.empty()) {
        return Result::Fail("bundle " + label + " is empty");
    }
    auto invalid = [&](const std::string& why) {
        return Result::Fail("bundle " + label + " is not a valid zip archive: " + why);
    };
    std::optional<size_t> end = FindEnd(b);
    if (!end) {
        return invalid("no end of central directory record");
    }
    const uint8_t* e = &b[*end];
    const uint16_t disk = U16(e + 4);
    const uint16_t directoryDisk = U16(e + 6);
    const uint16_t count = U16(e + 10);
    const uint32_t directorySize = U32(e + 12);
    const uint32_t directoryOffset = U32(e + 16);
    // The entries on this disk must equal the entries in total, or part of the directory would be
    // elsewhere.
    if (disk != 0 || directoryDisk != 0 || U16(e + 8) != count) {
        return invalid("archives split over several disks are not supported");
    }
    // All ones means that the real value is in a zip64 end record, which is not read here. An
    // archive of exactly 65535 entries is therefore refused too.
    if (count == 0xffff || directorySize == 0xffffffffu || directoryOffset == 0xffffffffu) {
        return invalid("zip64 archives with that many entries are not supported");
    }
    // Consistency checks make a cut or patched central directory fail here, not later.
    if (static_cast<uint64_t>(directoryOffset) + directorySize > *end) {
        return invalid("the central directory lies outside the archive");
    }
    std::vector<Entry> entries;
    entries.reserve(count);
    size_t at = directoryOffset;
    const size_t directoryEnd = static_cast<size_t>(directoryOffset) + directorySize;
    for (uint16_t i = 0; i < count; ++i) {
        // `at` never passes `directoryEnd`, because each step forward was checked against it, so
        // this subtraction cannot wrap. The length test must come before the signature is read.
        if (directoryEnd - at < kCentralHeaderSize || U32(&b[at]) != kCentralHeaderSignature) {
            return invalid("central directory entry " + std::to_string(i) + " is damaged");
        }
        const uint8_t* c = &b[at];
        const size_t nameLength = U16(c + 28);
        const size_t extraLength = U16(c + 30);
        const size_t commentLength = U16(c + 32);
        if (directoryEnd - at - kCentralHeaderSize < nameLength + extraLength + commentLength) {
            return invalid("central directory entry " + std::to_string(i) + " is cut");
        }
        Entry entry;
        // An encrypted entry is only marked here, so the rest of the bundle still opens; Read
        // refuses it.
        entry.encrypted = (U16(c + 8) & kEncryptedFlag) != 0;
        entry.method = U16(c + 10);
        entry.crc = U32(c + 16);
        entry.packedSize = U32(c + 20);
        entry.size = U32(c + 24);
        entry.localHeader = U32(c + 42);
        entry.name.assign(reinterpret_cast<const char*>(c + kCentralHeaderSize), nameLength);
        if (!ApplyZip64Extra(c + kCentralHeaderSize + nameLength, extraLength, entry.size,
                             entry.packedSize, entry.localHeader)) {
            return invalid("entry " + entry.name + " has a damaged zip64 field");
        }
        // Its local header must be there, name the same entry, and be followed by its data.
        const uint64_t local = entry.localHeader;
        // The order matters: the first test keeps the subtraction from wrapping, and the second
        // makes sure that the whole fixed header lies before the directory, so the signature can
        // be read.
        if (local > directoryOffset || directoryOffset - local < kLocalHeaderSize ||
            U32(&b[local]) != kLocalHeaderSignature) {
            return invalid("the local header of " + entry.name + " is missing");
        }
        // The local header has its own extra length, which may differ from the directory's, so the
        // data's start is worked out from here. A header at 100 with a 5-byte name and no extra
        // field puts the data at 135.
        const size_t localName = U16(&b[local + 26]);
        const size_t localExtra = U16(&b[local + 28]);
        const uint64_t data = local + kLocalHeaderSize + localName + localExtra;
        // The data has to end before the central directory. Once `data` is within bounds the local
        // name is too, and the lengths are compared before the bytes, so the comparison stays
        // inside the archive.
        if (data > directoryOffset || entry.packedSize > directoryOffset - data ||
            localName != nameLength ||
            !std::equal(entry.name.begin(), entry.name.end(),
                        reinterpret_cast<const char*>(&b[local + kLocalHeaderSize]))) {
            return invalid("the local header of " + entry.name + " does not match");
        }
        entry.localHeader = data;  // from here on, where the entry's data starts
        entries.push_back(std::move(entry));
        at += kCentralHeaderSize + nameLength + extraLength + commentLength;
    }
    return Result::Ok(AssetBundleArchive(std::move(owned), std::move(entries), std::move(label)));
}

std::vector<std::string> AssetBundleArchive::EntryNames() const {
    std::vector<std::string> names;
    for (const Entry& entry : entries_) {
        // Directory entries are left out of this list only; Contains and Read still find them by
        // name.
        if (!entry.name.empty() && entry.name.back() != '/') {
            names.push_back(entry.name);
        }
    }
    return names;
}

// The pointer refers into `entries_`, so it must not outlive the archive.
const AssetBundleArchive::Entry* AssetBundleArchive::Find(const std::string& name) const {
    auto found = index_.find(name);
    return found == index_.end() ? nullptr : &entries_[found->second];
}

bool AssetBundleArchive::Contains(const std::string& name) const {
    return Find(name) != nullptr;
}

Outcome<std::vector<uint8_t>> AssetBundleArchive::Read(const std::string& name) const {
    using Result = Outcome<std::vector<uint8_t>>;
    const Entry* entry = Find(name);
    if (entry == nullptr) {
        return Result::Fail("bundle " + label_ + " has no entry " + name);
    }
    // The recorded size is only a claim of the file: the buffer grows with what is
    // really read, and an entry past the cap is refused.
    if (entry->size > kMaxEntryBytes) {
        return Result::Fail("bundle " + label_ + ": entry " + name + " claims " +
                            std::to_string(entry->size) + " bytes, more than the limit of " +
                            std::to_string(kMaxEntryBytes));
    }
    auto damaged = [&](const std::string& why) {
        return Result::Fail("bundle " + label_ + ": entry " + name + " is damaged: " + why);
    };
    if (entry->encrypted) {
        return damaged("encrypted entries are not supported");
    }
    // OpenBytes has replaced the header's offset with that of the data, and has checked that
    // `packedSize` bytes follow.
    const uint8_t* data = bytes_->data() + entry->localHeader;
    std::vector<uint8_t> bytes;
    if (entry->method == kStored) {
        // Stored data is not compressed, so the two sizes must agree before `size` bytes are
        // copied.
        if (entry->packedSize < entry->size) {
            return damaged("entry ends early");
        }
        if (entry->packedSize > entry->size) {
            return damaged("entry is longer than its recorded size");
        }
        bytes.assign(data, data + entry->size);
    } else if (entry->method == kDeflated) {
        z_stream stream{};
        // Negative window bits select raw deflate, since zip entries carry no zlib header or
        // checksum. The CRC is checked separately at the end.
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
            return damaged("cannot start inflating");
        }
        // zlib's pointer is not const, but inflate does not write to its input.
        stream.next_in = const_cast<Bytef*>(data);
        // Entries are at most kMaxEntryBytes, so the packed size fits zlib's counter.
        stream.avail_in = static_cast<uInt>(
            std::min<uint64_t>(entry->packedSize, std::numeric_limits<uInt>::max()));
        constexpr size_t kChunk = 64 * 1024;
        // Reserves 64 KiB at most, so a large claimed size costs no memory until data really
        // arrives.
        bytes.reserve(static_cast<size_t>(std::min<uint64_t>(entry->size, kChunk)));
        std::string failure;
        int status = Z_OK;
        while (status != Z_STREAM_END) {
            size_t done = bytes.size();
            // `bytes` never grows past the recorded size, so the subtraction cannot wrap. An entry
            // of 150000 bytes is asked for as 65536, 65536 and 18928.
            size_t want = static_cast<size_t>(std::min<uint64_t>(kChunk, entry->size - done));
            if (want == 0) {
                // Room for one byte more tells a longer entry from one that ends here.
                uint8_t extra = 0;
                stream.next_out = &extra;
                stream.avail_out = 1;
                status = inflate(&stream, Z_NO_FLUSH);
                // The stream ended without using the spare byte, so the length is exact. An entry
                // of size 0 comes here on its first pass.
                if (status == Z_STREAM_END && stream.avail_out == 1) {
                    break;
                }
                failure = status == Z_DATA_ERROR  ? "invalid compressed data"
                          : stream.avail_out == 0 ? "entry is longer than its recorded size"
                                                  : "entry ends early";
                break;
            }
            bytes.resize(done + want);
            stream.next_out = bytes.data() + done;
            stream.avail_out = static_cast<uInt>(want);
            status = inflate(&stream, Z_NO_FLUSH);
            // `avail_out` is the room inflate left unused; cutting it off keeps only bytes really
            // written.
            bytes.resize(done + want - stream.avail_out);
            if (status == Z_STREAM_END) {
                break;
            }
            if (status != Z_OK) {
                // Z_BUF_ERROR means that no progress was possible. There was room for output, so
                // the input has run out.
                failure = status == Z_BUF_ERROR ? "entry ends early" : "invalid compressed data";
                break;
            }
        }
        // The loop breaks on failure and does not return, so zlib's state is released here in
        // either case.
        inflateEnd(&stream);
        // A stream can also end properly but too soon, which zlib does not count as an error.
        if (failure.empty() && bytes.size() < entry->size) {
            failure = "entry ends early";
        }
        if (!failure.empty()) {
            return damaged(failure);
        }
    } else {
        return damaged("compression method " + std::to_string(entry->method) + " is not supported");
    }
    uLong crc = crc32(0L, Z_NULL, 0);
    // Entries are at most kMaxEntryBytes, within one call's count.
    crc = crc32(crc, bytes.data(), static_cast<uInt>(bytes.size()));
    // Catches data that unpacked to the right length but with the wrong content. For an empty
    // entry the computed value is 0.
    if (crc != entry->crc) {
        return damaged("CRC error");
    }
    return Result::Ok(std::move(bytes));
}

}  // namespace engine
