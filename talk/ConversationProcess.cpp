/*
 * Gathers what one step of a dialogue script says and asks, and resolves who says it. init fills
 * the participant list and the first state; makeLine turns a speaker and a text into an owned
 * line, which moves on into say, the choice list or an input request. Shared records make speaking
 * indirect: recordOfItem, resolveParticipants and makeLine together map such a record to the
 * object or participant that speaks for it.
 */
#include "talk/ConversationProcess.h"

#include "core/CrashBox.h"
#include "core/Random.h"
#include "npc/NPCRecord.h"
#include "talk/ConversationEntryState.h"
#include "talk/DestinationRequest.h"
#include "talk/LineRequest.h"
#include "talk/LineTranslation.h"
#include "talk/TalkWorld.h"
#include "talk/TypedAnswerRequest.h"
#include "world/Item.h"
#include "world/Type.h"

namespace {

constexpr int NoSharedFlagRecord = 222;
constexpr int ObjectKindProperty = 89;

// The base type of the item's type, or -1.
int baseTypeOf(const Item* item)
{
    // Null is accepted so that callers can compare the answer with a record number without testing
    // a participant's item first.
    const Type* type = item ? Type::get(item->type()) : nullptr;
    return type ? type->baseType : -1;
}

} // namespace

NPCRecord* ConversationProcess::recordOfItem(const ItemHandle& handle)
{
    const Item* item = handle.get();
    if (!item)
        return nullptr;
    if (item->type() < NPCRecord::tableSize)
        return getNpcRecord(item->type());
    return getNpcRecord(handle.getProperty(ObjectKindProperty) ? ObjectRecord : NoSharedFlagRecord);
}

NPCRecord* ConversationProcess::avatarRecord()
{
    return getNpcRecord(0);
}

ConversationProcess::ConversationProcess()
{
    setName("ConversationProcess");
    setRunMask(63);
    procType = 0;
    // About four talks in ten get 1, which makes requestTypedAnswer use shot mode 3.
    randomCamera = randomBelow(10) < 4 ? 1 : 0;
    if (TalkWorld& world = TalkWorld::get(); world.takeDiaryUpdate)
        world.takeDiaryUpdate();
}

// Leaves the participants empty and the state at 0, which ends a talk, so init must run before the
// first step.
ConversationProcess::ConversationProcess(Item* item, Item* other, std::int32_t valueA, std::int32_t valueB)
    : ConversationProcess()
{
    npcItem = item;
    otherItem = other;
    eventValueA = valueA;
    eventValueB = valueB;
}

// Bits 0, 1 and 2 are taken here. A new kind of fault needs its own bit, or an earlier fault
// silences it.
void ConversationProcess::logOnce(unsigned bit, const char* what)
{
    if (loggedFaults & bit)
        return;
    loggedFaults |= bit;
    logMessage("talk: %s %s", getName(), what);
}

bool ConversationProcess::addParticipant(int n)
{
    NPCRecord* record = getNpcRecord(n);
    if (!record)
        return false;
    // Stops at index 6 and leaves participants[7] null as the end mark. A number added twice takes
    // two slots.
    for (int i = 0; i < MaxParticipants; ++i) {
        if (!participants[i]) {
            participants[i] = record;
            return true;
        }
    }
    logOnce(1u << 0, "has more than 7 participants; the extra one is refused");
    return false;
}

void ConversationProcess::init(std::initializer_list<int> npcs)
{
    // startTalkWithEntryState clears the word when the talk event returns, so init has to run
    // inside that event. Entry 0 gives state 1, entry 5 state 5.
    returnState = firstConversationState(conversationEntryState);
    bool first = true;
    for (int n : npcs) {
        const NPCRecord* record = getNpcRecord(n);
        if (!record || !record->inUse()) {
            logMessage("talk: %s names NPC %d, which the table does not hold", getName(), n);
            // Without its own character the talk cannot run; it goes on without another one.
            if (first) {
                fail();
                return;
            }
            continue;
        }
        addParticipant(n);
        first = false;
    }
    resolveParticipants();
    state = returnState;
}

void ConversationProcess::resolveParticipants()
{
    if (!participants[0]) {
        fail();
        return;
    }
    NPCRecord* record = recordOfItem(npcItem);
    if (!record || !(record->flags & NPCRecord::flagSharedRecord))
        return;
    const int base = baseTypeOf(npcItem.get());
    // For a talking object of base type 40 with property 89 set, recordOfItem gives record 215; if
    // that is flagged shared, it takes the slot of participant 40.
    for (int i = 0; i < MaxParticipants && participants[i]; ++i) {
        if (participants[i]->getIndex() == base)
            participants[i] = record;
    }
}

std::unique_ptr<ConversationLine> ConversationProcess::makeLine(NPCRecord* speaker, const char* englishText,
                                                                std::int32_t gesture, std::int32_t time)
{
    if (!speaker)
        return nullptr;
    if (speaker->flags & NPCRecord::flagSharedRecord) {
        // The object talked to comes first: the line is translated under the shared record but
        // speaks through npcItem.
        if (ownItemStandsFor(speaker)) {
            std::unique_ptr<ConversationLine> line = translateSpeakerLine(speaker, englishText, gesture, time);
            line->speaker = npcItem;
            return line;
        }
        // Otherwise the first participant whose item is based on the shared record's number lends
        // its own record; with none, callers get null.
        NPCRecord* standIn = nullptr;
        for (int i = 0; i < MaxParticipants && participants[i] && !standIn; ++i) {
            if (baseTypeOf(participants[i]->getItem()) == speaker->getIndex())
                standIn = participants[i];
        }
        if (!standIn)
            return nullptr;
        speaker = standIn;
    }
    std::unique_ptr<ConversationLine> line = translateSpeakerLine(speaker, englishText, gesture, time);
    // The talking objects' record speaks through the object talked to.
    if (speaker->getIndex() == ObjectRecord && npcItem.get())
        line->speaker = npcItem;
    return line;
}

bool ConversationProcess::ownItemStandsFor(const NPCRecord* record) const
{
    // The tableSize test keeps character items out: recordOfItem finds those by their type, so
    // they never stand in here.
    const Item* own = npcItem.get();
    return record && (record->flags & NPCRecord::flagSharedRecord) && own &&
           own->type() >= NPCRecord::tableSize && baseTypeOf(own) == record->getIndex();
}

Item* ConversationProcess::scriptTriggerItem(NPCRecord* npc) const
{
    return ownItemStandsFor(npc) ? npcItem.get() : ScriptServices::scriptTriggerItem(npc);
}

std::unique_ptr<ConversationLine> ConversationProcess::makeUiLine(const char* englishText)
{
    return translateUiLine(englishText);
}

void ConversationProcess::addGesture(NPCRecord* speaker, std::int32_t gesture, std::int32_t time)
{
    if (LineRequest* head = firstLineRequest(); head && head->line)
        head->line->addGesture(speaker, gesture, time);
}

LineRequest* ConversationProcess::firstLineRequest() const
{
    return static_cast<LineRequest*>(lineQueue.head());
}

CameraBlock* ConversationProcess::getFirstLineCamera() const
{
    LineRequest* head = firstLineRequest();
    return head && head->line ? &head->line->camera : nullptr;
}

void ConversationProcess::clearLineQueue()
{
    // Unlinks each node before deleting it, so the list never links to freed memory.
    while (ListNode* node = lineQueue.tail()) {
        lineQueue.remove(node);
        delete static_cast<LineRequest*>(node);
    }
}

int ConversationProcess::fillChoiceArrays()
{
    // With 3 options, entries 0 to 2 are filled and 3 to 31 cleared; with 40, the first 32 are
    // copied. An option without a line keeps its index with null entries. The pointers are
    // borrowed and go stale with the options.
    int n = 0;
    for (; n < MaxChoices && n < choices.getCount(); ++n) {
        ReplyOption* option = choices.option(n);
        ConversationLine* line = option ? option->line.get() : nullptr;
        choiceLines[n] = line;
        choiceTexts[n] = line ? line->getText() : nullptr;
    }
    for (int i = n; i < MaxChoices; ++i) {
        choiceLines[i] = nullptr;
        choiceTexts[i] = nullptr;
    }
    return n;
}

void ConversationProcess::requestTypedAnswer(std::unique_ptr<ConversationLine> prompt,
                                             std::unique_ptr<ConversationLine> expected, std::int32_t entryValue,
                                             std::int32_t rightState, std::int32_t wrongState)
{
    if (!prompt || !expected) {
        logOnce(1u << 1, "made a line that cannot be queued; it is ignored");
        return;
    }
    if (randomCamera)
        prompt->camera.shotMode = 3;
    typedAnswerRequest = std::make_unique<TypedAnswerRequest>(std::move(prompt), std::move(expected), entryValue,
                                                              rightState, wrongState);
}

void ConversationProcess::requestDestination(std::unique_ptr<ConversationLine> prompt, std::int32_t a,
                                             std::int32_t b, std::int32_t c, std::int32_t d)
{
    // Mode 0 makes aimConversationCamera start no shot for this prompt. A null prompt is accepted
    // and still makes a request.
    if (prompt)
        prompt->camera.shotMode = 0;
    destinationRequest = std::make_unique<DestinationRequest>(std::move(prompt), a, b, c, d);
}

bool ConversationProcess::addExtraProcess(Process* process)
{
    if (!process)
        return false;
    // The array has ten slots and the last stays null as the end mark, so a tenth process is
    // refused and not stored.
    for (Process*& slot : extraProcesses) {
        if (&slot == &extraProcesses[MaxExtraProcesses])
            break;
        if (!slot) {
            slot = process;
            return true;
        }
    }
    logOnce(1u << 2, "has more than 9 extra processes; the extra one is refused");
    return false;
}

void ConversationProcess::sayLine(NPCRecord* speaker, const char* text, std::int32_t gesture)
{
    // The gesture goes in through say, with makeLine given -1, so it is not added twice. This form
    // is staged and not positional, at volume 100.
    say(makeLine(speaker, text, -1, 0), gesture, 0, 0, 0, 100);
}

void ConversationProcess::sayVoiced(NPCRecord* speaker, const char* text, std::int32_t gesture)
{
    say(makeLine(speaker, text, -1, 0), gesture, 0, 0, 1, 100);
}

void ConversationProcess::sayLineUnstaged(NPCRecord* speaker, const char* text, std::int32_t gesture)
{
    say(makeLine(speaker, text, -1, 0), gesture, 0, 1, 1, 100);
}

void ConversationProcess::addChoice(std::int32_t next, NPCRecord* chooser, const char* text)
{
    appendOption(next, makeLine(chooser ? chooser : avatarRecord(), text, -1, 0));
}

void ConversationProcess::addReply(std::int32_t next, std::int32_t gesture, const char* text)
{
    // An option does not pass through say, so its gesture has to go in with the line.
    appendOption(next, makeLine(avatarRecord(), text, gesture, 0));
}

void ConversationProcess::appendOption(std::int32_t next, std::unique_ptr<ConversationLine> line)
{
    if (!line) {
        logOnce(1u << 1, "made a line that cannot be queued; it is ignored");
        return;
    }
    choices.appendChoice(next, std::move(line));
}

void ConversationProcess::speak(NPCRecord* speaker, const char* text, std::int32_t gesture, std::int32_t delayMs)
{
    say(makeLine(speaker, text, -1, 0), gesture, delayMs, 0, 1, 100);
}

void ConversationProcess::fightAvatar()
{
    setEnemy(participants[0], avatarRecord());
    state = 0;
}

void ConversationProcess::offerChoices()
{
    // Save before overwriting: called in state 3, this leaves returnState 3 and state 255; the
    // other order would save 255.
    returnState = state;
    state = ChoiceState;
    presentChoices(avatarRecord());
}
