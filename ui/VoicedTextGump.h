#pragma once
// A spoken line (text kind 3): a speech gump that also plays the line's recorded speech on the
// speaker and moves the speaker's lips; its text shows only with subtitles on. It closes when the
// speech ends (closeFinishedVoicedGumps), and stops the speech when it goes.

#include "ui/SpeechTextGump.h"
#include "world/ItemHandle.h"

class VoicedTextGump : public SpeechTextGump {
public:
    // sample -1 plays nothing; is3D and volume go to the sound system with the speech.
    VoicedTextGump(Item* speaker, const char* text, int sample, int displaySeconds, bool acceptAllKeys, bool is3D,
                   int volume, bool showText, int followMode);
    ~VoicedTextGump() override;

    void draw(const Rect* clip, int x, int y) override;

    const ItemHandle& speaker() const { return speaker_; }
    bool showsText() const { return showText_ != 0; }
    // The speaker's model's talking materials, while it is shown.
    static void setTalking(Item* speaker, bool on);

private:
    std::uint8_t showText_ = 0;
    ItemHandle speaker_;
};

// Closes every voiced line under root whose speaker's speech no longer plays, with the speaker's
// lips still.
void closeFinishedVoicedGumps(Gump* root);
