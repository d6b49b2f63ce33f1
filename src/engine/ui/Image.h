#pragma once
// A UI image: a sprite tinted by a colour, optionally filled only in part, as progress
// bars are. A sprite is set directly or by name; a name is resolved through the UI
// system's sprite resolver in the next canvas pass (and again whenever it changes).
// The override sprite, when set, is drawn instead of the sprite, which stays underneath.

#include <string>

#include "engine/bundle/Texture.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Image : public Graphic {
public:
    enum class FillMethod { Horizontal, Vertical, Radial360 };

    const char* TypeName() const override { return "Image"; }

    float fillAmount() const { return fill_amount_; }
    // Clamped to [0, 1]; NaN counts as 0.
    void SetFillAmount(float amount);

    // The sprite shown when no override is set; null when none or not resolved yet.
    const SpritePtr& sprite() const { return sprite_.sprite; }
    void SetSprite(SpritePtr sprite) {
        sprite_.Set(std::move(sprite));
        ++revision_;
    }
    // Its name: the sprite's own, or the one given to SetSpriteName.
    const std::string& spriteName() const { return sprite_.name; }
    void SetSpriteName(std::string name) {
        sprite_.SetName(std::move(name));
        ++revision_;
    }

    const SpritePtr& overrideSprite() const { return override_.sprite; }
    void SetOverrideSprite(SpritePtr sprite) {
        override_.Set(std::move(sprite));
        ++revision_;
    }
    const std::string& overrideSpriteName() const { return override_.name; }
    void SetOverrideSpriteName(std::string name) {
        override_.SetName(std::move(name));
        ++revision_;
    }

    // What is drawn: the override sprite if set, else the sprite; null draws the colour.
    const Sprite* activeSprite() const;

    bool filled = false;  // whether fillAmount cuts the image
    FillMethod fillMethod = FillMethod::Horizontal;

    // Vertices: lower left, upper left, upper right, lower right for a whole image; a
    // horizontal or vertical fill cuts the quad, a radial fill (clockwise from the top)
    // is a fan around the centre.
    void OnPopulateMesh(UiMesh& mesh, const Rect& rect) const override;

protected:
    uint64_t MeshKey() const override;

private:
    friend class UiSystem;
    // A sprite by pointer and name; a name without a pointer waits for resolution.
    struct SpriteSlot {
        std::string name;
        SpritePtr sprite;
        std::string tried;  // the name last looked up, so a failed one is not retried each pass
        uint64_t generation = 0;

        void Set(SpritePtr s);
        void SetName(std::string n);
    };
    // Looks names up through `resolve` (a SpriteResolver) where needed.
    template <class Resolve>
    void Resolve(SpriteSlot& slot, Resolve& resolve, uint64_t generation);

    // What the canvas pass reads every time comes first: the slots' contents change only
    // through the setters and Resolve, which count each change here, so an idle pass
    // reads this number and not the slots.
    uint64_t revision_ = 0;
    uint64_t resolved_revision_ = ~0ull;  // revision_ and generation of the last lookup
    uint64_t resolved_generation_ = 0;
    float fill_amount_ = 1;
    SpriteSlot sprite_, override_;
};

template <class R>
void Image::Resolve(SpriteSlot& slot, R& resolve, uint64_t generation) {
    if (slot.name.empty() || (slot.sprite && slot.sprite->name == slot.name)) {
        return;
    }
    if (slot.tried == slot.name && slot.generation == generation) {
        return;
    }
    slot.tried = slot.name;
    slot.generation = generation;
    slot.sprite = resolve ? resolve(slot.name) : nullptr;
    ++revision_;
}

}  // namespace engine
