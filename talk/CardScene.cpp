// The card scene of ConversationProcess: the reading's cards at the seer's table and the camera
// over the table.
#include "talk/ConversationProcess.h"

#include "core/Quaternion.h"
#include "core/WorldPoint.h"
#include "npc/NPCRecord.h"
#include "talk/ChangeAppearanceProcess.h"
#include "talk/FlipItemProcess.h"
#include "talk/MoveCardProcess.h"
#include "talk/PlaySoundProcess.h"
#include "talk/TalkWorld.h"
#include "world/Item.h"

#include <numbers>

namespace {

// Indexed by virtue, 0 to 7; cardAppearance checks the range before reading.
constexpr int Faces[8] = {3279, 3277, 3284, 3281, 3282, 3278, 3283, 3280};
constexpr int TranslucencyProperty = 32;
constexpr int Opaque = 255;
constexpr int FadeMs = 4000;
constexpr int FadeKeepsItem = 0;
constexpr int FadeTakesOut = 9;
// Two flag bits that fadeItemIn clears together before it places the item again.
constexpr std::uint32_t OutOfScene = 0x40100;
constexpr float FlipMs = 1400.0f;
constexpr float MoveMs = 4000.0f;
constexpr int CloseGesture = 608;
constexpr int OpenGesture = 607;
constexpr int HoldUntilReleased = 0x20;
constexpr float TableCameraDrop = 64.0f;
constexpr float Pi = std::numbers::pi_v<float>;
constexpr float DegToRad = Pi / 180.0f;

bool isVirtue(int v)
{
    return v >= 0 && v < 8;
}

// Returns null when the item is not live or the fade hook is unset, so the lists built in
// showCards can contain null entries.
Process* fade(Item* item, int from, int to, int endAction)
{
    const auto hook = TalkWorld::get().fadeItem;
    return hook && Item::isLive(item) ? hook(item, FadeMs, from, to, endAction) : nullptr;
}

} // namespace

// Any number outside 0 to 7 gives 0 rather than an appearance.
int ConversationProcess::cardAppearance(int virtue)
{
    return isVirtue(virtue) ? Faces[virtue] : 0;
}

// Clears the out-of-scene flags first, then places the item again at its own position and
// orientation, and last fades from 255 down to the item's own translucency property, so a partly
// translucent item ends at its usual value.
Process* ConversationProcess::fadeItemIn(Item* item)
{
    if (!Item::isLive(item))
        return nullptr;
    item->setFlags(item->flags() & ~OutOfScene);
    ItemHandle handle(item);
    handle.place(item->getWorldPosition(), item->getOrientation(), false);
    return fade(item, Opaque, handle.getProperty(TranslucencyProperty), FadeKeepsItem);
}

// The reverse of fadeItemIn: starts at the item's own translucency and ends at 255. The
// out-of-scene flags are not set here; the end action is passed to the fade hook instead.
Process* ConversationProcess::fadeItemOut(Item* item)
{
    if (!Item::isLive(item))
        return nullptr;
    return fade(item, ItemHandle(item).getProperty(TranslucencyProperty), Opaque, FadeTakesOut);
}

// Shows the cards for two virtues, or takes them away when either number is outside 0 to 7. Both
// cards must be found nearby, otherwise nothing changes, cardsShown included. The steps are
// created first and then queued, so the order within each list, not the order of creation, sets
// the sequence.
void ConversationProcess::showCards(int a, int b)
{
    Item* cardA = findNearbyItemOfType(CardAType, CardATag);
    Item* cardB = findNearbyItemOfType(CardBType, CardBTag);
    if (!cardA || !cardB)
        return;
    NPCRecord* seer = participants[0];
    // The chain runs the list from its last entry to its first.
    auto queue = [this](std::initializer_list<Process*> list) {
        for (Process* p : list)
            addExtraProcess(p);
    };
    if (isVirtue(a) && isVirtue(b)) {
        // The faces are crossed: card A shows virtue b and card B virtue a. With a = 2 and b = 5,
        // card A gets 3278 and card B 3284.
        Process* faceA = new ChangeAppearanceProcess(cardA, cardAppearance(b));
        Process* faceB = new ChangeAppearanceProcess(cardB, cardAppearance(a));
        if (!cardsShown) {
            // Card A's fade and sound are left out of the queue below, so the chain does not wait
            // for them.
            fadeItemIn(cardA);
            new PlaySoundProcess(cardA, 0);
            Process* fadeB = fadeItemIn(cardB);
            Process* soundB = new PlaySoundProcess(cardB, 0);
            Process* flipA = new FlipItemProcess(cardA, Pi, FlipMs, seer, CloseGesture, 2);
            Process* flipB = new FlipItemProcess(cardB, -Pi, FlipMs, seer, OpenGesture, 2);
            // Read from the end: card B's sound and fade, both new faces, then the flips of B and
            // A. The faces are therefore set before the cards turn.
            queue({flipA, flipB, faceA, faceB, fadeB, soundB});
            cardsShown = 1;
        } else {
            Process* backA = new FlipItemProcess(cardA, Pi, FlipMs, seer, CloseGesture, 1);
            Process* backB = new FlipItemProcess(cardB, -Pi, FlipMs, seer, OpenGesture, 1);
            Process* turnA = new FlipItemProcess(cardA, -Pi, FlipMs, seer, CloseGesture, 2);
            Process* turnB = new FlipItemProcess(cardB, Pi, FlipMs, seer, OpenGesture, 2);
            // The appearance changes sit between two pairs of flips. Each card turns by Pi one way
            // and by Pi the other, so it ends in the pose it started from.
            queue({backA, backB, faceA, faceB, turnA, turnB});
        }
        return;
    }
    // Cleared so that the next call with two virtues fades the cards in again instead of only
    // turning them.
    cardsShown = 0;
    Process* fadeA = fadeItemOut(cardA);
    Process* soundA = new PlaySoundProcess(cardA, 1);
    Process* fadeB = fadeItemOut(cardB);
    Process* soundB = new PlaySoundProcess(cardB, 1);
    if (!isVirtue(a) && isVirtue(b)) {
        Process* moveA = new MoveCardProcess(cardA, cardB, MoveMs, 0);
        Process* flipB = new FlipItemProcess(cardB, -Pi, FlipMs, seer, OpenGesture, 1);
        // Read from the end: card B is flipped and faded with its sound, then card A moves and
        // fades. The next branch mirrors this with the cards exchanged.
        queue({fadeA, soundA, moveA, fadeB, soundB, flipB});
    } else if (isVirtue(a) && !isVirtue(b)) {
        Process* moveB = new MoveCardProcess(cardB, cardA, MoveMs, 0);
        Process* flipA = new FlipItemProcess(cardA, Pi, FlipMs, seer, CloseGesture, 1);
        queue({fadeB, soundB, moveB, fadeA, soundA, flipA});
    } else {
        Process* flipA = new FlipItemProcess(cardA, Pi, FlipMs, seer, CloseGesture, 1);
        Process* flipB = new FlipItemProcess(cardB, -Pi, FlipMs, seer, OpenGesture, 1);
        queue({fadeB, soundB, fadeA, soundA, flipB, flipA});
    }
}

// Aims the camera at the nearby table with the given tag. Without such a table it returns early
// and leaves cameraHold as it was.
void ConversationProcess::startTableCamera(int tag, int durationMs, int flags)
{
    Item* table = findNearbyItemOfType(TableType, tag);
    if (!table)
        return;
    int heading = 0, pitch = 0, roll = 0;
    table->getOrientation().getEulerDegrees(heading, pitch, roll);
    // Turns the heading to the opposite side: a table at 270 degrees gives 450 % 360 = 90. The
    // pitch is negated to match.
    const float cameraHeading = static_cast<float>((heading + 180) % 360) * DegToRad;
    const float cameraPitch = static_cast<float>(-pitch) * DegToRad;
    // Only the low 16 bits of the property are the distance; the upper bits are masked off.
    const float distance = static_cast<float>(ItemHandle(table).getProperty(CardDistanceProperty) & 0xFFFF);
    TalkWorld& world = TalkWorld::get();
    Vector3 at = world.position(table);
    at.z -= TableCameraDrop;
    if (world.startItemCamera)
        world.startItemCamera(at, cameraHeading, cameraPitch, distance, durationMs, flags | HoldUntilReleased, table);
    cameraHold = 1;
}
