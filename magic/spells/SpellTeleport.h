#pragma once
// Spell 30: the caster moves to the target point (normally a spell target marker). For the avatar
// the landing point is first pulled back toward the camera until its body fits there, and a probe
// of type 5775 placed at the destination may run triggers that forbid the jump (flag 753): "The
// spell mysteriously failed." Three effects play in turn: departure, travel, arrival; the caster is
// moved between the second and the third. result stays 0; stage 2 checks and departs, 3 travels,
// 5 moves and arrives, 7 waits for the arrival and ends.
//
// Saved layer, after the Spell record: u32 version 1 and 4 reserved u32.

#include "core/Vector3.h"
#include "magic/Spell.h"

#include <functional>
#include <optional>

class SpellTeleport : public Spell {
public:
    static constexpr int SpellNumber = 30;
    static constexpr int ProcType = 136;
    static constexpr int ProbeType = 5775;
    static constexpr int RefusedFlag = 752;
    static constexpr int VetoFlag = 753;
    // The landing search gives up after this many steps back.
    static constexpr int MaxLandingSteps = 256;

    SpellTeleport(Item* caster, Item* target, std::uint32_t castFlags, int castAnimation, int endCallbackIndex);
    // Blank, for loading.
    SpellTeleport();

    void run() override;
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;
    void saveState(SpellSnapshotNode&) override {}
    void restoreState(SpellSnapshotNode&) override {}

    // The avatar may not teleport while flag 752 is set (text 252 over it).
    static bool canCast(Item* caster, Item* target);

    // The landing search: from start, steps of half the radius back along the camera's unit
    // direction until fits answers true (that point), or until the point leaves the cone of cosine
    // 0.9 seen from the camera's reference point, stops moving, or MaxLandingSteps are taken (none).
    using SpotTest = std::function<bool(const Vector3& point)>;
    static std::optional<Vector3> searchLanding(Vector3 start, const Vector3& direction, const Vector3& reference,
                                                float radius, const SpotTest& fits);
    // The camera's view direction and reference point; tests put their own in place. Null restores
    // the spell view's.
    using CameraSource = bool (*)(Vector3& direction, Vector3& reference);
    static void setCameraSource(CameraSource source);
    using SpotProbe = bool (*)(const Vector3& point, float radius, float height);
    static void setSpotProbe(SpotProbe probe);

    static void registerClass();

private:
    bool findLandingPoint();
    bool vetoedAtDestination(Item* casterItem);
};
