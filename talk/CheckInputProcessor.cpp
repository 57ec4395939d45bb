/*
 * Works in two stages: the first run opens the text entry, speaks the prompt and aims the camera,
 * then waits for the entry gump. The next run compares the buffer with the expected text and sets
 * the conversation's state. A missing request, prompt or expected line ends the process without a
 * state change.
 */
#include "talk/CheckInputProcessor.h"

#include "talk/ConversationCamera.h"
#include "talk/ConversationProcess.h"
#include "talk/TalkWorld.h"
#include "talk/TypedAnswerRequest.h"

#include <cctype>

CheckInputProcessor::CheckInputProcessor(ConversationProcess& conversation) : talk(conversation)
{
    setName("CheckInputProcessor");
    setRunMask(63);
}

bool CheckInputProcessor::sameAnswer(const char* a, const char* b)
{
    // A null on either side never matches, not even another null.
    if (!a || !b)
        return false;
    for (;; ++a, ++b) {
        // The cast is needed because tolower is undefined for negative char values.
        const int x = std::tolower(static_cast<unsigned char>(*a));
        const int y = std::tolower(static_cast<unsigned char>(*b));
        if (x != y)
            return false;
        // Both characters are equal here, so one zero test covers the end of both strings.
        if (x == 0)
            return true;
    }
}

void CheckInputProcessor::run()
{
    TalkWorld& world = TalkWorld::get();
    TypedAnswerRequest* request = talk.getTypedAnswerRequest();
    if (!request || !request->prompt || !request->expected) {
        fail();
        return;
    }
    if (stage == 1) {
        // The entry is given 255 as its limit; the last byte is forced to zero so the comparison
        // always stops inside the buffer.
        typed[BufferSize - 1] = 0;
        talk.setState(sameAnswer(typed, request->expected->getText()) ? request->stateWhenRight
                                                                       : request->stateWhenWrong);
        fail();
        return;
    }
    ConversationLine& prompt = *request->prompt;
    Item* speaker = prompt.speaker.get();
    Process* gump = world.showTextEntry ? world.showTextEntry(speaker, prompt.getText(), typed, BufferSize - 1,
                                                              request->entryValue, 4)
                                        : nullptr;
    const int number = prompt.getTranslationNumber();
    if (speaker && world.setting(world.enableAudio) && number != -1 && world.hasSpeechSample &&
        world.hasSpeechSample(number) && world.playSpeech)
        world.playSpeech(speaker, number, 100);
    aimConversationCamera(prompt.camera, talk, speaker);
    // Without a gump there is no wait, and the next run compares whatever the buffer holds.
    stage = 1;
    if (gump)
        waitFor(gump);
}
