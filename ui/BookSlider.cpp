/*
 * Keeps two values apart while dragging: current is what the knob shows, and the bound float
 * changes just on release.
 */
#include "ui/BookSlider.h"

#include <algorithm>
#include <cmath>

#include "Gumps/GumpEvent.h"
#include "ui/BookHost.h"
#include "ui/BookPageArt.h"
#include "ui/JournalBook.h"

namespace {

constexpr int Low = 60;
constexpr int High = 199;
constexpr int Reach = 16;

} // namespace

BookSlider::BookSlider(JournalBook* owner, int onPage, int y, float* bound, int volumeChannel)
    : BookElement(owner, onPage), value(bound), current(*bound), channel(volumeChannel)
{
    rect = Rect{52, y + 7, 207, y + 22};
}

int BookSlider::onClick(GumpEvent* event, int u, int v)
{
    // The held slider goes on taking events outside its rectangle; without this a drag would stop
    // at the edge.
    const bool held = book->heldElement == this;
    if (!held && !contains(u, v))
        return 0;
    if (event->type != GumpEvent::LeftUp && event->type != GumpEvent::LeftHold && event->type != GumpEvent::Move)
        return 0;
    const bool away = u < rect.left - Reach || u > rect.right + Reach || v < rect.top - Reach || v > rect.bottom + Reach;
    if (away) {
        current = *value;
    } else {
        // The clamp keeps the result within 0 to 1. Texel 130 gives 70 / 139, about 0.504, which a
        // volume channel receives as 50.
        current = float(std::clamp(u, Low, High) - Low) / float(High - Low);
        if (event->type == GumpEvent::LeftHold)
            book->heldElement = this;
    }
    if (event->type == GumpEvent::LeftUp) {
        *value = current;
        if (book->heldElement == this)
            book->heldElement = nullptr;
    }
    if (channel >= MasterVolume && channel <= SpeechVolume)
        BookHost::current().setVolume(channel, int(std::trunc(current * 100.0f + 0.5f)));
    book->pagesRendered = 0;
    return 1;
}

void BookSlider::draw()
{
    BookPageArt::drawBitmap(Track, 45, rect.top - 7);
    // The knob starts 8 texels left of its value: 0.5 gives 129.5, cut to 129, so it is drawn at
    // 121.
    BookPageArt::drawBitmap(Knob, int(std::trunc(float(Low) + current * float(High - Low))) - 8, rect.top);
}
