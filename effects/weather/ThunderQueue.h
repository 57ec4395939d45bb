#pragma once
// Pending thunder, ordered by ascending time (clock units).

#include "core/Vector3.h"

#include <cstdint>
#include <list>

struct ThunderNode {
    std::int32_t time = 0;
    // Percent.
    float volume = 0.0f;
    Vector3 position;
};

class ThunderQueue {
public:
    // Inserted before the first node whose time is not smaller (equal times: the new one first).
    void queue(float volume, const Vector3& position, std::int32_t time);
    // Takes out the first node whose time lies before now on a clock that wraps after day units:
    // less than half a day before it, so that thunder due just before the wrap plays after it, and
    // thunder whose time wrapped past the end of the day waits for it.
    bool popDue(std::int32_t now, std::int32_t day, ThunderNode& node);
    void clear() { nodes_.clear(); }
    const std::list<ThunderNode>& nodes() const { return nodes_; }

private:
    std::list<ThunderNode> nodes_;
};
