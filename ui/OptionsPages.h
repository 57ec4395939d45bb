#pragma once
// Journal section 5: the options pages. Sliders for the view and terrain distances, radio buttons
// for the conversation mode and the quality preset, a check box for the avatar's voice and the
// three volume sliders, all bound to the book's working copy of the settings.

class JournalBook;

class OptionsPages {
public:
    static void build(JournalBook& book);
};
