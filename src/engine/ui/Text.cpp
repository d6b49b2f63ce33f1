/*
 * Holds a label's text and folds the glyph inputs into one key, which the canvas pass compares to
 * detect changes.
 */
#include "engine/ui/Text.h"

#include <string_view>

namespace engine {

void Text::SetText(std::string text) {
    if (text == text_) {
        return;
    }
    text_ = std::move(text);
    ++revision_;
    // Runs last, so the listener sees the new text.
    if (onTextChanged) {
        onTextChanged(text_);
    }
}

uint64_t Text::MeshKey() const {
    uint64_t key = revision_ * 0x9e3779b97f4a7c15ull;
    key ^= static_cast<uint64_t>(static_cast<uint32_t>(fontSize)) << 8;
    key ^= static_cast<uint64_t>(alignment);
    if (!font.empty()) {
        key ^= std::hash<std::string_view>{}(font)*31;
    }
    return key;
}

}  // namespace engine
