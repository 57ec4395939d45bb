/*
 * Lays out three book pages of settings by adding labels, sliders, radio buttons and a check box
 * at fixed page coordinates. Each control is given the address of a field in book.options, so
 * build has no step that loads or stores values. The small helpers in optionspages only fix the
 * font, the margins and the way text numbers are looked up.
 */
#include "ui/OptionsPages.h"

#include <memory>

#include "ui/BookCheckBox.h"
#include "ui/BookLines.h"
#include "ui/BookPageLabels.h"
#include "ui/BookRadioButton.h"
#include "ui/BookSlider.h"
#include "ui/JournalBook.h"

namespace optionspages {

constexpr int Font = 12;
constexpr int Centre = 128;
// Right-aligned texts end here, so a scale's last label and the quality caption share one margin.
constexpr int RightEdge = 225;

void label(JournalBook& book, int page, int x, int y, int number, const char* english)
{
    BookPageLabels::add(book, page, x, y, BookLines::get(number, english), Font);
}

void centred(JournalBook& book, int page, int y, const std::string& text)
{
    BookPageLabels::centred(book, page, Centre, y, text, Font);
}

// Three labels along a slider: at its start, in the middle and at its end.
void scale(JournalBook& book, int page, int y, int first, const char* a, const char* b, const char* c)
{
    // The three texts must have consecutive numbers: first = 71 takes 71, 72 and 73.
    label(book, page, 30, y, first, a);
    centred(book, page, y, BookLines::get(first + 1, b));
    BookPageLabels::rightAligned(book, page, RightEdge, y, BookLines::get(first + 2, c), Font);
}

// A slider whose rect runs from y + 7 to y + 22.
void slider(JournalBook& book, int page, int y, float* value, int channel = BookSlider::NoChannel)
{
    book.addElement(std::make_unique<BookSlider>(&book, page, y, value, channel));
}

} // namespace optionspages

void OptionsPages::build(JournalBook& book)
{
    // This has to be a reference: the controls keep pointers into it after build returns, and a
    // local copy would leave them dangling.
    BookOptions& o = book.options;
    optionspages::centred(book, 0, 110, BookLines::get(69, "Performance Options"));
    optionspages::label(book, 0, 30, 135, 70, "Viewable Item Distance");
    optionspages::scale(book, 0, 150, 71, "Near", "Middle", "Far");
    optionspages::slider(book, 0, 147, &o.viewDistance);
    optionspages::label(book, 0, 30, 195, 74, "Additional Terrain Viewing");
    optionspages::scale(book, 0, 210, 75, "None", "Some", "Lots");
    optionspages::slider(book, 0, 207, &o.terrainDistance);

    optionspages::centred(book, 1, 65, BookLines::get(85, "Conversation") + ": ");
    const struct {
        int number;
        const char* english;
    } modes[] = {{86, "Text Only"}, {87, "Voices Only"}, {88, "Text & Voices"}};
    // The stored mode counts from 1 while i counts from 0. For i = 1 the button spans y 92 to 124,
    // its label sits at y 114 and it stands for mode 2.
    for (int i = 0; i < 3; ++i) {
        book.addElement(std::make_unique<BookRadioButton>(&book, 1, Rect{40, 68 + 24 * i, 72, 100 + 24 * i},
                                                          &o.conversationMode, i + 1));
        optionspages::label(book, 1, 70, 90 + 24 * i, modes[i].number, modes[i].english);
    }
    book.addElement(std::make_unique<BookCheckBox>(&book, 1, Rect{40, 144, 72, 176}, &o.avatarVoice));
    optionspages::label(book, 1, 70, 166, 89, "Avatar Voice On");
    optionspages::centred(book, 1, 195, BookLines::get(78, "Performance vs. Quality"));
    optionspages::label(book, 1, 30, 210, 79, "Fastest");
    BookPageLabels::rightAligned(book, 1, optionspages::RightEdge, 210, BookLines::get(80, "Highest Quality"), optionspages::Font);
    for (int preset = 1; preset <= BookOptions::PresetCount; ++preset) {
        // Buttons are 32 wide at a step of 50: preset 1 spans x 40 to 72, preset 2 spans 90 to
        // 122. A fourth ends at 222, just inside RightEdge; a fifth would pass it.
        const int x = 40 + 50 * (preset - 1);
        book.addElement(std::make_unique<BookRadioButton>(&book, 1, Rect{x, 210, x + 32, 242}, &o.preset, preset));
    }

    optionspages::centred(book, 2, 110, BookLines::get(81, "Sound Options"));
    optionspages::label(book, 2, 30, 128, 82, "Master volume");
    optionspages::slider(book, 2, 128, &o.masterVolume, BookSlider::MasterVolume);
    optionspages::label(book, 2, 30, 168, 83, "Music Volume");
    optionspages::slider(book, 2, 168, &o.musicVolume, BookSlider::MusicVolume);
    optionspages::label(book, 2, 30, 208, 84, "Speech Volume");
    optionspages::slider(book, 2, 208, &o.speechVolume, BookSlider::SpeechVolume);
    // Must stay one more than the highest page number used above, which is 2.
    book.pageCount = 3;
}
