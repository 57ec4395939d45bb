#pragma once
// Gathers a fallen skeleton's eleven bones around its WAIST bone and flies them together into a
// living skeleton again, always NPC 203. It waits 15 to 30 s, claims one bone of each row of
// SkeletonPartTable within 512 units (retrying after 6 to 18 s while one is missing), flies every
// bone tumbling to the centre and from there, turning, to its place in an invisible rest-pose body,
// and then puts the new NPC 203 body where the waist lay. A claimed bone that goes, or leaves the
// fast area, ends it with the bones left lying, solid again.
//
// Saved layer, after the ItemProcess record: i32 version 2; per part its handle row, target
// position, start point, target and turn orientations (w first), spin axis, spin rate, moving
// target and phase byte (89 bytes); then timer, gathered, assembling, waist and body rows, centre
// and speed.

#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "creatures/humanoid/SkeletonPartTable.h"
#include "world/ItemProcess.h"

#include <array>
#include <cstdint>

class SkeletonReform : public ItemProcess {
public:
    static constexpr int ProcType = 55;
    static constexpr std::uint32_t RunMask = 42;
    static constexpr std::int32_t saveVersion = 2;
    static constexpr int reformedNpc = 203;
    static constexpr std::int32_t gatherRadius = 512;
    // Property of an item someone carries, drags or fades.
    static constexpr int busyProperty = 88;
    // A bone this close (world units) to a point is there.
    static constexpr float arriveDistance = 0.1f;

    struct Part {
        ItemHandle part;
        Vector3 targetPosition;
        Vector3 startPoint;
        Quaternion targetOrientation;
        Quaternion turnOrientation;
        Vector3 spinAxis;
        float spinRate = 0.0f; // radians a second
        Vector3 movingTarget;
        std::uint8_t secondPhase = 0;
    };

    // For loading: empty handles, no timer.
    SkeletonReform();
    // Bound to the WAIST bone; the first attempt after 15 to 30 s.
    explicit SkeletonReform(Item* waist);

    // A new re-forming for a WAIST bone that entered the fast area (usecode event 5 with 1); none
    // while one already runs on it.
    static SkeletonReform* startFor(Item* waist);

    void run() override;
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;

    // Claims a free bone of every row; false as soon as a row has no candidate.
    bool gatherParts();
    void startAssembling();
    // One frame's flight of ms; true when all eleven bones were at their places.
    bool stepAssembling(std::uint32_t ms);
    // The bones and the hidden body give way to the new NPC 203 body at the centre.
    void finish();

    std::array<Part, SkeletonPartTable::count> parts;
    std::int32_t timer = 0;
    std::uint8_t gathered = 0;
    std::uint8_t assembling = 0;
    ItemHandle waist;
    ItemHandle body;
    Vector3 centre;
    float speed = 0.0f; // units a millisecond

private:
    bool allPartsShown() const;
    void restoreSolidity();
};
