#pragma once
// The base of every dialogue: the characters taking part and the lines the current script step
// queued. Staging, the step protocol and the sub-process chain are not here yet.

#include "core/CursorList.h"
#include "talk/CameraBlock.h"
#include "talk/ChoiceList.h"
#include "talk/ConversationLine.h"
#include "talk/ScriptServices.h"
#include "world/ItemHandle.h"
#include "world/ItemProcess.h"

#include <cstdint>
#include <memory>

class LineRequest;
class NPCRecord;

class ConversationProcess : public ItemProcess, public ScriptServices {
public:
    // Both the item process's item test and the scripts' inventory test.
    using ItemProcess::hasItem;
    using ScriptServices::hasItem;

    static constexpr int MaxParticipants = 7;
    static constexpr int MaxChoices = 32;
    // Talking objects that are not characters, and the gate questioner.
    static constexpr int ObjectRecord = 215;

    ConversationProcess();
    // The talk event: the item talked to, the other item and the event's two words.
    ConversationProcess(Item* item, Item* other, std::int32_t valueA, std::int32_t valueB);
    ~ConversationProcess() override;

    // Fails the process without a first participant; otherwise, when the record of the item
    // talked to is shared, every participant numbered like that item's base type becomes it.
    void resolveParticipants();

    // A character's line. A shared record stands for the first participant whose item's type has
    // the record's number as base type; none (null) when no participant does.
    std::unique_ptr<ConversationLine> makeLine(NPCRecord* speaker, const char* englishText, std::int32_t gesture,
                                               std::int32_t time);
    static std::unique_ptr<ConversationLine> makeUiLine(const char* englishText);
    // Adds the gesture to the line queued last; nothing when none is queued.
    void addGesture(NPCRecord* speaker, std::int32_t gesture, std::int32_t time);

    // Queues the line (null is ignored) after adding the gesture of its speaker; the line becomes
    // the current camera's.
    void say(std::unique_ptr<ConversationLine> line, std::int32_t gesture, std::int32_t time, std::int32_t unstaged,
             std::uint8_t positional, std::uint8_t volume);
    void sayUnstaged(std::unique_ptr<ConversationLine> line, std::int32_t gesture, std::int32_t time,
                     std::uint8_t positional, std::uint8_t volume)
    {
        say(std::move(line), gesture, time, 1, positional, volume);
    }

    // The request queued last (the head of the queue), or null; next() walks toward older ones.
    LineRequest* firstLineRequest() const;
    int queuedLineCount() const { return lineQueue.count(); }
    // The camera block of the line queued last, or null.
    CameraBlock* getFirstLineCamera() const;
    CameraBlock& getCameraBlock() { return cameraBlock; }
    // Deletes every queued request with its line.
    void clearLineQueue();

    ChoiceList& getChoices() { return choices; }
    // Copies the options, from the head, into choiceTexts and choiceLines (at most MaxChoices);
    // the entries after them are cleared. Answers the number copied.
    int fillChoiceArrays();
    const char* getChoiceText(int i) const { return i >= 0 && i < MaxChoices ? choiceTexts[i] : nullptr; }
    ConversationLine* getChoiceLine(int i) const { return i >= 0 && i < MaxChoices ? choiceLines[i] : nullptr; }

protected:
    Item* scriptSpeaker() const override { return npcItem.get(); }
    Item* scriptOtherItem() const override { return otherItem.get(); }

    ItemHandle npcItem;
    ItemHandle otherItem;
    std::int32_t eventValueA = 0;
    std::int32_t eventValueB = 0;
    CursorList lineQueue;
    ChoiceList choices;
    // The options' texts and lines while the choice box is open; not owned.
    const char* choiceTexts[MaxChoices] = {};
    ConversationLine* choiceLines[MaxChoices] = {};
    std::int32_t returnState = 0;
    std::int32_t state = 0;
    // [0] is the character the talk belongs to; the list ends at the first null.
    NPCRecord* participants[MaxParticipants + 1] = {};
    std::int32_t randomCamera = 0;
    CameraBlock cameraBlock;
    CameraBlock* currentCamera = nullptr;
};
