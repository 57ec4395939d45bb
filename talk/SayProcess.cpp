/*
 * Presents one queued line in stages: run() checks that the speaker can still talk, aims the
 * camera, waits for movement to stop, then calls showLine() and waits for the gump it made. The
 * next run switches talking off, turns the listener switches back on if showLine() turned them
 * off, and ends. The gesture process is created together with this one but takes up the line only
 * in showLine(), and fail() ends both.
 */
#include "talk/SayProcess.h"

#include "npc/NPCRecord.h"
#include "talk/ConversationAnimationProcess.h"
#include "talk/ConversationCamera.h"
#include "talk/ConversationProcess.h"
#include "talk/LineRequest.h"
#include "talk/TalkWorld.h"
#include "world/Item.h"

namespace {

constexpr int VoiceOnlyInOtherLanguages = 1891;

// The talking objects' record lies within the table's range but stands for no character, so it is
// excluded by number.
bool isCharacter(int type)
{
    return type < NPCRecord::tableSize && type != ConversationProcess::ObjectRecord;
}

} // namespace

SayProcess::SayProcess(ConversationProcess& conversation, LineRequest& line)
    : talk(conversation), request(line), animation(new ConversationAnimationProcess(line.line.get()))
{
    setName("SayProcess");
    setRunMask(63);
}

// The pointer is cleared after the animation has been ended, so a repeated fail() does not reach
// it again.
void SayProcess::fail()
{
    if (animation)
        animation->fail();
    animation = nullptr;
    ItemProcess::fail();
}

// The record is looked up only after the speaker is known to be live. run() relies on a false
// answer here when it uses the line, the speaker and the record without null checks.
bool SayProcess::speakerGone() const
{
    const TalkWorld& world = TalkWorld::get();
    Item* speaker = request.line ? request.line->speaker.get() : nullptr;
    if (!speaker || !Item::isLive(speaker) || (world.outsideCurrentStore && world.outsideCurrentStore(speaker)))
        return true;
    NPCRecord* record = ConversationProcess::recordOfItem(request.line->speaker);
    if (!record || record->hitPoints == 0)
        return true;
    // Only characters are held to the current map; a talking object's record is not compared with
    // it.
    return isCharacter(speaker->type()) && world.currentMap && record->mapNumber != world.map();
}

void SayProcess::run()
{
    TalkWorld& world = TalkWorld::get();
    if (speakerGone()) {
        fail();
        return;
    }
    Item* speaker = request.line->speaker.get();
    if (request.unstaged) {
        NPCRecord* record = ConversationProcess::recordOfItem(request.line->speaker);
        // An unstaged line gives way to scripts and to text already shown for the speaker: it is
        // dropped, not postponed.
        if (record->isScriptHeld() || ConversationProcess::avatarRecord()->isScriptHeld() ||
            (world.showsText && world.showsText(speaker))) {
            fail();
            return;
        }
    }
    switch (stage) {
    case 0:
        if (!request.unstaged)
            aimConversationCamera(request.line->camera, talk, speaker);
        stage = 1;
        [[fallthrough]];
    case 1: {
        NPCRecord* record = ConversationProcess::recordOfItem(request.line->speaker);
        const bool still = !world.movementIdle || world.movementIdle(speaker);
        // Staying in stage 1 repeats this test on each run. Unstaged lines and Inert records do
        // not wait, and without the movementIdle hook the speaker counts as still.
        if (!request.unstaged && !(record->stateFlags & NPCStateFlag::Inert) && !still)
            return;
        stage = 2;
        [[fallthrough]];
    }
    case 2:
        // The stage advances before the line is shown, so the next run goes to the closing steps
        // instead of showing it twice. A speaker outside the fast area reaches those steps in this
        // same run, with nothing shown.
        stage = 3;
        if (world.fast(speaker)) {
            showLine();
            return;
        }
        [[fallthrough]];
    default:
        if (world.setTalking)
            world.setTalking(speaker, false);
        if (listenerOff && world.setListenerSwitches)
            world.setListenerSwitches(true);
        fail();
    }
}

void SayProcess::showLine()
{
    TalkWorld& world = TalkWorld::get();
    ConversationLine& line = *request.line;
    Item* speaker = line.speaker.get();
    const bool character = isCharacter(speaker->type());
    const bool avatar = speaker->type() == 0;
    // A staged line gets mode 4 for the avatar (type 0) and 5 for others; an unstaged one gets 1
    // for a character and 5 for an object.
    const int mode = request.unstaged ? (character ? 1 : 5) : (avatar ? 4 : 5);
    const int number = line.getTranslationNumber();
    // All of these must hold for speech, otherwise the line goes out as text only. Number -1 marks
    // a line without an archive text, and number 1891 stays unvoiced while the language is
    // English.
    const bool voiced = line.getTranslation() && world.setting(world.enableAudio) && number != -1 &&
                        world.hasSpeechSample && world.hasSpeechSample(number) &&
                        (number != VoiceOnlyInOtherLanguages || !world.setting(world.languageIsEnglish));
    Process* gump = nullptr;
    if (voiced) {
        const bool showText = world.setting(world.enableText);
        NPCRecord* record = ConversationProcess::recordOfItem(line.speaker);
        const bool positional = request.positional && character && !record->isScriptHeld();
        // listenerOff records that this line turned the switches off, so the closing stage leaves
        // them alone for lines that did not.
        if (talk.hasTriggerCamera() && world.setListenerSwitches) {
            world.setListenerSwitches(false);
            listenerOff = true;
        }
        if (world.showVoicedText) {
            // The voice starts by the speaker's type: a talking object speaks as the talking objects'
            // record while the gump is made.
            const std::uint16_t ownType = speaker->type();
            const bool object = ownType >= NPCRecord::tableSize;
            if (object)
                speaker->setType(ConversationProcess::ObjectRecord);
            gump = world.showVoicedText(speaker, record->getName().c_str(), line.getText(), number, request.volume,
                                        positional, showText, mode);
            if (object)
                speaker->setType(ownType);
        }
    } else {
        if (world.setTalking)
            world.setTalking(speaker, true);
        if (world.showSpeechText)
            gump = world.showSpeechText(speaker, line.getText(), line.camera.textValue, mode);
    }
    // Without a gump there is nothing to wait for, and the closing stage follows on the next run.
    if (gump)
        waitFor(gump);
    if (character && animation)
        animation->setupFromLine();
}
