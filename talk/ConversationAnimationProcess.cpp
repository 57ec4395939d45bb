/*
 * Plays the gestures of one conversation line, with one record per performer. setupFromLine fills
 * the records through playGesture, which only marks an animation as pending; run counts down the
 * delays and hands due animations to startGesture. End events come back through onAnimationEvent
 * to gestureEnded, which takes the next queued gesture or gives the speaker another talk idle. The
 * callbacks refer to this process, so terminate clears them before the records go.
 */
#include "talk/ConversationAnimationProcess.h"

#include "core/Random.h"
#include "npc/NPCActivityManager.h"
#include "npc/NPCRecord.h"
#include "talk/ConversationLine.h"
#include "talk/TalkWorld.h"
#include "world/Item.h"
#include "world/Type.h"

#include <algorithm>
#include <array>

namespace {

constexpr int PlainTalkIdle = 581;

// Picks of gestures with two or three animations; 0 in the third slot means two.
struct Pick {
    int gesture;
    std::array<int, 3> animations;
};

// Searched before fixedRows; no gesture number appears in both tables.
constexpr Pick picks[] = {
    {2, {260, 261, 0}},   {11, {265, 266, 0}},  {29, {279, 280, 0}},  {37, {283, 284, 285}},
    {42, {287, 288, 0}},  {53, {291, 292, 293}}, {57, {294, 295, 296}}, {65, {301, 302, 0}},
    {94, {309, 310, 0}},  {109, {324, 325, 0}},
};

struct Fixed {
    int first;
    int last;
    int animation;  // of the first; the rest follow on
};

// Ranges include both ends. Gesture 25 falls in the row 23 to 28, which starts at 273, and gives
// 273 + 2 = 275.
constexpr Fixed fixedRows[] = {
    {0, 0, 258},     {1, 1, 259},     {3, 3, 260},     {4, 4, 261},     {5, 5, 262},     {9, 9, 263},
    {10, 10, 264},   {12, 12, 266},   {13, 13, 265},   {14, 14, 268},   {15, 15, 267},   {16, 17, 270},
    {23, 28, 273},   {30, 30, 279},   {31, 31, 280},   {32, 32, 281},   {33, 33, 282},   {38, 38, 283},
    {39, 39, 284},   {40, 40, 285},   {41, 41, 286},   {43, 43, 287},   {44, 44, 288},   {45, 46, 289},
    {54, 56, 291},   {58, 63, 294},   {64, 64, 506},   {66, 66, 302},   {67, 67, 301},   {70, 70, 303},
    {88, 88, 340},   {89, 93, 304},   {95, 101, 309},  {103, 107, 317}, {110, 112, 324}, {113, 115, 850},
    {116, 116, 899}, {117, 119, 327}, {120, 120, 334}, {121, 121, 333}, {122, 122, 335}, {123, 123, 332},
    {124, 124, 331}, {125, 125, 555}, {126, 126, 579},
};

bool inRange(int a, int low, int high)
{
    return a >= low && a <= high;
}

bool seatedOrLying(int animation)
{
    return inRange(animation, 327, 335) || inRange(animation, 605, 608) || inRange(animation, 1103, 1108);
}

} // namespace

// Picks at random for gestures with several animations, otherwise computes the number from its
// range. A gesture in neither table, such as 6, gives the plain talk idle 581.
int ConversationAnimationProcess::gestureAnimation(int gesture)
{
    for (const Pick& pick : picks) {
        if (pick.gesture != gesture)
            continue;
        if (pick.animations[2] == 0)
            return pick.animations[randomBelow(10) < 5 ? 0 : 1];
        // A roll of 0 to 8 divided by 3 gives 0, 1 or 2, so each animation has an equal share and
        // the index stays inside the array.
        return pick.animations[static_cast<std::size_t>(randomBelow(9) / 3)];
    }
    for (const Fixed& row : fixedRows) {
        if (inRange(gesture, row.first, row.last))
            return row.animation + (gesture - row.first);
    }
    return PlainTalkIdle;
}

bool ConversationAnimationProcess::isTalkIdleAnimation(int animation)
{
    switch (animation) {
    case 113: case 116: case 316: case 330: case 581: case 606: case 1107: case 1108:
        return true;
    default:
        return false;
    }
}

// Chooses by character type first, then by the pose being played. A performer that is missing, not
// fast or without an animation controller gets 581 without further checks.
int ConversationAnimationProcess::chooseTalkIdle(Item* performer)
{
    const TalkWorld& world = TalkWorld::get();
    if (!performer || !world.fast(performer) || !world.hasAnimationController ||
        !world.hasAnimationController(performer))
        return PlainTalkIdle;
    const int type = performer->type();
    const Type* record = Type::get(type);
    if (type == 247)
        return 113;
    if (type == 172 || (record && record->baseType == 61))
        return 116;
    const int playing = world.currentAnimation ? world.currentAnimation(performer) : -1;
    // Must come before the seatedOrLying test, whose ranges contain these four numbers too and
    // would turn them all into 606.
    if (playing == 329 || playing == 330 || playing == 1107 || playing == 1108) {
        constexpr int seated[3] = {330, 1107, 1108};
        return seated[randomBelow(3)];
    }
    if (seatedOrLying(playing))
        return 606;
    return randomBelow(10) < 5 ? PlainTalkIdle : 316;
}

// Does nothing for a missing item, a record on another map or an item without an animation
// controller. Without a currentAnimation hook the number is -1, which matches no pose, so the idle
// is restarted.
void resetToIdleAnimation(NPCRecord* record)
{
    const TalkWorld& world = TalkWorld::get();
    Item* item = record ? record->getItem() : nullptr;
    if (!item || (world.currentMap && record->mapNumber != world.map()) || !world.fast(item) ||
        !world.hasAnimationController || !world.hasAnimationController(item))
        return;
    const int playing = world.currentAnimation ? world.currentAnimation(item) : -1;
    if (seatedOrLying(playing) || inRange(playing, 464, 466))
        return;
    if (world.restartIdleAnimation)
        world.restartIdleAnimation(item);
}

ConversationAnimationProcess::ConversationAnimationProcess(ConversationLine* spoken) : line(spoken)
{
    setName("ConversationAnimationProcess");
    setRunMask(63);
}

// Gives -1 without a line or a live speaker; setupFromLine then skips the closing talk idle.
int ConversationAnimationProcess::speakerKey() const
{
    const Item* speaker = line ? line->speaker.get() : nullptr;
    return speaker ? speaker->type() : -1;
}

ConversationAnimationProcess::SpeakerGesture* ConversationAnimationProcess::find(int key)
{
    auto it = std::find_if(records.begin(), records.end(), [key](const SpeakerGesture& r) { return r.key == key; });
    return it == records.end() ? nullptr : &*it;
}

// A new record goes to the front of the vector, which moves the others: pointers and references
// from find or an earlier make are invalid after a new key is added.
ConversationAnimationProcess::SpeakerGesture& ConversationAnimationProcess::make(int key)
{
    if (SpeakerGesture* record = find(key))
        return *record;
    records.insert(records.begin(), SpeakerGesture{});
    records.front().key = key;
    return records.front();
}

// Sorts the line's gestures by performer. One who already has a record gets the gesture queued; a
// new performer's first gesture becomes pending at once with its delay. The speaker is the
// exception when the first gesture is delayed: a talk idle starts and the gesture waits in the
// queue.
void ConversationAnimationProcess::setupFromLine()
{
    if (!line)
        return;
    const int speaker = speakerKey();
    for (int i = 0; i < line->getGestureCount(); ++i) {
        NPCRecord* performer = line->getGestureSpeaker(i);
        if (!performer)
            continue;
        const int key = performer->getIndex();
        const std::int32_t gesture = line->getGesture(i);
        const std::int32_t time = line->getGestureTime(i);
        if (SpeakerGesture* record = find(key)) {
            record->queue.emplace_back(gesture, time);
        } else if (time != 0 && key == speaker) {
            playGesture(performer->getItem(), -1, 0);
            // make also creates the record when playGesture returned early for a null item, so the
            // gesture is queued in any case.
            make(key).queue.emplace_back(gesture, time);
        } else {
            playGesture(performer->getItem(), gesture, time);
        }
    }
    // A speaker with no gesture of its own still gets a talk idle.
    if (speaker >= 0 && !find(speaker))
        playGesture(line->speaker.get(), -1, 0);
}

// Replaces the performer's pending animation and delay but leaves its queue and follow-up alone.
// Nothing is played here; startGesture does that from run.
void ConversationAnimationProcess::playGesture(Item* performer, std::int32_t gesture, std::int32_t time)
{
    if (!performer)
        return;
    const int animation = gesture == -1 ? chooseTalkIdle(performer) : gestureAnimation(gesture);
    SpeakerGesture& record = make(performer->type());
    record.pending = animation;
    // The roll of 0 to 39 gives a speed between 0.50 and 0.89, so repeated gestures vary in pace.
    record.speed = 0.50f + static_cast<float>(randomBelow(40)) / 100.0f;
    record.timeLeft = time;
}

// Tries to start an animation that run found due. The outcome decides whether it is retried: an
// early return for movement keeps it pending, while the later steps clear it even if the
// controller refused it.
void ConversationAnimationProcess::startGesture(SpeakerGesture& record, int animation)
{
    const TalkWorld& world = TalkWorld::get();
    NPCRecord* npc = getNpcRecord(record.key);
    Item* item = npc ? npc->getItem() : nullptr;
    // A character busy with an activity other than 0 or 1, and not held by a script, loses the
    // pending gesture instead of keeping it for later.
    if (npc && !npc->isScriptHeld() && npc->activityType != 0 && npc->activityType != 1) {
        record.pending = -1;
        return;
    }
    const bool poseBit = npc && (npc->stateFlags & NPCStateFlag::Inert);
    // Returns without clearing pending, so run tries again on its next pass until the movement is
    // idle. Characters with the Inert bit skip this wait.
    if (!poseBit && item && world.movementIdle && !world.movementIdle(item))
        return;
    if (item && world.fast(item) && !(npc && (npc->stateFlags & (NPCStateFlag::Inert | NPCStateFlag::PostureB)))) {
        const bool taken =
            world.startAnimation && world.startAnimation(item, animation, record.speed, this, record.key);
        // A refused start records -1, so no later end event can match it.
        record.played = taken ? animation : -1;
    }
    // The same function serves both slots; the number tells which of them to empty.
    if (record.pending == animation)
        record.pending = -1;
    else if (record.followUp == animation)
        record.followUp = -1;
}

void ConversationAnimationProcess::run()
{
    const TalkWorld& world = TalkWorld::get();
    const std::int32_t step = static_cast<std::int32_t>(world.frameMs ? world.frameMs() : 0);
    for (SpeakerGesture& record : records) {
        if (record.pending >= 0) {
            if (record.timeLeft > 0) {
                // With 40 ms left and 16 ms frames the rest is 24, 8, then -8, so the gesture
                // starts on the third run.
                record.timeLeft -= step;
                if (record.timeLeft > 0) {
                    // The follow-up fills the wait while the delayed gesture stays pending.
                    if (record.followUp >= 0)
                        startGesture(record, record.followUp);
                    continue;
                }
            }
            startGesture(record, record.pending);
        } else if (!record.queue.empty() && isTalkIdleAnimation(record.played)) {
            // Copied out because pop_front destroys the entry. The queue moves on while a talk
            // idle is playing, without waiting for its end event, and the gesture's delay counts
            // from here.
            const auto [gesture, time] = record.queue.front();
            record.queue.pop_front();
            NPCRecord* npc = getNpcRecord(record.key);
            playGesture(npc ? npc->getItem() : nullptr, gesture, time);
        }
    }
}

// The process pointer must be one of this class, as it is cast without a check. Other events and
// terminated processes are ignored.
void ConversationAnimationProcess::onAnimationEvent(Process* process, int key, int animation, int event)
{
    if (event != AnimationEndEvent || !process || process->hasFlag(FlagTerminated))
        return;
    static_cast<ConversationAnimationProcess*>(process)->gestureEnded(key, animation);
}

void ConversationAnimationProcess::gestureEnded(int key, int animation)
{
    SpeakerGesture* record = find(key);
    // Ignores the end of an animation that has since been replaced by another.
    if (!record || record->played != animation)
        return;
    NPCRecord* npc = getNpcRecord(key);
    Item* item = npc ? npc->getItem() : nullptr;
    if (!record->queue.empty()) {
        const auto [gesture, time] = record->queue.front();
        record->queue.pop_front();
        // Only the line's speaker returns to a talk idle; other performers with an empty queue get
        // no further animation from here.
        playGesture(item, gesture, time);
    } else if (key == speakerKey()) {
        // A delayed gesture still waiting keeps its place: the new talk idle only fills its wait.
        if (record->pending >= 0 && record->timeLeft > 0)
            record->followUp = chooseTalkIdle(item);
        else
            playGesture(item, -1, 0);
    }
}

// The callbacks are cleared first because the animation numbers needed for that are in the
// records. Only performers with a recorded start are touched.
void ConversationAnimationProcess::terminate()
{
    const TalkWorld& world = TalkWorld::get();
    for (const SpeakerGesture& record : records) {
        NPCRecord* npc = getNpcRecord(record.key);
        Item* item = npc ? npc->getItem() : nullptr;
        if (record.played >= 0 && world.fast(item) && world.clearAnimationCallback)
            world.clearAnimationCallback(item, record.played);
    }
    records.clear();
    Process::terminate();
}
