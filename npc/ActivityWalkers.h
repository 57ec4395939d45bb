#pragma once
// The leaf activities that move an NPC about: wandering, loitering near home, patrolling along
// tagged markers (type 1134), patrols that pause at taken markers, pacing back and forth and
// walking to a marker. Each plans its next leg in update, which runs only while the NPC stands.
// Their state lives in the base's subclass words, so the base record saves it.

#include "npc/ActivityBase.h"

#include <cstdint>

class ActivityWander : public ActivityBase {
public:
    static constexpr int type = 22;
    ActivityWander();
    explicit ActivityWander(int npc);
    void update() override;
    virtual void pickNext();

    std::int32_t goalX() const { return words_[0]; }
    std::int32_t goalY() const { return words_[1]; }
    bool turnedBack() const { return words_[2] != 0; }

protected:
    void setGoal(std::int32_t x, std::int32_t y)
    {
        words_[0] = x;
        words_[1] = y;
    }
    // A step of distance units at the heading from the record position, truncated.
    void goalAtHeading(float heading, float distance, std::int32_t& x, std::int32_t& y) const;
    // The NPC's yaw: its controller's, 0 without one.
    float yaw() const;
};

class ActivityLoiter : public ActivityWander {
public:
    static constexpr int type = 23;
    static constexpr std::int32_t homeRadius = 320;
    ActivityLoiter();
    explicit ActivityLoiter(int npc);
    void update() override;
    void pickNext() override;
    // Home from the record's home position; the loiter timer back to 0.
    void refreshHome();

    std::int32_t homeX() const { return words_[3]; }
    std::int32_t homeY() const { return words_[4]; }
};

class ActivityPatrol : public ActivityBase {
public:
    static constexpr int type = 25;
    static constexpr std::int32_t markerRadius = 1280;
    ActivityPatrol();
    ActivityPatrol(int npc, bool noLoiter);
    void update() override;
    void onPathFailed() override;
    // The marker with the current tag, its position made the goal; false when there is none.
    bool findPatrolMarker();

    std::int32_t tag() const { return words_[2]; }
    bool loitering() const { return words_[3] != 0; }

private:
    void loiterStep();
};

class ActivityPace : public ActivityBase {
public:
    static constexpr int type = 26;
    ActivityPace();
    explicit ActivityPace(int npc);
    void update() override;
    void refreshPaceHeading();
    float paceHeading() const;
};

class ActivityPausingPatrol : public ActivityBase {
public:
    static constexpr int type = 193;
    ActivityPausingPatrol();
    explicit ActivityPausingPatrol(int npc);
    void update() override;
    void onPathFailed() override;

    std::int32_t tag() const { return words_[2]; }
    std::int32_t pauseTimer() const { return words_[3]; }

private:
    // The marker of the current tag near the NPC becomes the goal; false when there is none.
    bool lookUp();
    void pauseAt(const Item& marker);
    void advance();
};

class ActivityWalkToMarker : public ActivityBase {
public:
    static constexpr int type = 194;
    static constexpr int markerType = 5531;
    ActivityWalkToMarker();
    explicit ActivityWalkToMarker(int npc);
    void update() override;
    void onPathFailed() override { windingDown_ = 1; }
    void terminate() override;
};

// Steers a ship (the NPC's body is the platform of a moving support) from tagged marker to tagged
// marker through the support's commands.
class ActivityShipPatrol : public ActivityBase {
public:
    static constexpr int type = 181;
    static constexpr std::int32_t markerRadius = 2560;
    ActivityShipPatrol();
    explicit ActivityShipPatrol(int npc);
    void update() override;
    void terminate() override;
    bool findPatrolMarker();
    std::int32_t tag() const { return words_[2]; }
};

// The first marker of type 1134 among the items carrying the tag within radius of (x, y), shown or
// not; null when there is none.
Item* findTaggedMarker(int tag, std::int32_t x, std::int32_t y, std::int32_t radius);
