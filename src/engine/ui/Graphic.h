#pragma once
// Base of everything a canvas draws (images, texts): a colour, whether pointer events can
// hit it, and its mesh. The canvas pass rebuilds the mesh only when its inputs changed
// (rectangle, colour, sprite, fill) or SetVerticesDirty was called.

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/tween/ColorTarget.h"
#include "engine/ui/UiGeometry.h"

namespace engine {

class RectTransform;

struct UiVertex {
    Vector2 position;  // in the element's local space (relative to its pivot)
    Vector2 uv;        // texture coordinates, v up
    Color color;       // the graphic's colour (group alpha not applied)
};

// Triangles over the vertices; a quad is 0-1-2, 2-3-0 over lower left, upper left,
// upper right, lower right.
struct UiMesh {
    std::vector<UiVertex> vertices;
    std::vector<uint16_t> indices;
    void Clear() {
        vertices.clear();
        indices.clear();
    }
    void AddQuad(Rect r, Vector2 uvMin, Vector2 uvMax, Color color);
};

class Graphic : public Component, public ColorTarget {
public:
    bool WantsUpdate() const override { return false; }

    Color GetColor() const override { return color_; }
    void SetColor(Color color) override;

    bool raycastTarget = true;  // whether pointer events can hit it

    // Asks for a rebuild in the next canvas pass (a subclass whose shape changed).
    void SetVerticesDirty() { dirty_ = true; }
    // The mesh of the last canvas pass.
    const UiMesh& mesh() const { return mesh_; }
    RectTransform* rectTransform() const;

    // Builds the mesh for `rect` (local). The base draws one quad in the colour; a
    // subclass may call it and then move vertices.
    virtual void OnPopulateMesh(UiMesh& mesh, const Rect& rect) const;

protected:
    // Part of the mesh's inputs beyond rect and colour; a subclass overrides both.
    virtual uint64_t MeshKey() const { return 0; }

private:
    friend class UiSystem;
    // Rebuilds when needed; true when it did.
    bool RefreshMesh(const Rect& rect);

    // What every canvas pass reads comes first, in one cache line with the flag above;
    // the mesh last.
    bool dirty_ = true;  // set by a new colour too
    uint64_t mesh_key_ = 0;
    Color color_{1, 1, 1, 1};
    Rect mesh_rect_;
    UiMesh mesh_;
};

}  // namespace engine
