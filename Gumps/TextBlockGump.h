#pragma once
// A range of line records made by the line breaker from its own copies of the strings: the body
// of speech texts and the base of the choice list.

#include <memory>
#include <vector>

#include "Gumps/Gump.h"
#include "Gumps/TextPen.h"
#include "Gumps/TextRegion.h"

class TextBlockGump : public Gump {
public:
    TextBlockGump(const GumpId& identity, Gump* parent, int font, const char* const* strings, int stringCount, const Rect* columns,
                  int columnCount, const TextRegion* exclusions, int exclusionCount, bool sentenceBreak);
    ~TextBlockGump() override;

    void draw(const Rect* clip, int x, int y) override;
    // The rectangle becomes the measured box of records [first, last), 2 pixels taller.
    virtual void layout();

    int pageCount() const { return pages_; }
    // Shows the records of page p.
    void showPage(int page);

    TextPen pen;
    std::int32_t first = 0;
    std::int32_t last = 0;

private:
    std::vector<std::unique_ptr<char[]>> texts_;
    int pages_ = 0;
};
