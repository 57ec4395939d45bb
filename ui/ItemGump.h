#pragma once
// An item shown in a cell of a container window (kind 13): a 32 x 32 picture that the player
// clicks to use the item and drags to move it, into another cell or window, onto a bag in a
// window, onto the backpack icon, or out of every window into the world, where the game view's
// item drag takes over. An attached item gump is made on the pointer for an item the world drag
// brought over a window; it behaves as a drag in progress. A drop that nothing accepts puts the
// item back where it came from.

#include <cstdint>
#include <vector>

#include "Gumps/DraggableGump.h"
#include "world/ItemHandle.h"

class ContainerGump;
class ItemDrag;
class ItemDragHost;

class ItemGump : public DraggableGump {
public:
    static constexpr std::uint32_t Kind = 13;
    static constexpr int Size = 32;
    static constexpr int SpellShortcutType = 5523;
    static constexpr int DefaultPicture = 7041;

    ItemGump(Gump* parent, Item* item, int x, int y, int column, int row, bool attached);
    ~ItemGump() override;

    Item* item() const;

    int onMouse(GumpEvent* event) override;
    void draw(const Rect* clip, int x, int y) override;

    // Ends a drag by putting the item back; false when not dragging.
    virtual bool cancelDrag();
    virtual void setItem(Item* item, int x, int y, bool attached);
    // Follows the pointer into the gump under it: 1 when the gump changed parents or the pointer
    // is over the world (overWorld), 0 under the same parent.
    virtual int followPointer(GumpEvent* event, bool& overWorld);

    // Drops; each answers whether it dealt with the item.
    bool destroySpellShortcut();
    bool dropCoinsOrArrows();
    bool dropOnHudElement();
    bool dropOnContainer(int x, int y);
    bool dropOnBag(int x, int y);
    void returnItem();
    void startWorldDrag(GumpEvent* event);

    // The inventory picture's bitmap number.
    static int itemGumpShape(const Item* item);

    // The game view's item drag (its source window, cell and held item) and its host; set by the
    // game, null without one.
    static ItemDrag* (*worldDrag)();
    static ItemDragHost* dragHost();

    std::int32_t cellIndex = 0;
    std::uint8_t attached = 0;
    std::uint8_t pressed = 0;
    ContainerGump* owner = nullptr;
    std::int32_t column = 0;
    std::int32_t row = 0;

private:
    // The owner when it is still an open window, else null.
    ContainerGump* liveOwner() const;
    Gump* root() const;
    // Closes this gump after marking its parent dirty.
    void finish();
    // The drops of a release over the current parent; false when none took the item.
    bool dropHere(int x, int y);

    ItemHandle item_;
    std::vector<std::uint8_t> picture_;
};
