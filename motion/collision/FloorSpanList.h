#pragma once
// The surfaces met by one floor query under a character's cylinder: the floor found so far, the
// level the body stands on, and the surfaces above the body waiting in height order.

#include <algorithm>
#include <list>

#include "core/Vector3.h"

class Item;

class FloorSpanList {
public:
    struct Span {
        float top;
        float bottom;
        float slope;
        Vector3 normal;
        Item* item;
    };

    // probeZ: the base of the cylinder; height: the body height.
    FloorSpanList(float probeZ, float height);

    void add(float top, float bottom, float slope, const Vector3& normal, Item* item);

    const std::list<Span>& waiting() const { return spans_; }

    float floor = -1.0f;
    float standZ;
    float height;
    float probeZ;
    float slope = 0.0f;
    Vector3 normal{0.0f, 0.0f, 1.0f};
    Item* item = nullptr;

private:
    // Takes the surface as the floor or standing level reference: its item always, its slope and
    // normal when it rises more than 2 above reference or is flatter.
    void take(float top, float reference, float newSlope, const Vector3& newNormal, Item* newItem);
    std::list<Span> spans_;
};
