#include "engine/ui/Text.h"

namespace engine {

void Text::SetText(std::string text) {
    if (text == text_) {
        return;
    }
    text_ = std::move(text);
    if (onTextChanged) {
        onTextChanged(text_);
    }
}

}  // namespace engine
