#pragma once
// Spell 23: the caster aims a jet of fire by picking points in the view. After the cast effect the
// spell takes the camera's scripted control and sleeps until the player picks; each picked point
// marker (type 1782) becomes the aim of its companion StaticFlameThrower, which starts a flame
// burst from the caster's right hand toward it on every frame, for at most 3000 ms of game time or
// until the caster's mana is below 1. A pick of another item leaves the aim as it was; a cancel
// resumes the spell without one. A marker replaced as the aim is destroyed, the last one with the
// spell. Neither process is saved (procType 0). The caster is tested at each use: a spell whose
// caster is gone ends at its next run.

#include "magic/Spell.h"
#include "world/ItemHandle.h"
#include "world/ItemProcess.h"

#include <cstdint>

class Process;

class SpellFlameThrower : public Spell {
public:
    static constexpr int SpellNumber = 23;
    static constexpr int CastVariant = 2;
    // The argument the spell hands the camera with its scripted control.
    static constexpr std::int32_t ScriptedArgument = 2;

    // The camera controller's scripted control as the spell aims through it. begin hands the
    // camera to the process, which stays suspended until the player's pick (the selection then
    // holds the picked item) or cancel resumes it. The game binds these; unbound, the camera is
    // never scripted, has no selection, and begin and end do nothing.
    struct Camera {
        bool (*isScripted)() = nullptr;
        void (*begin)(Process* controller, std::int32_t mode, std::int32_t argument) = nullptr;
        void (*end)() = nullptr;
        Item* (*selection)() = nullptr;
    };
    static void setCamera(const Camera& camera);
    static const Camera& boundCamera();

    SpellFlameThrower(Item* caster, Item* target, std::uint32_t castFlags, int castAnimation, int endCallbackIndex);
    // Ends the scripted control and the companion, holds the cast pose and runs the end callback.
    ~SpellFlameThrower() override;

    static void registerClass();

    void run() override;
    // Destroys the companion's aim marker when the spell no longer holds it as its target.
    void terminate() override;
    void onCastContact(int, int) override {}
    void onCastAnimationEnd(int) override {}
    void saveState(SpellSnapshotNode&) override {}
    void restoreState(SpellSnapshotNode&) override {}

    int getCompanionPid() const { return companionPid; }

private:
    // Aims by the view's selection; a marker that is neither the new selection nor the aim (the
    // cast's, or one a newer pick replaced) is destroyed.
    void aim();
    static bool isMarker(const Item* item);

    std::int32_t companionPid = -1;
};

// The flame of spell 23: bursts from the caster's right hand toward the aim point, each with a
// fresh damage roll, until its time or the caster's mana runs out; then it asks its owner to end on
// every step until the owner's end ends it too. Its item list stays empty.
class StaticFlameThrower : public ItemProcess {
public:
    static constexpr std::uint32_t DurationMs = 3000;
    static constexpr int BurstVariant = 3;

    StaticFlameThrower(Item* caster, int ownerPid);
    ~StaticFlameThrower() override;

    void run() override;
    void setTarget(const ItemHandle& item) { target = item; }

    const ItemHandle& getTarget() const { return target; }
    std::uint32_t getElapsedMs() const { return elapsedMs; }
    int getOwnerPid() const { return ownerPid; }

private:
    std::uint32_t flameDurationMs = DurationMs;
    std::uint32_t elapsedMs = 0;
    std::int32_t effectNumber = SpellFlameThrower::SpellNumber;
    ItemHandle caster;
    ItemHandle target;
    std::int32_t ownerPid = -1;
};
