#pragma once
// The toolbelt (bar element 9): a fixed window of twelve cells along the bottom of the screen on
// the avatar's own item, holding the items marked as belt items (property 112 = 1). The belt keys
// F1 to F12 use cells 0 to 11. A weapon used from the belt is drawn and the weapon it replaces
// takes its former cell; spell shortcuts and other items are used. The player can neither drag
// nor close it.

#include <cstdint>

#include "ui/ContainerGump.h"

class ToolbeltGump : public ContainerGump {
public:
    static constexpr int Key = 2;
    static constexpr int CellCount = 12;
    static constexpr int SpellUseProperty = 113;
    // The persistent callback that finishes a deferred weapon swap.
    static constexpr int SwapCallback = 36;

    // Bound to the avatar's item (from the drag host) at the layout's place.
    explicit ToolbeltGump(Gump* parent);
    // Kept for the bar's placement: bound at (x, y).
    ToolbeltGump(Gump* parent, int x, int y);

    // The avatar's item, looked up each time: the belt holds no handle of its own on it.
    Item* container() const override;
    int onMouse(GumpEvent* event) override;
    void draw(const Rect* clip, int x, int y) override;
    bool isTransparentAt(int x, int y, int frame) override;
    int needsRedraw() override { return dirty || flashing_; }
    void close() override;

    void bindAt(Item* item, int x, int y) override;
    void open(Item* item) override;
    void refresh() override;
    bool canAccept(Item* item) override;
    bool dropItem(ItemHandle& item, bool& merged, int x, int y, bool byCell) override;
    ItemGump* placeItemGump(Item* item, int& index, int x, int y, bool byCell) override;
    void useItem(ItemGump* gump) override;
    void populate() override;

    // Uses the item in cell n (0 to 11) as from a belt key; false for an empty cell.
    virtual bool useCell(int n);
    // After a drawn weapon: the weapon put away takes the drawn one's cell; the others go through
    // addOrDrop.
    virtual void finishSwap(ItemHandle& previous, ItemHandle& extra1, ItemHandle& extra2);
    // Into the first free cell, else the backpack, else beside the avatar.
    virtual void addOrDrop(ItemHandle& item);

    // Plays the belt's picture through its frames at rate frames a second.
    void flash(int rate);
    bool isFlashing() const { return flashing_ != 0; }

    // Kept for callers: the item in cell n, or null; useSlot is useCell.
    Item* itemAt(int n) const;
    bool useSlot(int n) { return useCell(n); }
    // Takes the item into the asked cell (-1: the first free one); false when the belt is full.
    bool takeItem(ItemHandle& item, int& slotX, int& slotY, int wantX, int wantY);

    // Callback 36: the combatant finished a deferred weapon change begun from the belt.
    static void completeDeferredSwap(int element, ItemHandle& previous, ItemHandle& extra1, ItemHandle& extra2);
    // Puts callback 36 into the frame callback table: (animation, element, weapon put away, row of
    // the first further displaced item, row of the second), rows 0 for none.
    static void registerCallbacks();
    // The belt the callback finds; set by whoever builds the bar.
    static ToolbeltGump* (*currentBelt)();

    std::int32_t swapColumn = 0;
    std::int32_t swapRow = 0;
    std::uint8_t fromKey = 0;

private:
    std::uint8_t flashing_ = 0;
    std::int32_t rate_ = 0;
    std::uint32_t start_ = 0;
    bool overflowing_ = false;
};

// The avatar's body item, which the belt and the backpack carry into; set by the game.
extern Item* (*inventoryOwner)();
