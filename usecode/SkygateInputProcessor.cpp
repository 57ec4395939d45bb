/*
 * Carries a skygate conversation from the typed word to an armed gate, one state per run. Ask
 * opens the text entry, Match polls it, picks the conversation's next branch and starts the
 * effect, and Arm waits before marking the nearest gate. The chosen index and the effect's item
 * and id pass from Match to Arm in members. fail() is called on errors and also after a successful
 * arming.
 */
#include "usecode/SkygateInputProcessor.h"

#include "talk/ConversationLine.h"
#include "talk/GlobalFlags.h"
#include "npc/NPCRecord.h"
#include "usecode/MechanismHandlers.h"
#include "usecode/MechanismHooks.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr float armingRange = 1280.0f;

void stopEffect(int id)
{
    if (auto stop = MechanismHooks::get().stopEffect)
        stop(id);
}

} // namespace

SkygateInputProcessor::SkygateInputProcessor(SkygateConversation* conversation) : conversation_(conversation)
{
    setName("SkygateInputProcessor");
    procType = 0;
    setRunMask(63);
    setMapToCurrent();
    buildSkygateDestinations(table_);
}

SkygateInputProcessor::~SkygateInputProcessor()
{
    freeSkygateDestinations(table_);
}

void SkygateInputProcessor::ask()
{
    // A null conversation ends here, so match() can use conversation_ without testing it.
    const DestinationRequest* request = conversation_ ? conversation_->destinationRequest() : nullptr;
    auto open = MechanismHooks::get().openTextEntry;
    if (!request || !request->prompt || !open) {
        fail();
        return;
    }
    const ConversationLine& line = *request->prompt;
    typed_ = open(line.speaker.get(), line.getText(), maxLength, request->fieldWidth, 4);
    if (!typed_) {
        fail();
        return;
    }
    voicePrompt(line);
    conversation_->stagePrompt();
    state_ = Match;
}

void SkygateInputProcessor::voicePrompt(const ConversationLine& line) const
{
    const MechanismHooks& hooks = MechanismHooks::get();
    Item* speaker = line.speaker.get();
    const int speech = line.getTranslationNumber();
    // Speech number -1 means the line has no voice; both hooks must be installed before either is
    // called.
    if (speaker && speech != -1 && hooks.canVoice && hooks.playSpeech && hooks.canVoice(speech))
        hooks.playSpeech(speaker, speech, 100);
}

void SkygateInputProcessor::match()
{
    std::string text;
    // Until the entry delivers its text the state stays Match, so the next run polls again.
    if (!typed_(text))
        return;
    // Cuts long input so the terminator still fits in answer_.
    const std::size_t length = std::min(text.size(), answerSize - 1);
    std::memcpy(answer_, text.data(), length);
    answer_[length] = '\0';
    const DestinationRequest* request = conversation_->destinationRequest();
    UsecodeWorld* world = usecodeWorld();
    if (!request || !world) {
        fail();
        return;
    }
    chosen_ = findSkygateDestination(table_, answer_);
    if (chosen_ < 0) {
        conversation_->setNextBranch(request->noMatchResult);
        fail();
        return;
    }
    const SkygateDestination& entry = table_[static_cast<std::size_t>(chosen_)];
    // The testing switch opens every destination regardless of story flags.
    if (!MechanismHooks::get().testingSkygates && GlobalFlags::get(entry.requiredFlag) == 0) {
        conversation_->setNextBranch(request->notOpenResult);
        fail();
        return;
    }
    Item* keeper = conversation_->conversationItem();
    ItemHandle made;
    int id = -1;
    if (!startSkygateEffect(world->avatar(), keeper, 3, made, id)) {
        fail();
        return;
    }
    if (Item::isLive(keeper)) {
        // The old effect must be stopped before its id is overwritten, as the property is where it
        // is read from; 0 and -1 mean none.
        const std::int32_t old = world->getProperty(keeper, skygate::effectProperty);
        if (old != -1 && old != 0)
            stopEffect(old);
        world->setProperty(keeper, skygate::effectProperty, id);
    }
    effectId_ = id;
    effectItem_ = made;
    conversation_->setNextBranch(request->openedResult);
    timer_ = 0.0f;
    state_ = Arm;
}

void SkygateInputProcessor::arm()
{
    UsecodeWorld* world = usecodeWorld();
    timer_ += static_cast<float>(world->frameStep());
    if (timer_ < armDelayMs)
        return;
    Item* effect = effectItem_.get();
    if (!Item::isLive(effect)) {
        // Nothing left to arm from: the gate stays as it was.
        fail();
        return;
    }
    Item* gate = mechanism::findNearestOfType(effect, skygate::gateType, armingRange);
    // timer_ is already past the delay, so with no gate in range each later run searches again.
    if (!gate)
        return;
    // The + 1 keeps 0 free for an unarmed gate: "tor" at index 3 is stored as 4.
    world->setProperty(gate, skygate::armedProperty, chosen_ + 1);
    world->setProperty(gate, skygate::effectProperty, effectId_);
    if (Item* key = mechanism::findNearestOfType(effect, keyType, armingRange)) {
        if (NPCRecord* avatar = getNpcRecord(0))
            avatar->giveNewItem(keyType);
        world->destroyItem(key);
    }
    fail();
}

void SkygateInputProcessor::run()
{
    // Checked on every run, which lets arm() use the world without its own test.
    if (!usecodeWorld()) {
        fail();
        return;
    }
    switch (state_) {
    case Ask:
        ask();
        break;
    case Match:
        match();
        break;
    default:
        arm();
        break;
    }
}
