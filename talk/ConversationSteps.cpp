// The step protocol of ConversationProcess: waiting for awaited characters, ending, and chaining
// what a step queued.
#include "talk/ConversationProcess.h"

#include "core/CrashBox.h"
#include "npc/NPCActivityManager.h"
#include "npc/NPCRecord.h"
#include "talk/CheckInputProcessor.h"
#include "talk/DestinationRequest.h"
#include "talk/LineRequest.h"
#include "talk/SayProcess.h"
#include "talk/TalkWorld.h"
#include "talk/TopicsProcessor.h"
#include "talk/TypedAnswerRequest.h"
#include "world/Item.h"

namespace {

// Time added per pass when the world offers no frame clock, so that the wait in isWaiting still
// reaches its limit.
constexpr std::uint32_t PassMsWithoutClock = 16;

bool holds(const NPCRecord& record)
{
    return record.activityType == NPCActivityManager::conversationHold;
}

bool onCurrentMap(const NPCRecord& record)
{
    const TalkWorld& world = TalkWorld::get();
    // Without a currentMap hook, every record counts as being on the current map.
    return !world.currentMap || record.mapNumber == world.map();
}

} // namespace

// One pass of the talk: wait, clear what the previous step left, run the step for the current
// state, then chain what it queued. The step must come after checkEnded, which would otherwise
// throw away the new lines.
void ConversationProcess::run()
{
    if (isWaiting())
        return;
    // endStep sets this state when it asks for the destination input. Finding it unchanged here
    // means the input finished without choosing a branch.
    if (state == AwaitingDestination) {
        logOnce(1u << 7, "got no answer from its destination input; the talk ends");
        state = 0;
    }
    if (checkEnded())
        return;
    logStep();
    if (!step(state)) {
        logOnce(1u << 3, "has no case for its state; the talk ends");
        // State 0 takes effect on a later pass, in checkEnded; endStep still chains what the step
        // had queued.
        state = 0;
    }
    endStep();
}

void ConversationProcess::logStep() const
{
    logMessage("talk: %s state %d", getName(), static_cast<int>(state));
}

// True tells run to do nothing more in this pass: the process has failed, is still waiting, or has
// just finished waiting and chained its queue here.
bool ConversationProcess::isWaiting()
{
    TalkWorld& world = TalkWorld::get();
    NPCRecord* npc = participants[0];
    NPCRecord* avatar = avatarRecord();
    if (!npc || npc->hitPoints == 0 || !avatar || avatar->hitPoints == 0) {
        fail();
        return true;
    }
    // The ObjectRecord participant is exempt from the map test.
    if (npc->getIndex() != ObjectRecord && !onCurrentMap(*npc)) {
        fail();
        return true;
    }
    // Once staged, the avatar is expected to be in this hold, so the test applies only before
    // that.
    if (!staged && holds(*avatar)) {
        fail();
        return true;
    }
    if (triggerCamera) {
        if (world.scriptedCameraRunning && world.scriptedCameraRunning())
            return true;
        triggerCamera = 0;
        if (world.setPointerMode)
            world.setPointerMode(1);
    }
    if (awaitedCount == 0)
        return false;

    awaitedMs += world.frameMs ? world.frameMs() : PassMsWithoutClock;
    if (awaitedMs < AwaitLimitMs) {
        for (int i = 0; i < awaitedCount; ++i) {
            NPCRecord* record = awaited[i];
            // The first character still on its way is asked to suspend again on each pass, and the
            // rest are looked at only after it has arrived.
            if (record && !awaitedHasArrived(*record)) {
                suspendNpcActivity(record->getIndex());
                return true;
            }
        }
    } else {
        logOnce(1u << 4, "waited too long for a character to hold; the talk goes on without it");
    }
    awaitedCount = 0;
    awaitedMs = 0;
    // showChoices put the topics off while characters were awaited. They are created before
    // endStep, which looks for pendingTopics.
    if (choicePending) {
        choicePending = 0;
        ItemHandle chooser(avatarRecord()->getItem());
        pendingTopics = new TopicsProcessor(*this, chooser);
    }
    // The step already ran before the wait, and its endStep returned early because awaitedCount
    // was above 0. Its queue is chained now, which needs the count back at 0.
    endStep();
    return true;
}

// The dead, those already holding and those on another map count as arrived, so nobody waits for
// them. The first participant is treated as present even with no hit points.
bool ConversationProcess::awaitedHasArrived(const NPCRecord& record) const
{
    const bool present = record.hitPoints != 0 || &record == participants[0];
    if (!present || holds(record) || !onCurrentMap(record))
        return true;
    return !TalkWorld::get().fast(record.getItem());
}

// Runs before each step, so requests and lines left from the previous one never reach the next.
bool ConversationProcess::checkEnded()
{
    clearLineQueue();
    pendingTopics = nullptr;
    choicePromptLine.reset();
    typedAnswerRequest.reset();
    destinationRequest.reset();
    if (state == 0) {
        fail();
        return true;
    }
    return false;
}

// Builds a chain in which each process waits for the one added after it, so the last one added
// runs first. Lines said as A then B sit in the queue as B, A. With topics pending, this talk
// waits for the topics, the topics for B and B for A: A is heard, then B, then the choices appear,
// then the talk runs again. Extra processes are added last and so run before the lines.
void ConversationProcess::endStep()
{
    if (awaitedCount > 0)
        return;
    Process* last = this;
    if (pendingTopics) {
        waitFor(pendingTopics);
        last = pendingTopics;
    } else if (typedAnswerRequest) {
        Process* input = new CheckInputProcessor(*this);
        waitFor(input);
        last = input;
    } else if (destinationRequest) {
        TalkWorld& world = TalkWorld::get();
        // Set before the input is made, so a state written during that call is kept. If the hook
        // returns null, the next run finds this state and ends the talk.
        if (world.makeSkygateInput)
            state = AwaitingDestination;
        if (Process* input = world.makeSkygateInput ? world.makeSkygateInput(*this) : nullptr) {
            waitFor(input);
            last = input;
        } else if (!world.makeSkygateInput) {
            logOnce(1u << 6, "has no destination input; the talk ends");
            state = 0;
        }
    }
    for (ListNode* node = lineQueue.head(); node; node = node->next()) {
        auto* say = new SayProcess(*this, *static_cast<LineRequest*>(node));
        last->waitFor(say);
        last = say;
    }
    for (int i = 0; i < MaxExtraProcesses && extraProcesses[i]; ++i) {
        last->waitFor(extraProcesses[i]);
        last = extraProcesses[i];
        // Cleared once chained, so the next step does not chain the same process again.
        extraProcesses[i] = nullptr;
    }
}

void ConversationProcess::say(std::unique_ptr<ConversationLine> line, std::int32_t gesture, std::int32_t time,
                              std::int32_t unstaged, std::uint8_t positional, std::uint8_t volume)
{
    if (!line) {
        logOnce(1u << 1, "made a line that cannot be queued; it is ignored");
        return;
    }
    line->addGesture(recordOfItem(line->speaker), gesture, time);
    // The pointer leads into the line object. Moving the unique_ptr into the LineRequest does not
    // move that object, so the pointer holds as long as the line lives.
    currentCamera = &line->camera;
    if (randomCamera)
        line->camera.shotMode = 3;
    // An unstaged line neither stages the scene nor makes the talk wait for characters.
    if (!unstaged) {
        stageForLine();
        for (int i = 0; i < MaxParticipants && participants[i]; ++i)
            awaitNpc(participants[i]->getIndex());
        awaitNpc(0);
    }
    lineQueue.addHead(new LineRequest(std::move(line), unstaged, positional, volume));
}

// Safe to call for every line: the scene is set up only by the first call while unstaged.
void ConversationProcess::stageForLine()
{
    if (staged)
        return;
    beginStaging();
    closeParticipantGumps();
}

void ConversationProcess::presentChoices(NPCRecord* chooser)
{
    showChoices(ItemHandle(chooser ? chooser->getItem() : nullptr));
}

void ConversationProcess::showChoices(const ItemHandle& chooser)
{
    stageForLine();
    if (participants[0])
        awaitNpc(participants[0]->getIndex());
    awaitNpc(0);
    // While someone is awaited, only choicePending is set, and isWaiting creates the processor
    // when the wait is over.
    if (awaitedCount > 0)
        choicePending = 1;
    else
        pendingTopics = new TopicsProcessor(*this, chooser);
    currentCamera = &cameraBlock;
    if (randomCamera) {
        cameraBlock.shotMode = 3;
        for (int i = 0; i < choices.getCount(); ++i) {
            if (ReplyOption* option = choices.option(i); option && option->line)
                option->line->camera.shotMode = 3;
        }
    }
}

void ConversationProcess::holdParticipants()
{
    stageForLine();
    for (int i = 0; i < MaxParticipants && participants[i]; ++i)
        awaitNpc(participants[i]->getIndex());
    awaitNpc(0);
}

// Numbers out of range, missing records, characters already holding and duplicates are passed over
// silently. A character refused because the list is full is not suspended either.
void ConversationProcess::awaitNpc(int n)
{
    NPCRecord* record = getNpcRecord(n);
    if (n < 0 || n >= NPCRecord::tableSize || !record || holds(*record))
        return;
    for (int i = 0; i < awaitedCount; ++i) {
        if (awaited[i] == record)
            return;
    }
    if (awaitedCount >= MaxAwaited) {
        logOnce(1u << 5, "awaits more than 8 characters; the extra one is refused");
        return;
    }
    suspendNpcActivity(n);
    awaited[awaitedCount++] = record;
}
