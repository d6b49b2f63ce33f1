#pragma once
// A UI text: what a label shows. Rendering reads the text, colour and font size; the
// component itself only holds the data.

#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/tween/ColorTarget.h"

namespace engine {

class Text : public Component, public ColorTarget {
public:
    const char* TypeName() const override { return "Text"; }
    bool WantsUpdate() const override { return false; }

    const std::string& text() const { return text_; }
    // Setting the same text again is not a change.
    void SetText(std::string text);

    Color GetColor() const override { return color_; }
    void SetColor(Color color) override { color_ = color; }

    // Called after every change of the text (a headless run logs progress through it).
    std::function<void(const std::string&)> onTextChanged;

    int fontSize = 32;  // pixels at the reference resolution

private:
    std::string text_;
    Color color_{1, 1, 1, 1};
};

}  // namespace engine
