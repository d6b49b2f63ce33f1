#pragma once
// An image whose four corners each move by an offset of their own, so a rectangular
// picture can be drawn as any quadrilateral (a skewed or trapezoid panel). With every
// offset zero it draws exactly as a plain image.

#include "engine/core/Math.h"
#include "engine/ui/Image.h"

namespace luagame {

class UISkewImage : public engine::Image {
public:
    const char* TypeName() const override { return "UISkewImage"; }

    engine::Vector3 OffsetLeftButtom() const { return offsetLeftButtom; }
    engine::Vector3 OffsetRightButtom() const { return offsetRightButtom; }
    engine::Vector3 OffsetLeftTop() const { return offsetLeftTop; }
    engine::Vector3 OffsetRightTop() const { return offsetRightTop; }
    // Each stores the offset and rebuilds the graphic in the next canvas pass.
    void SetOffsetLeftButtom(engine::Vector3 v);
    void SetOffsetRightButtom(engine::Vector3 v);
    void SetOffsetLeftTop(engine::Vector3 v);
    void SetOffsetRightTop(engine::Vector3 v);

    // The offset of vertex `i` of the mesh: 0 bottom left, 1 top left, 2 top right, any
    // other bottom right (so every vertex of a sliced or tiled mesh from 3 on).
    engine::Vector3 GetOffsetVector(int i) const;

    // The image's own mesh with each vertex moved by its offset (x and y: this is a 2D
    // canvas); logs the rectangle's width.
    void OnPopulateMesh(engine::UiMesh& mesh, const engine::Rect& rect) const override;

    // In the image's local units; serialised, so templates can shape the image. A change
    // made straight to a field shows too: the offsets are part of the mesh's inputs.
    engine::Vector3 offsetLeftButtom{};
    engine::Vector3 offsetRightButtom{};
    engine::Vector3 offsetLeftTop{};
    engine::Vector3 offsetRightTop{};

protected:
    uint64_t MeshKey() const override;
};

}  // namespace luagame
