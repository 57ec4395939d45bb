#pragma once
// A horizontal slider on a book page bound to a float 0..1 of its book: texel x 60 is 0.0 and x 199
// is 1.0. A hold starts a drag; moving more than 16 texels away from the slider shows the stored
// value again, and the release stores what is shown. The volume channels set their volume while
// the slider moves.

#include "ui/BookElement.h"

class BookSlider : public BookElement {
public:
    static constexpr int Track = 667;
    static constexpr int Knob = 668;
    enum Channel : int { NoChannel = 0, MasterVolume = 1, MusicVolume = 2, SpeechVolume = 3 };

    // The rect is (52, y + 7) to (207, y + 22); current starts at *value.
    BookSlider(JournalBook* book, int page, int y, float* value, int channel);
    int onClick(GumpEvent* event, int u, int v) override;
    void draw() override;
    int kind() const override { return 5; }

    float* value;
    float current;
    int channel;
};
