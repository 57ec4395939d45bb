#include "talk/ConversationProcess.h"

#include "core/Random.h"
#include "npc/NPCRecord.h"
#include "talk/LineRequest.h"
#include "talk/LineTranslation.h"
#include "world/Item.h"
#include "world/Type.h"

namespace {

constexpr int NoSharedFlagRecord = 222;
constexpr int ObjectKindProperty = 89;

// The base type of the item's type, or -1.
int baseTypeOf(const Item* item)
{
    const Type* type = item ? Type::get(item->type()) : nullptr;
    return type ? type->baseType : -1;
}

// The record of the item: its own for a character's body, else the shared record of talking
// objects (property 89 set) or the plain object record.
NPCRecord* recordOfItem(const ItemHandle& handle)
{
    const Item* item = handle.get();
    if (!item)
        return nullptr;
    if (item->type() < NPCRecord::tableSize)
        return getNpcRecord(item->type());
    return getNpcRecord(handle.getProperty(ObjectKindProperty) ? ConversationProcess::ObjectRecord
                                                                : NoSharedFlagRecord);
}

} // namespace

ConversationProcess::ConversationProcess()
{
    setName("ConversationProcess");
    setRunMask(63);
    randomCamera = randomBelow(10) < 4 ? 1 : 0;
}

ConversationProcess::ConversationProcess(Item* item, Item* other, std::int32_t valueA, std::int32_t valueB)
    : ConversationProcess()
{
    npcItem = item;
    otherItem = other;
    eventValueA = valueA;
    eventValueB = valueB;
}

ConversationProcess::~ConversationProcess()
{
    clearLineQueue();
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
        NPCRecord* standIn = nullptr;
        for (int i = 0; i < MaxParticipants && participants[i] && !standIn; ++i) {
            if (baseTypeOf(participants[i]->getItem()) == speaker->getIndex())
                standIn = participants[i];
        }
        if (!standIn)
            return nullptr;
        speaker = standIn;
    }
    return translateSpeakerLine(speaker, englishText, gesture, time);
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

void ConversationProcess::say(std::unique_ptr<ConversationLine> line, std::int32_t gesture, std::int32_t time,
                              std::int32_t unstaged, std::uint8_t positional, std::uint8_t volume)
{
    if (!line)
        return;
    line->addGesture(recordOfItem(line->speaker), gesture, time);
    currentCamera = &line->camera;
    if (randomCamera)
        line->camera.shotMode = 3;
    lineQueue.addHead(new LineRequest(std::move(line), unstaged, positional, volume));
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
    while (ListNode* node = lineQueue.tail()) {
        lineQueue.remove(node);
        delete static_cast<LineRequest*>(node);
    }
}

int ConversationProcess::fillChoiceArrays()
{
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
