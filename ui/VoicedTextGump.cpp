/*
 * Ties a speech gump to the recorded speech of its speaker. The constructor starts the speech and
 * sets the model talking; closeFinishedVoicedGumps() looks for gumps whose speech is over, stills
 * the model and closes them; the destructor stops speech on a speaker that is still live. The
 * speaker handle links these steps, since the sound manager is asked about speech by that handle.
 */
#include "ui/VoicedTextGump.h"

#include "audio/SoundManager.h"
#include "scene/Element.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"

namespace voicedtextgump {

constexpr int Playing = 5;

// Without a sound manager this is false, so the next closeFinishedVoicedGumps() closes the gump.
bool speechPlays(const ItemHandle& speaker)
{
    return soundManager && soundManager->getSpeechStatus(speaker) == Playing;
}

} // namespace voicedtextgump

VoicedTextGump::VoicedTextGump(Item* speaker, const char* text, int sample, int displaySeconds, bool acceptAllKeys,
                               bool is3D, int volume, bool showText, int followMode)
    : SpeechTextGump(VoicedText, speaker, text, displaySeconds, acceptAllKeys, followMode),
      showText_(showText ? 1 : 0)
{
    // A refused gump must not start speech or move lips, so speaker_ stays unset.
    if (isRefused())
        return;
    if (Item::isLive(speaker))
        speaker_ = speaker;
    if (sample != -1 && soundManager && !speaker_.isNull())
        soundManager->playSpeech(speaker_, sample, is3D, volume);
    setTalking(speaker_.get(), true);
    surface.animated = showText_;
}

VoicedTextGump::~VoicedTextGump()
{
    if (soundManager && Item::isLive(speaker_.get()))
        soundManager->stopSpeech(speaker_);
    speaker_.release();
}

void VoicedTextGump::draw(const Rect* clip, int x, int y)
{
    if (showText_)
        SpeechTextGump::draw(clip, x, y);
}

void VoicedTextGump::setTalking(Item* speaker, bool on)
{
    if (!Item::isLive(speaker) || !(speaker->flags() & Item::flagShown))
        return;
    UsecodeWorld* world = usecodeWorld();
    if (Element* model = world ? world->element(speaker) : nullptr)
        model->setTalking(on);
}

void closeFinishedVoicedGumps(Gump* root)
{
    if (!root)
        return;
    bool closed = true;
    while (closed) {
        closed = false;
        // Looks at root's direct children; gumps nested deeper are not visited.
        for (Gump* child = root->children.first(); child; child = GumpList::after(child)) {
            auto* voiced = child->kind() == ItemAnchoredGump::Kind ? dynamic_cast<VoicedTextGump*>(child) : nullptr;
            if (!voiced || voiced->textKind() != ItemAnchoredGump::VoicedText || voicedtextgump::speechPlays(voiced->speaker()))
                continue;
            VoicedTextGump::setTalking(voiced->speaker().get(), false);
            voiced->close();
            closed = true;
            // close() may change the child list, so the walk starts over from the first child
            // instead of stepping on from the closed one. The closed gump must not be found again,
            // or the loop would not end.
            break;
        }
    }
}
