#pragma once
// A pair of collision objects whose boxes overlap, listed in both objects' pair lists, and the
// contact state that caches the triangles of b's mesh near a.

#include <cstddef>
#include <cstdint>
#include <vector>


class CollisionObject;
class MeshBuffer;
struct WorldTriangle;

struct CandidateTriangle {
    int triangle = 0;
    const MeshBuffer* mesh = nullptr;
    bool sticky = false;
    // The triangle's box placed by b's world transform (lo x, y, z, hi x, y, z), kept by the fit
    // test under PairContact::placedSerial for the mesh revision it was worked out from (0: none).
    std::uint64_t placedRevision = 0;
    float placed[6] = {};
};

class PairContact {
public:
    static constexpr std::uint32_t FlagFinished = 0x1;
    static constexpr std::uint32_t FlagBlocking = 0x2;
    static constexpr std::uint32_t FlagExcluded = 0x20;

    // Zero box and hit fields, cursors 0, no candidates; excluded when a and b share a root.
    void reset();
    // Drops candidates that left the box, then follows a into b's sorted triangle lists.
    void refreshCandidates();
    bool finished() const { return flags & FlagFinished; }
    // True when the triangle's x and y bounds meet boxInB widened by 1.5 on x and y.
    bool triangleNearBox(const MeshBuffer& mesh, int triangle) const;
    // Lists b's triangle (keyed by its mesh and index) as a candidate once: false when it is
    // listed already (its sticky flag then stays as it was).
    bool addCandidate(const MeshBuffer* mesh, int triangle, bool sticky);
    // Tests a against b's triangles: bit 0x1 blocking overlap (the answer), with full also
    // recording the overlap as a contact of a.
    int test(bool full);

    CollisionObject* a = nullptr;
    CollisionObject* b = nullptr;
    // a's box in b's local space: minX, minY, maxX, maxY, minZ, maxZ.
    float boxInB[6] = {};
    std::int32_t cursors[4] = {};
    std::uint32_t flags = 0;
    // b's triangles near a, in the order found. Changed only by reset, addCandidate and
    // refreshCandidates, which keep count of the ones not sticky.
    std::vector<CandidateTriangle> candidates;
    // The last overlap found: triangle indices in b's (and a's) collision mesh, -1 for none.
    int hitTriangleB = -1;
    const MeshBuffer* hitMeshB = nullptr;
    int hitTriangleA = -1;
    const MeshBuffer* hitMeshA = nullptr;
    // The serial of b's noted transform the candidates' placed boxes were worked out under (0: none).
    std::uint64_t placedSerial = 0;

private:
    // How many candidates are not sticky: a refresh drops none of the others, and most lists hold
    // none but those.
    std::size_t loose_ = 0;

    // The part of refreshCandidates that follows a into b's mesh.
    void followIntoMesh();
    int shapeTouches(const WorldTriangle& triangle, int triangleIndex, const MeshBuffer* mesh);
    int meshTouches(const WorldTriangle& triangle, int triangleIndex, const MeshBuffer* mesh);
};

class CollisionPair {
public:
    // Orders a and b (the smaller or character shape first), links the pair at the head of both
    // objects' lists and resets its contact.
    static CollisionPair* create(CollisionObject* first, CollisionObject* second);
    // Removes the pair from both lists; a partner that was an object's support is cleared and the
    // object marked for a new support. Frees the pair and its contact.
    void unlinkAndFree();
    // The next pair in the list of object o (one of a, b).
    CollisionPair* nextOf(const CollisionObject* o) const { return o == a ? nextOfA : nextOfB; }
    CollisionObject* partnerOf(const CollisionObject* o) const { return o == a ? b : a; }

    PairContact contact;
    CollisionObject* a = nullptr;
    CollisionObject* b = nullptr;
    CollisionPair* nextOfA = nullptr;
    CollisionPair* nextOfB = nullptr;
};
