#pragma once
// The timer of an item-anchored text gump: once the gump's display time has run out it closes the
// gump, found again by its path of ids from the root. The gump restarts it whenever it shows new
// text and ends it when it closes. A display time above 60 seconds never closes the gump.

#include "Gumps/GumpId.h"
#include "usecode/Wait.h"

#include <array>
#include <cstdint>

class Gump;
class Item;

class GumpNotifer : public Wait {
public:
    static constexpr int maxLevels = 10;
    static constexpr int longWaitSeconds = 60;

    // ignored is unused; carried is kept for the gump. A gump more than ten levels below its root
    // has no path: the notifier then never finds it.
    GumpNotifer(int seconds, Gump* gump, Item* item, std::int32_t ignored, std::uint8_t carried);
    // Still armed: the gump, when found, forgets this notifier and is closed.
    ~GumpNotifer() override;

    void timeOut() override;
    void restart() override;

    // The gump no longer needs closing by this notifier.
    void disarm() { armed_ = 0; }
    bool armed() const { return armed_ != 0; }
    bool longWait() const { return longWait_ != 0; }
    // The gump its path names, or null.
    Gump* findGump() const;
    // The id of the gump the path ends at (0 without a path).
    std::uint32_t gumpId() const { return depth_ >= 0 ? path_[static_cast<std::size_t>(depth_)].id : 0; }

private:
    // Root first: each level's id with its guard and tag words.
    std::array<GumpId, maxLevels> path_{};
    std::int16_t depth_ = -1;   // levels - 1; -1 without a path
    std::uint8_t carried_ = 0;
    std::uint8_t armed_ = 1;
    std::uint8_t longWait_ = 0;
};
