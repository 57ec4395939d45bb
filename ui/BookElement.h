#pragma once
// Everything on a book page that is not flowing text: labels, links, check boxes, sliders, slot
// pictures and buttons, spell entries, merchant rows. Elements are plain objects owned by their
// book; their rectangle and every point they receive are page texels, 0 to 255 from the page's
// top-left corner.

#include "core/Rect.h"

struct GumpEvent;
class JournalBook;

class BookElement {
public:
    BookElement(JournalBook* book, int page);
    virtual ~BookElement() = default;
    BookElement(const BookElement&) = delete;
    BookElement& operator=(const BookElement&) = delete;

    // u, v: the texel under the pointer, -1 when it is not over the element's page. Nonzero: taken.
    virtual int onClick(GumpEvent* event, int u, int v);
    virtual int onKey(GumpEvent* event);
    virtual int onChar(GumpEvent* event);
    // Draws into the gump library's current canvas.
    virtual void draw();
    // The base element is of kind 0; each element family answers its own.
    virtual int kind() const { return 0; }
    virtual bool isOnPage(int p) { return p == page; }

    // (u, v) inside rect, edges included.
    bool contains(int u, int v) const { return u >= rect.left && u <= rect.right && v >= rect.top && v <= rect.bottom; }

    JournalBook* book;
    Rect rect;
    int page;
};
