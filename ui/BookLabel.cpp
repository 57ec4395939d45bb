/*
 * Prints one stored string from the label's point.
 */
#include "ui/BookLabel.h"

#include "Gumps/TextPen.h"

// A null label becomes an empty string, and the rectangle is a single point, not the text's
// extent.
BookLabel::BookLabel(JournalBook* owner, int onPage, int x, int y, const char* label, int labelFont)
    : BookElement(owner, onPage), text(label ? label : ""), font(labelFont)
{
    rect = Rect{x, y, x, y};
}

void BookLabel::draw()
{
    TextPen pen(font);
    pen.x = rect.left;
    pen.y = rect.bottom;
    pen.print(text.c_str());
}
