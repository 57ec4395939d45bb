/*
 * Holds a fixed list of hooks that may rightly be empty, each with the reason, and hands it out as
 * a read-only view. Nothing here sets or calls a hook: the entries are plain text, which a reader
 * can match against the hooks it finds unset. Two shared reasons cover the clock hooks, one for
 * clocks that tests replace and one for clocks that a scripted run sets.
 */
#include "shell/DefaultedHooks.h"

namespace defaultedhooks {

// A clock hook that only tests replace: unset, the reader takes the platform's tick count, which
// is the game's clock.
constexpr const char* TestClock = "a test's clock: unset, it reads the platform's tick count, the game's own clock";
// A part's clock: set only in a scripted run (shell/PartClocks), to the run's paced time.
constexpr const char* PartClock = "unset outside a scripted run, it reads the platform's tick count, the game's own "
                                  "clock; a scripted run sets it to its paced time (shell/PartClocks)";

// Table and member together name an entry, since one table can appear more than once: AvatarTorch
// is listed for its tickCount and again for its bearerTravelType. The compiler does not tie these
// strings to the real members, so a renamed hook needs its entry changed by hand. The order of the
// entries carries no meaning here.
constexpr DefaultedHook defaulted[] = {
    {"SoundSettings", "tickCount", TestClock},
    {"beast", "tickSource", PartClock},
    {"RoamingCombatant", "tickCount", PartClock},
    {"GoblinCombatant", "tickCount", PartClock},
    {"LicheCombatant", "tickCount", PartClock},
    {"MonsterCombatant", "tickCount", PartClock},
    {"AvatarTorch", "tickCount", PartClock},
    {"CombatSystem", "tickCount", PartClock},
    {"ContinuousBloodSpurt", "tickCount", PartClock},
    {"StrikeZoneDebug", "tickCount", TestClock},
    {"CameraEffectHooks", "now", PartClock},
    {"AvatarTorch", "bearerTravelType",
     "unset, the torch reads the travel type of the bearer's own movement controller, which is the game's answer"},
    {"BreastplateOfRegeneration", "frameMs",
     "unset, the breastplate takes the combat system's frame step, the frame's world step in the game"},
    {"MechanismHooks", "fireTrigger",
     "unset, a mechanism runs the item's trigger through the game's trigger system, which is what the game does"},
    {"MechanismHooks", "startGateEffect",
     "unset, a skygate starts spell effect 40 through the effects system's own factory, the game's effect"},
    {"TriggerEffectHooks", "seatOnMount",
     "unset, trigger effect 22 seats the avatar on the mount's attachment point itself, the game's own seat"},
    {"QOAnimCon", "tickSource", PartClock},
    {"QOMovementCon", "tickSource", PartClock},
    {"NewFloatingLanthorn", "tickSource", PartClock},
    {"DrawClock", "tickSource", PartClock},
    {"GameSetup", "managerObserver", "a test's observer of the managers made and released at start-up and shut-down"},
    {"SaveRoundTrip", "afterLoad", "a test's change made at a round trip's load, to show that the trip's checks find it"},
    {"gumps", "bitmapSource", "unset, gump art comes from the current bitmap manager, the game's own source"},
    {"", "logSink",
     "a test script's listener (Q7_SCRIPT waiting for log lines); without one the game keeps no log of these lines"},
    {"MovingSupport", "logHook",
     "unset, the moving supports' load reports go to the game's log (logMessage), where the game sends them"},
    {"HumanoidCombatant", "naturalStrike",
     "unset, a humanoid's natural blow takes the built-in strike over the combat system, the game's own blow"},
    {"HumanoidCombatant", "weaponStrike",
     "unset, a humanoid's blow with a weapon takes the built-in strike over the combat system, the game's own blow"},
    {"FrameMetrics", "metricsGump",
     "filled only while the setting DisplayMetrics (off by default) shows the game view's on-screen metrics line"},
};

} // namespace defaultedhooks

// The span points at a constant array with static storage, so it stays valid for the whole run and
// the caller owns nothing. Names should be compared as text, not by pointer.
std::span<const DefaultedHook> defaultedHooks()
{
    return defaultedhooks::defaulted;
}
