#pragma once
// The small rat (creature type 21): it never attacks. It forages for the nearest food item in
// reach, gnaws at it (the food's look changes after 10 s, it is eaten at 30 s), and drops it and
// scurries off when the avatar comes within 128 units or when someone uses it. Times are
// milliseconds of the system tick count.

#include "creatures/BeastCombatant.h"
#include "world/ItemHandle.h"

#include <cstdint>

class SmallRatCombatant : public BeastCombatant {
public:
    enum State : std::int32_t { Forage = 0, Eat = 2, Flee = 6, Dead = 7 };
    static constexpr int saveVersion = 1;
    static constexpr int IdleAnimation = 772;
    static constexpr int GnawedAppearance = 2418;
    static constexpr float AvatarNear = 128.0f;
    static constexpr std::int32_t SearchRange = 320;
    static constexpr int SearchLimit = 32;
    static constexpr std::uint32_t GnawedAfter = 10000;
    static constexpr std::uint32_t EatenAfter = 30000;

    explicit SmallRatCombatant(int npc);

    void die() override;
    void onUsed() override;
    void onAnimContact(int, int) override {}
    void onAnimEnd(int) override {}
    void onMoveDone(int value1, int value2, int blocked) override;
    bool save(std::FILE* stream = nullptr) const override;
    bool load(std::FILE* stream = nullptr) override;
    void resetCombatState() override;
    bool combatStep(std::uint32_t frameStep) override;
    std::int32_t loggedState() const override { return state; }

    // Stores the next state in nextState and answers it; an unknown current state is logged and
    // the last choice stands.
    std::int32_t chooseState();
    void goToFood();
    void eat();
    void playIdle();
    bool findFood();
    static bool isFoodType(int type);
    void playDeath();
    bool isNearTarget(float distance, const Vector3& point);
    bool isAvatarNear() const;
    static bool isKnownState(std::int32_t s);

    std::int32_t waitDuration = 0;
    std::uint32_t waitStart = 0;
    std::uint32_t eatStartTime = 0;
    std::uint8_t waitDone = 1;
    std::uint8_t eatStarted = 0;
    std::uint8_t eating = 0;
    std::int32_t previousState = Forage;
    std::int32_t state = Forage;
    std::int32_t nextState = Forage;
    ItemHandle food;
    Vector3 foodPosition;
    float reachSum = 24.0f;
    Vector3 foodItemPosition;

private:
    // The rat's model position: its controller's mesh position, else the body's.
    Vector3 modelPosition() const;
};
