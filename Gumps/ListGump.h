#pragma once
// A scrolling list of text lines with a selection moved by the pointer and the Up, Down, Page Up
// and Page Down keys. Entries are not owned: an array of text pointers (stride -1), or an array of
// records of stride bytes each beginning with its text. Reports to its parent: code 1 with the
// selection when chosen, code 3 when scrolled (if asked to).

#include <cstdint>

#include "Gumps/Gump.h"
#include "Gumps/ScrollBarGump.h"
#include "Gumps/TextPen.h"

class ListGump : public Gump {
public:
    static constexpr std::uint32_t Kind = 5;

    ListGump(std::uint32_t serial, Gump* parent, int left, int top, int right, int bottom, void* entries, bool sorted, int count,
             int stride);
    ~ListGump() override;

    int onIdle(GumpEvent* event) override;
    int onMouse(GumpEvent* event) override;
    int onActivate(GumpEvent* event) override;
    int onKey(GumpEvent* event) override;
    void draw(const Rect* clip, int x, int y) override;
    virtual void sortEntries();

    void setEntries(void* entries, bool sorted, int count, int stride);
    void layout();
    // Entry i's text; null when i is not an entry.
    const char* getEntry(int i) const;
    void select(int i, bool scroll);
    void pointAt(const GumpEvent* event);
    void setNotifyOnScroll() { notifyOnScroll = 1; }
    void clearNotifyOnScroll() { notifyOnScroll = 0; }

    std::int32_t selected = -1;
    std::int32_t lineHeight = 1;
    std::int32_t visibleLines = 0;
    std::int32_t count = -1;
    std::uint8_t sorted = 0;
    std::int32_t stride = -1;
    void* entries = nullptr;
    std::uint8_t notifyOnScroll = 0;
    TextPen pen;
    ScrollBarGump* bar = nullptr;
};
