#pragma once
// Packaged content read through the engine's ContentReader: the same code path on every
// platform, only the root address differs (a folder on the desktop, "jar:file://...!/assets/"
// on Android). Reads complete on a later frame.

#include <string>

#include "content/PackagedContentSource.h"
#include "engine/io/ContentReader.h"

namespace content {

class ReaderContentSource : public PackagedContentSource {
public:
    // `rootAddress` ends in "/"; `reader` must outlive this source.
    ReaderContentSource(engine::ContentReader& reader, std::string rootAddress)
        : reader_(reader), root_(std::move(rootAddress)) {}
    void Read(const std::string& relativePath, ReadDone done) override;
    // A root without a scheme is a folder the reader reads as plain files.
    std::optional<std::filesystem::path> LocalFile(const std::string& relativePath) const override;

private:
    engine::ContentReader& reader_;
    std::string root_;
};

}  // namespace content
