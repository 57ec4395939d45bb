#pragma once
// One end of a collision object's interval on the x or y axis, linked into that axis's sorted list.
// Keys are twice the widened integer coordinate, plus 1 for a minimum end, so at one coordinate a
// maximum end sorts before a minimum end and boxes that only touch do not overlap.

#include <cstdint>

class CollisionObject;

class CollisionEndpoint {
public:
    bool isMinimum() const { return key & 1; }
    // 0 for x, 1 for y.
    int axis() const;
    // Moves this end to its sorted place by exchanges with its neighbours, noticing where overlaps
    // begin and end: among equal keys a minimum end goes last and a maximum end first.
    void resort();
    // Exchanges this end with its successor, with the pair bookkeeping of the broadphase.
    void exchangeWithNext();
    // Exchanges this end with its successor in the list only, without pair bookkeeping.
    void swapWithNext();
    void unlink();
    // Links this end directly before / after other.
    void insertBefore(CollisionEndpoint* other);
    void insertAfter(CollisionEndpoint* other);
    // The pair bookkeeping of first and second trading places, first being before second: a
    // minimum end passing a maximum end finishes their pair, a maximum end passing a minimum end
    // begins it when the boxes overlap.
    static void crossed(const CollisionEndpoint& first, const CollisionEndpoint& second);

    std::int32_t key = 0;
    CollisionObject* owner = nullptr;
    CollisionEndpoint* next = nullptr;
    CollisionEndpoint* prev = nullptr;
};
