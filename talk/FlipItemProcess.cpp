/*
 * Turns an item about its vertical axis, one eased step per run, with a seer's look, gesture and
 * card sounds started once at the beginning. The constructor only stores the values; the first run
 * calls begin, which records the heading that the steps are measured from. Time adds up in
 * elapsed, and the process ends itself through fail() when the duration is used up or the item is
 * no longer live.
 */
#include "talk/FlipItemProcess.h"

#include "core/Quaternion.h"
#include "core/Random.h"
#include "npc/NPCRecord.h"
#include "talk/PlaySoundProcess.h"
#include "talk/TalkWorld.h"
#include "world/Item.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace flipitemprocess {

constexpr float HeadTurnRate = 1.0472f;
constexpr int CloseGesture = 608;
constexpr int CloseVariants[3] = {608, 1105, 1106};
constexpr int OpenVariants[3] = {607, 1103, 1104};
constexpr std::uint32_t FrameMsWithoutClock = 16;

// The card's turn about the vertical axis (cards lie flat, turned only about it).
float headingOf(const Item& item)
{
    return item.getOrientation().getRotationZ();
}

} // namespace flipitemprocess

FlipItemProcess::FlipItemProcess(Item* item, float turn, float durationMs, NPCRecord* seerRecord, int seerGesture,
                                 int mode)
    : angle(turn), duration(durationMs), card(item), gesture(seerGesture), seer(seerRecord), soundMode(mode)
{
    setName("FlipItemProcess");
    setRunMask(63);
    procType = 0;
    addItem(item);
}

void FlipItemProcess::begin(Item* item)
{
    TalkWorld& world = TalkWorld::get();
    // The seer is optional: without one the card still turns and the sounds still play.
    Item* seerItem = seer ? seer->getItem() : nullptr;
    if (seerItem) {
        if (world.lookAtPoint)
            world.lookAtPoint(seerItem, static_cast<int>(duration), world.position(item));
        if (world.setHeadTurnRate)
            world.setHeadTurnRate(seerItem, flipitemprocess::HeadTurnRate);
    }
    startHeading = flipitemprocess::headingOf(*item);
    if (seerItem && world.hasAnimationController && world.hasAnimationController(seerItem) && world.startAnimation) {
        // Any gesture other than 608 takes the open set; one of the three variants is picked at
        // random.
        const int* variants = gesture == flipitemprocess::CloseGesture ? flipitemprocess::CloseVariants : flipitemprocess::OpenVariants;
        world.startAnimation(seerItem, variants[randomBelow(3)], 1.0f, nullptr, 0);
    }
    PlaySoundProcess::playCardSound(gesture == flipitemprocess::CloseGesture ? "Close" : "Open");
    PlaySoundProcess::playCardSound(soundMode == 1 ? "Reserved 0" : "Reserved 1");
}

void FlipItemProcess::run()
{
    Item* item = card.get();
    if (!Item::isLive(item)) {
        fail();
        return;
    }
    if (firstRun) {
        firstRun = false;
        begin(item);
    }
    const TalkWorld& world = TalkWorld::get();
    elapsed += static_cast<float>(world.frameMs ? world.frameMs() : flipitemprocess::FrameMsWithoutClock);
    // A duration of zero or less gives 1 at once, which avoids the division and finishes the turn
    // in a single step.
    const float t = duration > 0.0f ? std::min(elapsed / duration, 1.0f) : 1.0f;
    // The ease is slow at both ends: t = 0.25 gives about 0.15, t = 0.5 gives 0.5 and t = 1 gives
    // 1.
    const float eased = 1.0f - (std::cos(t * std::numbers::pi_v<float>) + 1.0f) / 2.0f;
    // Computed from the start heading each time, not from the last step, so rounding does not
    // build up.
    card.setOrientation(Quaternion::fromAxisLetter('Z', startHeading + angle * eased), false);
    if (t >= 1.0f)
        fail();
}
