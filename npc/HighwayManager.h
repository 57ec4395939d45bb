#pragma once
// The highway manager: up to 64 NPCs walking the edges of the highway network (highway.dat) at
// once. An NPC out of view moves by record position only, in steps of at most 512 units timed by
// its speed (steps per 14 seconds), dragging its world item along in its map's store; an NPC in
// view walks for real, a found-path leg to each point of the edge, with detours around what
// stopped a leg; its steps toward a point in a cell the fast area does not hold are off-screen ones. Arrival at the edge's to-node hands the NPC back to its schedule. Walks advance
// every second frame.
//
// Saved block: version 2, slot count, the slots in use (36 bytes each: flags, NPC, edge, point
// index, speed, timer, leg start x, y, z), the frame toggle, four zero words.
//
// With Q7_LOG the manager logs "highway: NPC <n> leg <edge>" when an on-screen leg starts and
// "highway: NPC <n> arrived" when a walk reaches its edge's to-node.

#include "core/Vector3.h"
#include "npc/HighwayNetwork.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

struct MovingNpcSlot {
    static constexpr std::uint32_t MoverRunning = 0x1;
    static constexpr std::uint32_t Alternate = 0x2;
    static constexpr std::uint32_t Detouring = 0x4;
    static constexpr int storedSize = 36;

    std::uint32_t flags = 0;
    std::int32_t npc = 0;
    std::int32_t edge = 0;
    std::int32_t pointIndex = 0;
    float speed = 0.0f;      // steps per 14 seconds, 1 to 30
    std::int32_t timer = 0;  // ms to the next off-screen step
    Vector3 legStart;        // where the last straight leg stopped
};

class HighwayManager {
public:
    static constexpr int maxSlots = 64;
    static constexpr std::uint32_t blockVersion = 2;
    static constexpr int stepCallback = 5;
    static constexpr int markerType = 1134;

    // Without a path the network is empty. A file that cannot be read is logged ("Error reading
    // local highway file!") and leaves the network empty.
    explicit HighwayManager(const std::string& networkPath = {});
    ~HighwayManager();
    HighwayManager(const HighwayManager&) = delete;
    HighwayManager& operator=(const HighwayManager&) = delete;

    HighwayNetwork& network() { return network_; }
    const HighwayNetwork& network() const { return network_; }

    // No NPC walks any more (a new game).
    void clearSlots();
    int findSlot(int npc) const;
    int findEdge(int from, int to) const { return network_.findEdge(from, to); }
    int findNode(int number) const { return network_.findNode(number); }
    std::int32_t edgeLength(int from, int to) const { return network_.edgeLength(from, to); }
    // Puts the NPC on the edge from..to taking duration seconds (0: 7.5 steps per 14 s) and takes
    // one step; the slot index, or -1 when the NPC is moved by another mover, every slot is in use
    // or there is no such edge (each logged). An NPC already walking keeps its slot.
    int startWalk(int npc, int from, int to, int duration, bool alternate);
    // Takes the NPC off the road; a running leg is cancelled through travelCancelCount.
    void stopWalk(int npc);
    // The per-frame step: every second call steps each slot not held by a running leg.
    void update();
    // A leg of the NPC ended, at its goal (arrived) or not.
    void onMoverEnded(int npc, bool arrived);
    void onStraightWalkEnded(int npc, bool arrived) { onMoverEnded(npc, arrived); }
    // Puts the NPC at the node at once (map 0: its present map).
    void placeAtNode(int npc, int node, int map);

    int slotCount() const { return slotCount_; }
    const MovingNpcSlot& slot(int i) const { return slots_[static_cast<std::size_t>(i)]; }
    std::int32_t frameToggle() const { return frameToggle_; }

    bool save(std::FILE* file) const;
    // False for another version, a slot count above 64, a slot naming an NPC outside the table,
    // an edge outside the network or a point index outside its edge, or a short block.
    bool load(std::FILE* file);

    // Frame callback entry 5: a leg goes on while the NPC's activityTimer is not 0.
    static void registerCallbacks();

    // The off-screen step toward (dx, dy) from the record position: the move and the step
    // fraction (1 for a full step of 512 along the main axis).
    static void offscreenStep(std::int32_t dx, std::int32_t dy, std::int32_t& moveX, std::int32_t& moveY,
                              float& fraction);
    // Speed of an edge walked in duration seconds.
    static float speedFor(std::int32_t length, int duration);

private:
    // One step of slot i; false when the slot was removed.
    bool step(int i);
    bool stepOffscreen(int i);
    bool stepInView(int i);
    void detourStep(int i);
    void startLeg(int i, const Vector3& goal, std::uint32_t flags, std::int32_t budget, bool keepHeight);
    // The slot reached its edge's to-node: removed, the schedule told.
    void arrive(int i);
    void removeSlot(int i);
    const HighwayNode* targetNode(const MovingNpcSlot& slot) const;
    // False when the fast area does not hold the cell of the slot's next point.
    bool targetHeld(const MovingNpcSlot& slot) const;

    HighwayNetwork network_;
    std::array<MovingNpcSlot, maxSlots> slots_{};
    std::int32_t slotCount_ = 0;
    std::int32_t frameToggle_ = 0;
    // Raised whenever slots are added or removed.
    std::uint32_t layoutChanges_ = 0;
};

// Published by the constructor; null while none exists.
extern HighwayManager* highwayManager;
