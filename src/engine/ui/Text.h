#pragma once
// A UI text: what a label shows. The renderer reads the text, colour, font size and
// alignment inside the element's rectangle; the component itself only holds the data.

#include <functional>
#include <string>

#include "engine/ui/Graphic.h"

namespace engine {

// Where the text sits in its rectangle.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class Text : public Graphic {
public:
    const char* TypeName() const override { return "Text"; }

    const std::string& text() const { return text_; }
    // Setting the same text again is not a change.
    void SetText(std::string text);

    // Called after every change of the text (a headless run logs progress through it).
    std::function<void(const std::string&)> onTextChanged;

    int fontSize = 32;  // design units (pixels at the reference resolution)
    TextAnchor alignment = TextAnchor::MiddleCenter;
    std::string font;  // the font's asset name; empty for the default font

    // A text has no quad of its own: the renderer lays the glyphs out in the rectangle.
    void OnPopulateMesh(UiMesh&, const Rect&) const override {}

protected:
    // The glyphs' inputs, so that the canvas pass tells a renderer when to lay them out again.
    uint64_t MeshKey() const override;

private:
    std::string text_;
    uint64_t revision_ = 0;  // counts changes of text_
};

}  // namespace engine
