#pragma once
// The base of every dialogue. One script step at a time: a step queues lines, choices and input
// requests; endStep chains them as sub-processes the conversation waits for (extra processes, one
// SayProcess per line, then the choice box, typed answer or destination input), and the next step
// runs once the chain has run. The first line or choice stages the scene (participants and avatar
// held, music lowered, free cursor, interface bar hidden, listener at the camera); the end undoes it
// and starts a fight the script asked for. State 0 ends the talk, 255 waits for a choice.
//
// With Q7_LOG every step logs "talk: <class> state <n>".

#include "core/CursorList.h"
#include "talk/CameraBlock.h"
#include "talk/ChoiceList.h"
#include "talk/ConversationLine.h"
#include "talk/ScriptServices.h"
#include "world/ItemHandle.h"
#include "world/ItemProcess.h"

#include <cstdint>
#include <initializer_list>
#include <memory>

class LineRequest;
class NPCRecord;
class TopicsProcessor;
struct DestinationRequest;
class TypedAnswerRequest;

class ConversationProcess : public ItemProcess, public ScriptServices {
public:
    // Both the item process's item test and the scripts' inventory test.
    using ItemProcess::hasItem;
    using ScriptServices::hasItem;

    static constexpr int MaxParticipants = 7;
    static constexpr int MaxChoices = 32;
    static constexpr int MaxAwaited = 8;
    static constexpr int MaxExtraProcesses = 9;
    static constexpr std::int32_t ChoiceState = 255;
    // The state while the destination input runs: the input sets the next state; one that ends
    // without doing so ends the talk.
    static constexpr std::int32_t AwaitingDestination = -2;
    // Talking objects that are not characters, and the gate questioner.
    static constexpr int ObjectRecord = 215;
    static constexpr int GateRecord = 238;
    // Game time an awaited character may take to report its hold before the talk goes on.
    static constexpr std::uint32_t AwaitLimitMs = 10000;

    ConversationProcess();
    // The talk event: the item talked to, the other item and the event's two words.
    ConversationProcess(Item* item, Item* other, std::int32_t valueA, std::int32_t valueB);
    // Undoes the staging and logs "talk: <class> ended".
    ~ConversationProcess() override;

    // One step: nothing while waiting or once ended; else the script's step for the state (a state
    // without a case ends the talk), then endStep.
    void run() override;

    // The record of a talking item: a character's own, else the shared record of talking objects
    // (item property 89 set) or the plain object record; null without an item.
    static NPCRecord* recordOfItem(const ItemHandle& item);
    // The avatar's record (record 0).
    static NPCRecord* avatarRecord();

    // Fails the process without a first participant; otherwise, when the record of the item
    // talked to is shared, every participant numbered like that item's base type becomes it.
    void resolveParticipants();

    // The step protocol.
    bool isWaiting();
    bool checkEnded();
    void endStep();

    // A character's line. A shared record stands for the talk's own item when that is a talking
    // object whose type has the record's number as base type, else for the first participant whose
    // item's type has; none (null) when no participant does.
    std::unique_ptr<ConversationLine> makeLine(NPCRecord* speaker, const char* englishText, std::int32_t gesture,
                                               std::int32_t time);
    static std::unique_ptr<ConversationLine> makeUiLine(const char* englishText);
    // Adds the gesture to the line queued last; nothing when none is queued.
    void addGesture(NPCRecord* speaker, std::int32_t gesture, std::int32_t time);

    // Queues the line after adding the gesture of its speaker; a staged line stages the talk and
    // awaits the participants and the avatar. A missing line is ignored (logged once).
    void say(std::unique_ptr<ConversationLine> line, std::int32_t gesture, std::int32_t time, std::int32_t unstaged,
             std::uint8_t positional, std::uint8_t volume);
    void sayUnstaged(std::unique_ptr<ConversationLine> line, std::int32_t gesture, std::int32_t time,
                     std::uint8_t positional, std::uint8_t volume)
    {
        say(std::move(line), gesture, time, 1, positional, volume);
    }

    // Offers the choices to the chooser's item (scripts pass the avatar).
    void presentChoices(NPCRecord* chooser);
    void showChoices(const ItemHandle& chooser);
    // Stages and awaits every participant and the avatar without queueing anything.
    void holdParticipants();
    // Asks NPC n (below 512, not yet holding, not yet awaited) to hold for the talk.
    void awaitNpc(int n);
    void requestTypedAnswer(std::unique_ptr<ConversationLine> prompt, std::unique_ptr<ConversationLine> expected,
                            std::int32_t entryValue, std::int32_t rightState, std::int32_t wrongState);
    void requestDestination(std::unique_ptr<ConversationLine> prompt, std::int32_t a, std::int32_t b,
                            std::int32_t c, std::int32_t d);
    // Runs before the step's lines; refused (logged once) beyond MaxExtraProcesses.
    bool addExtraProcess(Process* process);

    // The card scene at the seer's table. showCards queues the card animations as extra processes
    // of the step: both virtues (0..7) reveal the pair, card A showing b and card B showing a (the
    // first reveal fades the cards in); -1 on one side takes both away, the card of the other side
    // turning last. Nothing is queued unless both cards are found near the avatar.
    static constexpr int CardAType = 4955;
    static constexpr int CardATag = 1002;
    static constexpr int CardBType = 4952;
    static constexpr int CardBTag = 1003;
    static constexpr int TableType = 2218;
    static constexpr int CardDistanceProperty = 61;
    static int cardAppearance(int virtue);
    void showCards(int a, int b);
    // The camera over the table of the tag, held until endTableCamera lets the next line's shot
    // release it; nothing without the table.
    void startTableCamera(int tag, int durationMs, int flags);
    void endTableCamera() { cameraHold = 2; }
    // The item is put back in the scene and faded in to its own translucency; or faded out and
    // then taken out of the scene (kept). Each answers the fade's process, null when none was made.
    static Process* fadeItemIn(Item* item);
    static Process* fadeItemOut(Item* item);

    // Extra process i of the step being built (chained by endStep), or null.
    Process* getExtraProcess(int i) const { return i >= 0 && i < MaxExtraProcesses ? extraProcesses[i] : nullptr; }
    std::int32_t getCardsShown() const { return cardsShown; }

    void beginStaging();
    void endStaging();
    void closeParticipantGumps();
    // The camera return and endStaging of the destructor, for a talk that ends its staging early.
    void restoreCamera();
    // Gives the interface bar back what staging saved of it, once, and only while a bar exists;
    // the end of the talk then leaves the bar alone. Nothing when staging saved nothing.
    void handBackInterfaceBar();
    // A talk that fired a trigger with a camera of its own ends without waiting for that camera
    // and without the camera's hand-back move; the staging is undone as usual.
    void releaseTriggerCamera();
    // Whether the avatar rides a moving support (stands aboard a ship).
    static bool isAvatarOnSupport();

    // Ends the talk's own scene within the step, as a scene that hands over to trigger data does:
    // the state becomes 0 and the process terminates (it is reaped after the step returns), the
    // avatar's hold is cleared, a running scripted camera is finished at once with no return move,
    // and the interface bar gets its saved mode and slots back now (the destructor does not
    // restore them again).
    void endSceneNow();

    // The request queued last (the head of the queue), or null; next() walks toward older ones.
    LineRequest* firstLineRequest() const;
    int queuedLineCount() const { return lineQueue.count(); }
    // The camera block of the line queued last, or null.
    CameraBlock* getFirstLineCamera() const;
    CameraBlock& getCameraBlock() { return cameraBlock; }
    // Deletes every queued request with its line.
    void clearLineQueue();

    ChoiceList& getChoices() { return choices; }
    int getChoiceCount() const { return choices.getCount(); }
    // Copies the options, from the head, into choiceTexts and choiceLines (at most MaxChoices);
    // the entries after them are cleared. Answers the number copied.
    int fillChoiceArrays();
    const char* getChoiceText(int i) const { return i >= 0 && i < MaxChoices ? choiceTexts[i] : nullptr; }
    ConversationLine* getChoiceLine(int i) const { return i >= 0 && i < MaxChoices ? choiceLines[i] : nullptr; }
    const char* const* getChoiceTexts() const { return choiceTexts; }

    // What the sub-processes and the camera read and write.
    std::int32_t getState() const { return state; }
    void setState(std::int32_t next) { state = next; }
    std::int32_t getReturnState() const { return returnState; }
    NPCRecord* getParticipant(int i) const { return i >= 0 && i <= MaxParticipants ? participants[i] : nullptr; }
    const ItemHandle& getNpcItem() const { return npcItem; }
    const ItemHandle& getOtherItem() const { return otherItem; }
    TypedAnswerRequest* getTypedAnswerRequest() const { return typedAnswerRequest.get(); }
    DestinationRequest* getDestinationRequest() const { return destinationRequest.get(); }
    ConversationLine* getChoicePromptLine() const { return choicePromptLine.get(); }
    // Frees the prompt line; the topics processor drops it when it ends.
    void dropChoicePromptLine() { choicePromptLine.reset(); }
    bool isStaged() const { return staged != 0; }
    bool avatarWasHeld() const { return avatarAlreadyHeld != 0; }
    int getAwaitedCount() const { return awaitedCount; }
    bool hasPendingFight() const { return fightPending != 0; }

    // Camera state (the conversation camera reads and writes it).
    bool hasTriggerCamera() const { return triggerCamera != 0; }
    bool hasMovedCamera() const { return cameraMoved != 0; }
    void noteCameraMoved() { cameraMoved = 1; }
    std::int32_t randomCamera = 0;
    std::int32_t lastShotSpeaker = -1;
    float lastShotDistance = 0.0f;
    std::int32_t cameraHold = 0;
    float minCameraDistance = 0.0f;

protected:
    Item* scriptSpeaker() const override { return npcItem.get(); }
    Item* scriptOtherItem() const override { return otherItem.get(); }
    bool scriptStaged() const override { return staged != 0; }
    // A talking object whose type is based on a shared record speaks and runs its triggers itself.
    Item* scriptTriggerItem(NPCRecord* npc) const override;
    bool ownItemStandsFor(const NPCRecord* record) const;

    // The script's step for the current state: queue, use services, set the next state. Answers
    // false for a state the script has no case for (the talk then ends).
    virtual bool step(std::int32_t current) = 0;
    // The script's name in the step log: the process's name.
    void logStep() const;
    // Logs a refused or missing entry once per talk.
    void logOnce(unsigned bit, const char* what);

    // The class's init: the entry state (1, or conversationEntryState when set) through
    // returnState, the participants in order ([0] the class's own NPC), resolveParticipants and
    // the first state. When the NPC table does not hold the first participant (no record, or an
    // unused one) the talk fails; another participant it does not hold is left out of the list.
    void init(std::initializer_list<int> npcs);
    // Appends NPC n's record to the participants; refused (logged once) beyond MaxParticipants.
    bool addParticipant(int n);

    // Script helpers: a staged or unstaged line of a participant; an option shown after the ones
    // added before it (choices in shown order are added with addShown in that order: the box shows
    // the list from its head, so this links at the tail); offering the choices (returnState =
    // state, state = 255); the next state; the end.
    void sayLine(NPCRecord* speaker, const char* text, std::int32_t gesture = -1);
    // A staged line as the regional scripts say them: speech flag 1, full volume.
    void sayVoiced(NPCRecord* speaker, const char* text, std::int32_t gesture = -1);
    void sayLineUnstaged(NPCRecord* speaker, const char* text, std::int32_t gesture = -1);
    void addChoice(std::int32_t next, NPCRecord* chooser, const char* text);
    // An avatar option with the avatar's gesture when picked (-1 none), shown after those before.
    void addReply(std::int32_t next, std::int32_t gesture, const char* text);
    // The story dialogues' words: a staged line with positional voice whose gesture starts after
    // delayMs; the talk's own character attacks the avatar and the talk ends into the fight.
    void speak(NPCRecord* speaker, const char* text, std::int32_t gesture = -1, std::int32_t delayMs = 0);
    void fightAvatar();
    void offerChoices();
    void then(std::int32_t next) { state = next; }
    void end() { state = 0; }

    ItemHandle npcItem;
    ItemHandle otherItem;
    std::int32_t eventValueA = 0;
    std::int32_t eventValueB = 0;
    CursorList lineQueue;
    ChoiceList choices;
    // The options' texts and lines while the choice box is open; not owned.
    const char* choiceTexts[MaxChoices] = {};
    ConversationLine* choiceLines[MaxChoices] = {};
    std::unique_ptr<TypedAnswerRequest> typedAnswerRequest;
    std::unique_ptr<DestinationRequest> destinationRequest;
    std::int32_t returnState = 0;
    std::int32_t state = 0;
    TopicsProcessor* pendingTopics = nullptr;
    Process* extraProcesses[MaxExtraProcesses + 1] = {};
    // [0] is the character the talk belongs to; the list ends at the first null.
    NPCRecord* participants[MaxParticipants + 1] = {};
    CameraBlock cameraBlock;
    CameraBlock* currentCamera = nullptr;
    std::int32_t staged = 0;
    std::int32_t savedControl = 0;
    std::int32_t savedCursorMode = 0;
    std::int32_t savedCursorX = 0;
    std::int32_t savedCursorY = 0;
    std::int32_t avatarAlreadyHeld = 0;
    NPCRecord* awaited[MaxAwaited] = {};
    std::int32_t awaitedCount = 0;
    std::uint32_t awaitedMs = 0;
    std::int32_t choicePending = 0;
    // Shown and spoken with the choices; dropped by the topics processor's end, the next step or
    // the end of the talk.
    std::unique_ptr<ConversationLine> choicePromptLine;
    std::int32_t cardsShown = 0;
    std::int32_t savedHudMode = 2;
    std::uint8_t savedHudSlots = 0;
    std::int32_t hudChanged = 1;
    // What staging saved of the interface bar: HudModeSaved and HudSlotsSaved.
    std::uint8_t hudSaved = 0;
    static constexpr std::uint8_t HudModeSaved = 1;
    static constexpr std::uint8_t HudSlotsSaved = 2;

private:
    void appendOption(std::int32_t next, std::unique_ptr<ConversationLine> line);
    void stageForLine();
    // The interface bar's saved mode and slots back, while the talk changed them and a bar exists.
    void restoreHud();
    bool awaitedHasArrived(const NPCRecord& record) const;
    unsigned loggedFaults = 0;
};
