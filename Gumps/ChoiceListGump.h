#pragma once
// The numbered reply choices of a conversation: one page of the text block per choice, an
// optional prefix before each, the choice under the pointer highlighted in font 4 (the list is
// wide enough for every choice in either font), a click reported to the parent (key: the
// choice's index).

#include <string>
#include <vector>

#include "Gumps/TextBlockGump.h"

class ChoiceListGump : public TextBlockGump {
public:
    static constexpr int HighlightFont = 4;

    ChoiceListGump(const GumpId& identity, Gump* parent, int prefixFont, const char* prefix, const char* const* choices, int count,
                   const Rect& column, bool sentenceBreak);
    ~ChoiceListGump() override;

    void layout() override;
    void draw(const Rect* clip, int x, int y) override;
    int onIdle(GumpEvent* event) override;
    int onMouse(GumpEvent* event) override;

    // The choice under y (the parent's coordinates), or -1.
    int hitChoice(int y) const;

    std::int32_t prefixFont = 0;
    std::string prefix;
    std::vector<Rect> choiceRects;
    std::int32_t choiceCount = 0;
    std::int32_t highlighted = -1;
    // After layout: the right edge of the widest choice with its prefix, in its own font or the
    // highlight font, whichever is wider (the list is as wide).
    std::int32_t widestChoice = 0;

private:
    void highlightAt(int y);
    int choiceHeight(int i) const { return choiceRects[static_cast<std::size_t>(i)].bottom - choiceRects[static_cast<std::size_t>(i)].top; }
};
