// An asset bundle file (a zip archive) as found in the data path. libzip itself is not
// instrumented, so raw bytes rarely get past its checks; an input whose first byte is odd
// instead builds a good archive from the rest (split at NUL bytes into alternating entry
// names and contents, up to the first "\xff\xff") and then overwrites 32-bit words of it
// at the offsets that follow (2 bytes offset, 4 bytes value each): sizes, offsets and
// CRCs that lie, in an archive that is otherwise whole.
#include <cstring>

#include "FuzzSupport.h"
#include "engine/bundle/AssetBundleArchive.h"
#include "engine/bundle/AssetBundleWriter.h"

namespace {

std::vector<uint8_t> PatchedArchive(const uint8_t* data, size_t size) {
    size_t split = size;
    for (size_t i = 0; i + 1 < size; ++i) {
        if (data[i] == 0xff && data[i + 1] == 0xff) {
            split = i;
            break;
        }
    }
    auto parts = fuzz::SplitAtNul(data, split);
    engine::AssetBundleWriter writer;
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (!parts[i].empty()) {
            writer.Add(parts[i], parts[i + 1]);
        }
    }
    auto built = writer.Build();
    if (!built.ok()) {
        return {};
    }
    std::vector<uint8_t> bytes = built.value();
    for (size_t i = split + 2; i + 6 <= size && !bytes.empty(); i += 6) {
        size_t offset = (data[i] | (data[i + 1] << 8)) % bytes.size();
        size_t n = std::min<size_t>(4, bytes.size() - offset);
        std::memcpy(bytes.data() + offset, data + i + 2, n);
    }
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    std::vector<uint8_t> bytes = (data[0] & 1) ? PatchedArchive(data + 1, size - 1)
                                               : std::vector<uint8_t>(data + 1, data + size);
    auto opened = engine::AssetBundleArchive::OpenBytes(std::move(bytes));
    if (!opened.ok()) {
        return 0;
    }
    const auto& bundle = opened.value();
    for (const auto& name : bundle.EntryNames()) {
        (void)bundle.Contains(name);
        (void)bundle.Read(name);
    }
    return 0;
}
