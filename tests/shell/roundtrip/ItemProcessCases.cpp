// Round-trip cases of the item behaviours: movers, turners, fades, timers and the processes usecode
// starts on an item.

#include "tests/shell/roundtrip/RoundTripCases.h"

#include "core/Vector3.h"
#include "motion/supports/NewFloatingLanthorn.h"
#include "motion/supports/PathPlatform.h"
#include "usecode/AbsItemMover.h"
#include "usecode/AutomaticDoorTimer.h"
#include "usecode/DelayConcealDestroy.h"
#include "usecode/DelayedItemTeleport.h"
#include "usecode/ExplosionProcess.h"
#include "usecode/FadeInItemProcess.h"
#include "usecode/FadeItem.h"
#include "usecode/FadeOutItemProcess.h"
#include "usecode/FireDamageProcess.h"
#include "usecode/FloatingItem.h"
#include "usecode/HeadTurnProcess.h"
#include "usecode/InvulnerabilityProcess.h"
#include "usecode/ItemMover.h"
#include "usecode/ItemTurner.h"
#include "usecode/NewItemMover.h"
#include "usecode/PathEggFollower.h"
#include "usecode/ScaleItem.h"
#include "usecode/SerpVenomEffect.h"
#include "usecode/SpecialTreasureProcess.h"
#include "usecode/Torch.h"
#include "usecode/WaitToCreate.h"
#include "usecode/WaitToHurl.h"
#include "world/Item.h"

#include <memory>

namespace roundtrip {

namespace {

// Serves both as the item that burns in the torch case and as the second item given to the fire
// damage case, 30 units from the first.
constexpr std::uint16_t TorchType = 2066;

// A turn started on a plain item once a frame has shown it (a turner ends on an item not shown),
// saved while it runs: a quarter turn about the item's own axis over four seconds.
StateCase turningOnceShown()
{
    // Both functions below capture the pointer by value, so they and any copies of the case share
    // one flag. A plain bool captured by value would give each its own copy, and the check would
    // not see the setup's reset.
    auto started = std::make_shared<bool>(false);
    // The first function sets the scene and the second tells whether the state to save has been
    // reached. The setup clears the flag first, so running the case again starts a new turner.
    return {"turning",
            [started](CaseWorld& w) {
                *started = false;
                // Only the item is made here. It becomes the front of the case's item list, which
                // is where the check looks for it.
                w.place(PlainType);
            },
            [started](CaseWorld& w) {
                // Looked up afresh on each call, because the list holds handles and not bare
                // pointers; the null test below covers an item that is gone.
                Item* turned = w.items().front().get();
                if (!*started && turned && (turned->flags() & Item::flagShown)) {
                    // The angle sits in the low bits and the second number from bit 11 up: 8 << 11
                    // is 16384, and with 90 the word is 16474. The two parts stay apart as long as
                    // the angle is below 2048.
                    new ItemTurner((8u << 11) | 90u, turned, 0);
                    *started = true;
                }
                // False until the item is shown and the turner started. The search is by class,
                // not by item, so any running turner would satisfy it. Once the turner has ended
                // this stays false, since the flag keeps a second one from being started.
                return *started && processRuns(ItemTurner::type);
            },
            true};
}

} // namespace

// Most cases just create the process and drop the pointer: the process table keeps track of it,
// which is how processRuns() can find the turner later. A new class needs its own entry here, with
// its type first and then its states.
std::vector<ClassCases> itemProcessCases()
{
    // An entry with an empty state list carries a text instead, saying why the class has no case.
    // Where a class behaves differently in two phases, each gets its own state: the fades are
    // started once with a delay of 5000 and once with 0.
    return {
        {ItemMover::type,
         {{"carrying an item to another",
           [](CaseWorld& w) { new ItemMover(0x10, w.place(PlainType), w.place(PlainType, 100, 0)); }},
          {"blocked and waiting", [](CaseWorld& w) {
               // Placed in a statement of its own, so it is surely the first item of the case.
               // Arguments within a single call may be evaluated in any order.
               Item* moved = w.place(PlainType, 0, 0, Item::flagSolid);
               // Stands halfway on the straight line from the moved item at 0 to the target at
               // 100. Both this item and the moved one are solid, which is what makes the way
               // blocked.
               w.place(PlainType, 50, 0, Item::flagSolid);
               // The two flags combine to 0x28. The target itself is a plain item without the
               // solid flag.
               new ItemMover(0x20 | 0x08, moved, w.place(PlainType, 100, 0));
           }}}},
        {AbsItemMover::type,
         {{"slow", [](CaseWorld& w) { new AbsItemMover(0x08, w.place(PlainType), false); }},
          {"fast", [](CaseWorld& w) { new AbsItemMover(0x08, w.place(PlainType), true); }}}},
        {ItemTurner::type, {turningOnceShown()}},
        {FloatingItem::type, {{"bobbing", [](CaseWorld& w) { new FloatingItem(0, w.place(PlainType)); }}}},
        {PathEggFollower::type, {}, "open: on a plain item it ends within the frames before the save: it needs a path of eggs to follow"},
        {FadeItem::type,
         {{"fading out", [](CaseWorld& w) { new FadeItem(w.place(PlainType), 2000, 0, 255, 0, 0); }},
          {"fading in to vanish", [](CaseWorld& w) { new FadeItem(w.place(PlainType), 2000, 255, 0, 1, 0); }}}},
        {ScaleItem::type,
         {{"growing", [](CaseWorld& w) {
              // Grows from scale 1 to scale 2 on each axis alike, so the item keeps its
              // proportions.
              new ScaleItem(w.place(PlainType), 2000, Vector3(1, 1, 1), Vector3(2, 2, 2), 0, 0);
          }}}},
        {WaitToCreate::type,
         {{"waiting", [](CaseWorld& w) { new WaitToCreate(w.place(PlainType), 0, w.at(40, 0), 0); }}}},
        {DelayConcealDestroy::type, {}, "open: on a plain item it ends within the frames before the save, handing the item to a mover"},
        {FadeOutItemProcess::type,
         {{"before its delay", [](CaseWorld& w) { new FadeOutItemProcess(1, 5000, w.place(PlainType), 50, 10000, 50); }},
          {"fading and sinking", [](CaseWorld& w) { new FadeOutItemProcess(3, 0, w.place(PlainType), 20, 0, 20); }}}},
        {FadeInItemProcess::type,
         {{"before its delay", [](CaseWorld& w) { new FadeInItemProcess(5000, 50, w.place(PlainType)); }},
          {"fading in", [](CaseWorld& w) { new FadeInItemProcess(0, 20, w.place(PlainType)); }}}},
        {SpecialTreasureProcess::type,
         {{"showing", [](CaseWorld& w) { new SpecialTreasureProcess(w.place(PlainType)); }}}},
        {NewItemMover::type,
         {{"sliding to a point", [](CaseWorld& w) { startItemMover(w.place(PlainType), w.at(60, 60, 10), 0.01f, 0); }},
          {"spinning", [](CaseWorld& w) {
               // Takes a vector with only a z part and the spin mode, where the sliding case above
               // names a point to reach.
               startItemMoverWithVelocity(w.place(PlainType), Vector3(0, 0, 1), 0.01f, NewItemMover::spin, 0.0f);
           }}}},
        {NewFloatingLanthorn::ProcType,
         {{"floating at home",
           [](CaseWorld& w) { NewFloatingLanthorn::start(w.place(PlainType, 0, 0, PathPlatform::flagBuildAtStart)); }}}},
        {AutomaticDoorTimer::type, {{"counting down", [](CaseWorld& w) { new AutomaticDoorTimer(w.place(PlainType)); }}}},
        {HeadTurnProcess::type,
         {{"turning the avatar's head", [](CaseWorld& w) { new HeadTurnProcess(w.avatar(), w.place(PlainType), 5000); }}}},
        {SerpVenomEffect::type, {{"on the avatar", [](CaseWorld& w) { new SerpVenomEffect(w.avatar()); }}}},
        {InvulnerabilityProcess::type,
         {{"keeping the avatar invulnerable", [](CaseWorld& w) { new InvulnerabilityProcess(w.avatar()); }}}},
        {WaitToHurl::type, {}, "open: on a plain item it ends within the frames before the save: it needs a hurling creature"},
        {Torch::type, {{"burning", [](CaseWorld& w) { new Torch(w.place(TorchType)); }}}},
        {FireDamageProcess::type,
         {{"burning an item", [](CaseWorld& w) { new FireDamageProcess(w.place(PlainType), w.place(TorchType, 30, 0)); }}}},
        {DelayedItemTeleport::type, {}, "open: on a plain item it ends within the frames before the save"},
        {ExplosionProcess::type, {{"exploding", [](CaseWorld& w) { new ExplosionProcess(w.place(PlainType)); }}}},
    };
}


} // namespace roundtrip
