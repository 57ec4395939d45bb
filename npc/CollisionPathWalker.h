#pragma once
// The pathfinder's walker bound to an NPC's collision object, fetched again from the NPC's shown
// item whenever it is asked for, so that a body that left and came back is found again.

#include "npc/PathWalker.h"

class CollisionObject;

class CollisionPathWalker : public PathWalker {
public:
    explicit CollisionPathWalker(int npc) : npc_(npc) {}

    bool present() override { return object() != nullptr; }
    float shapeRadius() const override;
    float reachRadius() const override;
    bool probe(const Vector3& point, float radius, float& height, float& slope) override;
    Vector3 previousPosition() const override;
    void setWatchedType(std::int32_t type) override;
    bool touchesWatched() const override;
    void clearTouch() override;
    void setOwner(void* pathfinder) override;
    void* owner() const override;

private:
    // The collision object of the NPC's item shown in the fast area, or null.
    CollisionObject* object() const;

    int npc_;
};
