// Round-trip cases of the mechanisms usecode starts on an item it is given: doors, levers, clocks,
// containers and the dungeon's traps.

#include "tests/shell/roundtrip/RoundTripCases.h"

#include "usecode/AnimateBellowsProcess.h"
#include "usecode/AnimateChestOfFourProcess.h"
#include "usecode/AnimateClockProcess.h"
#include "usecode/AnimatePortcullisProcess.h"
#include "usecode/AnimateWardrobeProcess.h"
#include "usecode/AnimateWindmill.h"
#include "usecode/AttracterRepellerProcess.h"
#include "usecode/AvatarProximityProcess.h"
#include "usecode/CloseDoorUsecode.h"
#include "usecode/FireBallProcess.h"
#include "usecode/FloatingItemProcess.h"
#include "usecode/GlobePedestalProcess.h"
#include "usecode/HangingItem.h"
#include "usecode/LeverAnimationProcess.h"
#include "usecode/MagicEyeProcess.h"
#include "usecode/OpenDoorUsecode.h"
#include "usecode/PuzzleTimerProcess.h"
#include "usecode/StoneBlockProcess.h"
#include "usecode/SwitchCameraProcess.h"
#include "usecode/UseButtonProcess.h"
#include "usecode/UseContainerProcess.h"
#include "usecode/UseMortarProcess.h"
#include "usecode/UseValveProcess.h"
#include "world/Item.h"

#include <memory>

namespace roundtrip {

namespace {


// A case that starts the class on a plain item of its own, as usecode does on the item used.
template <class P>
StateCase usedOn(std::string state)
{
    return {std::move(state), [](CaseWorld& w) { new P(CaseWorld::on(w.place(PlainType), w.avatar())); }};
}

// The puzzle timers' item type.
constexpr std::uint16_t PuzzleTimerType = 1094;

// A puzzle timer with its configuration word (a repeating cycle of 3 s, half of it on) armed as it
// comes into the fast area, whose handler starts it.
StateCase timerCycling()
{
    return {"cycling", [](CaseWorld& w) {
                Item* timer = w.place(PuzzleTimerType);
                if (!timer)
                    return;
                timer->setProperty(PuzzleTimerProcess::configProperty, (300 << 16) | (5 << 4) | 1);
                UsecodeArgs entered = CaseWorld::on(timer, w.avatar(), 1);
                timerEnteredFastArea(&entered);
            }};
}

// A mechanism of its own item type handled by its usecode handler (arg is the event's argument)
// once a frame has shown it, saved once a process of the class runs.
StateCase handledBy(std::string state, int procType, std::uint16_t itemType, void (*handler)(UsecodeArgs*),
                    std::int32_t arg = 0)
{
    auto handled = std::make_shared<bool>(false);
    return {std::move(state),
            [=](CaseWorld& w) {
                *handled = false;
                w.place(itemType);
            },
            [=](CaseWorld& w) {
                Item* mechanism = w.items().front().get();
                if (!*handled && mechanism && (mechanism->flags() & Item::flagShown)) {
                    UsecodeArgs args = CaseWorld::on(mechanism, w.avatar(), arg);
                    handler(&args);
                    *handled = true;
                }
                return *handled && processRuns(procType);
            },
            true};
}

} // namespace

std::vector<ClassCases> mechanismCases()
{
    return {
        {UseContainerProcess::type, {}, "open: on a plain item it ends before the save: it needs a container type"},
        {LeverAnimationProcess::type, {}, "open: its use handler on a shown item of its own type starts no process that is still running within 300 frames in the table's world (why not is not looked into yet)"},
        {UseValveProcess::type, {handledBy("turned", UseValveProcess::type, 3414, useValve)}},
        {OpenDoorUsecode::type,
         {usedOn<OpenDoorUsecode>("opening")}},
        {CloseDoorUsecode::type,
         {usedOn<CloseDoorUsecode>("closing")}},
        {AnimateBellowsProcess::type, {handledBy("pumped", AnimateBellowsProcess::type, 885, useBellows)}},
        {AnimateClockProcess::type, {}, "open: its fast-area handler on a shown item of its own type starts no process that is still running within 300 frames in the table's world (why not is not looked into yet)"},
        {UseMortarProcess::type,
         {},
         "its one state, waiting for the item to grind, holds the save lock: no save is taken while it runs"},
        {AnimateChestOfFourProcess::type,
         {},
         "only a saved game of the original records makes it: nothing in the game starts one, and the loaded one "
         "does nothing"},
        {AnimateWardrobeProcess::type, {handledBy("opening", AnimateWardrobeProcess::type, 2202, useWardrobe)}},
        {HangingItem::type, {usedOn<HangingItem>("swinging")}},
        {PuzzleTimerProcess::type, {timerCycling()}},
        {AnimatePortcullisProcess::type, {usedOn<AnimatePortcullisProcess>("moving")}},
        {StoneBlockProcess::type, {usedOn<StoneBlockProcess>("pushed")}},
        {AttracterRepellerProcess::type, {usedOn<AttracterRepellerProcess>("pulling")}},
        {FireBallProcess::type, {usedOn<FireBallProcess>("flying")}},
        {UseButtonProcess::type, {usedOn<UseButtonProcess>("pressed")}},
        {FloatingItemProcess::type, {usedOn<FloatingItemProcess>("floating")}},
        {AvatarProximityProcess::type, {usedOn<AvatarProximityProcess>("watching")}},
        {GlobePedestalProcess::type, {usedOn<GlobePedestalProcess>("turning")}},
        {MagicEyeProcess::type, {usedOn<MagicEyeProcess>("watching")}},
        {SwitchCameraProcess::type, {usedOn<SwitchCameraProcess>("switched")}},
        {AnimateWindmill::type, {usedOn<AnimateWindmill>("turning")}},
    };
}

} // namespace roundtrip
