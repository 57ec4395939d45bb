#pragma once
// Moving support type 1: a platform that follows a waypoint path on command, carrying its riders.
// Commands arrive as a word in item property 61 with item flag 0x10000 set.

#include "motion/supports/MovingSupport.h"
#include "motion/supports/WaypointPath.h"

class PathPlatform : public MovingSupport {
public:
    static constexpr std::int32_t typeNumber = 1;
    static constexpr std::uint32_t flagBuildAtStart = 0x4000;  // item flag read at creation
    static constexpr std::uint32_t flagRunning = 0x8000;
    static constexpr std::uint32_t flagCommand = 0x10000;
    static constexpr int variableProperty = 60;
    static constexpr int commandProperty = 61;
    // Sound categories: when started, and while running when no sound of the item plays.
    static constexpr const char* startSound = "Reserved 0";
    static constexpr const char* runningSound = "Spell FX 1";

    explicit PathPlatform(Item* platform);
    bool save(std::FILE* file) override;
    bool load(std::FILE* file) override;
    void update(float frameMilliseconds) override;
    // Registers the load constructor.
    static void registerLoader();

    // Obeys a command word on the item (run, end mode, speed, direction, tag offset).
    // started and stopped report the run bits, rebuilt a path built on the way.
    static void obeyCommand(WaypointPath& path, Item& item, std::int32_t& endMode, std::int32_t word,
                            bool& started, bool& stopped, bool& rebuilt);
    // The flags WaypointPath::advance takes for an end mode, with the end trigger.
    static int advanceFlags(std::int32_t endMode);
    // The path tag of the item: property 60, or its tag when that is 0, plus offset.
    static std::int32_t pathTag(const Item& item, std::int32_t offset);

    WaypointPath path;
    std::int32_t offPath = 0;
    Vector3 home;
    Vector3 returnStep;
    std::int32_t endMode = 1;
    Vector3 returnTarget;

private:
    PathPlatform();
};

// One frame of a path follower (platform or lantern): the next place along the path, or back
// toward it when off it. False when nothing should move this frame.
bool stepAlongPath(WaypointPath& path, Item& item, std::int32_t endMode, std::int32_t& offPath, Vector3& returnStep,
                   Vector3& returnTarget, float frameMilliseconds, float heave, Vector3& position,
                   Quaternion& orientation, bool& stopped);

// After loading: the return target of a follower that was off its path is not in its record; it is
// the path's place at the loaded progress (raised by heave), as it was when the follower left it.
void resumeReturnTarget(WaypointPath& path, std::int32_t& offPath, float heave, Vector3& returnTarget);
