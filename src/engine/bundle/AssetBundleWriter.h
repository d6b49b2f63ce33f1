#pragma once
// Builds an asset bundle (zip archive). The same entries give the same bytes: entries are
// written in sorted name order with a fixed time, fixed attributes and fixed compression,
// so a content hash only changes when the content does.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Outcome.h"

namespace engine {

class AssetBundleWriter {
public:
    // Adds or replaces the entry `name` (a relative name with "/" separators).
    void Add(const std::string& name, std::vector<uint8_t> bytes);
    void Add(const std::string& name, const std::string& text);

    // The archive's bytes, or an error when libzip fails.
    Outcome<std::vector<uint8_t>> Build() const;

private:
    std::map<std::string, std::vector<uint8_t>> entries_;
};

}  // namespace engine
