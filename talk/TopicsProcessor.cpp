/*
 * Runs one round of choices as a three-stage process: open shows the box and speaks the prompt,
 * picked handles the answer and finish clears up. The first two stages set the number of the next
 * and, when a gump was made, wait for it, so run continues after the gump has ended. The picked
 * index comes back through chosen, which the box writes by pointer, and the result leaves through
 * the conversation's state.
 */
#include "talk/TopicsProcessor.h"

#include "npc/NPCRecord.h"
#include "talk/ConversationAnimationProcess.h"
#include "talk/ConversationCamera.h"
#include "talk/ConversationProcess.h"
#include "talk/LipMonitorProcess.h"
#include "talk/TalkWorld.h"
#include "world/Item.h"

namespace {

constexpr int ChoiceDisplayMode = 4;

} // namespace

TopicsProcessor::TopicsProcessor(ConversationProcess& conversation, const ItemHandle& who)
    : talk(conversation), chooser(who)
{
    setName("TopicsProcessor");
    setRunMask(63);
}

void TopicsProcessor::run()
{
    switch (stage) {
    case 0:
        open();
        return;
    case 1:
        picked();
        return;
    default:
        finish();
    }
}

void TopicsProcessor::open()
{
    TalkWorld& world = TalkWorld::get();
    const int count = talk.fillChoiceArrays();
    ConversationLine* prompt = talk.getChoicePromptLine();
    // The box writes through the address of chosen, so this process must outlive it. Without a
    // box, chosen stays at NoPick.
    Process* gump = world.showChoiceBox ? world.showChoiceBox(chooser.get(), prompt ? prompt->getText() : nullptr,
                                                              talk.getChoiceTexts(), count, &chosen,
                                                              ChoiceDisplayMode)
                                        : nullptr;
    if (prompt && prompt->getTranslation() && world.setting(world.enableAudio) && world.hasSpeechSample &&
        world.hasSpeechSample(prompt->getTranslationNumber())) {
        // Earlier speech of the speaker is stopped before the prompt starts; promptSpeaker
        // remembers whom picked has to silence.
        if (Item* speaker = prompt->speaker.get()) {
            if (world.speechPlaying && world.speechPlaying(speaker) && world.stopSpeech)
                world.stopSpeech(speaker);
            if (world.playSpeech)
                world.playSpeech(speaker, prompt->getTranslationNumber(), 100);
            new LipMonitorProcess(speaker);
            if (world.setTalking)
                world.setTalking(speaker, true);
            promptSpeaker = speaker;
        }
    }
    // The loop stops at the first empty slot, so participants have to fill the slots from 0
    // without gaps.
    for (int i = 0; i < ConversationProcess::MaxParticipants && talk.getParticipant(i); ++i)
        resetToIdleAnimation(talk.getParticipant(i));
    resetToIdleAnimation(ConversationProcess::avatarRecord());
    aimConversationCamera(talk.getCameraBlock(), talk, chooser.get());
    stage = 1;
    if (gump)
        waitFor(gump);
}

void TopicsProcessor::picked()
{
    TalkWorld& world = TalkWorld::get();
    // Set before the early returns below, so that each of them still leads to finish on the next
    // run.
    stage = 2;
    if (Item* speaker = promptSpeaker.get()) {
        if (world.setTalking)
            world.setTalking(speaker, false);
        if (world.stopSpeech)
            world.stopSpeech(speaker);
    }
    ConversationLine* reply = talk.getChoiceLine(chosen);
    if (chosen < 0 || chosen >= talk.getChoiceCount() || !reply) {
        talk.setState(0);
        return;
    }
    // The gestures are set up even when replies are switched off; finish then ends them on the
    // next run.
    replyAnimation = new ConversationAnimationProcess(reply);
    replyAnimation->setupFromLine();
    // The state is found by the option's text, not by its index, so the choices must stay filled
    // until here.
    talk.setState(talk.getChoices().findStateByText(talk.getChoiceText(chosen)));
    if (!world.setting(world.enableConvoReplies))
        return;
    Item* who = chooser.get();
    const int number = reply->getTranslationNumber();
    const bool voiced = reply->getTranslation() && world.setting(world.enableAudio) && number != -1 &&
                        world.hasSpeechSample && world.hasSpeechSample(number);
    Process* gump = nullptr;
    if (voiced) {
        NPCRecord* record = ConversationProcess::recordOfItem(chooser);
        if (world.showVoicedText && record)
            gump = world.showVoicedText(who, record->getName().c_str(), reply->getText(), number, 100, false,
                                        world.setting(world.enableText), ChoiceDisplayMode);
    } else {
        if (world.setTalking && who)
            world.setTalking(who, true);
        if (world.showSpeechText)
            gump = world.showSpeechText(who, reply->getText(), 10, ChoiceDisplayMode);
    }
    aimConversationCamera(reply->camera, talk, who);
    if (gump)
        waitFor(gump);
}

void TopicsProcessor::finish()
{
    // The animation process was given the reply line, so it is ended before the choices are
    // cleared.
    if (replyAnimation)
        replyAnimation->fail();
    replyAnimation = nullptr;
    talk.getChoices().clear();
    // Refilling from the emptied list keeps the arrays from holding the old options.
    talk.fillChoiceArrays();
    talk.dropChoicePromptLine();
    fail();
}
