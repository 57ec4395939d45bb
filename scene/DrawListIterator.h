#pragma once
// A cursor over a world view's camera draw list, for walkers outside the view (lighting, item
// settling, frame statistics). Stepping past either end leaves it done.

#include "core/DList.h"

class Element;
class WorldView;

class DrawListIterator {
public:
    // Positioned on the first element; value is the caller's, kept and not read.
    DrawListIterator(const WorldView& view, int value);

    Element* first();
    void reset() { first(); }
    void last();
    void next();
    void previous();
    Element* get() const;
    bool isDone() const { return current_ == nullptr; }
    int value() const { return value_; }

private:
    const WorldView& view_;
    int value_;
    DList* current_ = nullptr;
};
