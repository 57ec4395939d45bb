/*
 * Handlers append to one shared log, so with several gumps in a tree the order of entries shows
 * the order in which they were reached. Nothing here empties the log, so a test that compares it
 * whole has to clear it first.
 */
#pragma once
// A gump that logs what reaches its own handlers and answers as told.

#include <string>
#include <vector>

#include "Gumps/Gump.h"

struct HandledEvent {
    std::string gump;
    std::uint32_t type = 0;
    int x = 0;
    int y = 0;
    int key = 0;
    bool operator==(const HandledEvent&) const = default;
};

// The reference lets callers clear the log. As a static of an inline function it is one object
// across all sources that include this header.
inline std::vector<HandledEvent>& handledEvents()
{
    static std::vector<HandledEvent> log;
    return log;
}

class RecordingGump : public Gump {
public:
    RecordingGump(std::string gumpName, Gump* parentGump, Rect area, std::uint32_t mask = AllButIdle, int answer = 1)
        : Gump(GumpId(0), parentGump, mask), name(std::move(gumpName)), answer_(answer)
    {
        rect = area;
    }
    int onIdle(GumpEvent* e) override { return record(e); }
    int onMouse(GumpEvent* e) override { return record(e); }
    // Logged under a suffixed name to tell it from onMouse, and answered with 1 whatever answer_
    // holds.
    int onMouseLeave(GumpEvent* e) override
    {
        handledEvents().push_back({name + ":leave", e->type, e->x, e->y, e->key});
        return 1;
    }
    int onActivate(GumpEvent* e) override { return record(e); }
    int onKey(GumpEvent* e) override { return record(e); }
    int onChar(GumpEvent* e) override { return record(e); }
    int onCommand(GumpEvent* e) override { return record(e); }

    std::string name;

private:
    int record(GumpEvent* e)
    {
        handledEvents().push_back({name, e->type, e->x, e->y, e->key});
        return answer_;
    }
    int answer_;
};
