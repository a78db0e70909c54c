#pragma once
// The 2D hit test: circle colliders on scene objects.
#include <vector>

#include "platform/core/engine.h"

namespace platform {

class CircleCollider2D : public Behaviour<CircleCollider2D> {
public:
    float radius = 0.5f;  // world units, around the object's world position
    void OnEnable() override;
    void OnDisable() override;
    ~CircleCollider2D() override;
    bool Contains(Vec2 world) const;
};

namespace physics2d {
// The active collider at a world point (the nearest centre when several overlap), or null.
CircleCollider2D* OverlapPoint(Vec2 world);
// The active colliders that the segment from `from` to `to` passes through, in the order it
// enters them (those holding `from` first, nearest centre first).
std::vector<CircleCollider2D*> OverlapSegment(Vec2 from, Vec2 to);
}  // namespace physics2d

}  // namespace platform
