#pragma once
// The backpack window (container key 1) on the avatar's own item: the backpack picture with the
// arrow count and the pictures of the map, journal and spellbook once the player has them; a click
// on one of those opens it. Belt items, the gold and arrow supplies and worn items are not shown;
// contents that find no cell go to the belt, a bag or the ground.

#include <vector>

#include "ui/ContainerGump.h"

class BackpackWindowGump : public ContainerGump {
public:
    static constexpr int Key = 1;
    static constexpr int ArrowDigits = 561;
    static constexpr int MapFrame = 538;
    static constexpr int JournalFrame = 537;
    static constexpr int SpellbookFrame = 539;
    static constexpr int ClickMask = 566;

    explicit BackpackWindowGump(Gump* parent);

    void draw(const Rect* clip, int x, int y) override;
    int onMouse(GumpEvent* event) override;
    bool dropItem(ItemHandle& item, bool& merged, int x, int y, bool byCell) override;

    // What a click at (x, y) in the window opens: 0 the map, 1 the journal, 2 the spellbook, -1
    // nothing.
    int clickTarget(int x, int y) const;

protected:
    bool shows(const Item* item) const override;
    void overflow(Item* item) override;

private:
    std::vector<std::uint8_t> digits_;
    std::vector<std::uint8_t> map_;
    std::vector<std::uint8_t> journal_;
    std::vector<std::uint8_t> spellbook_;
    std::vector<std::uint8_t> mask_;
};
