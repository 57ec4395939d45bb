#pragma once
// A window on the contents of a container item (kind 14): a world container (container kind 0),
// the avatar's backpack (1) or another (2 and above). Its contents sit in a grid of slots in their
// order; pressing on one lifts it out into a dragged icon that follows the pointer.

#include <cstdint>

#include "Gumps/Gump.h"
#include "world/ItemHandle.h"

class ContainerGump : public Gump {
public:
    static constexpr std::uint32_t Kind = 14;
    static constexpr int Columns = 5;
    static constexpr int Rows = 4;
    static constexpr int SlotSize = 40;

    ContainerGump(Gump* parent, Item* container, int containerKind, int x, int y);

    int containerKind() const { return tag; }
    Item* container() const;
    // The content in that slot, or null.
    Item* contentAt(int slotX, int slotY) const;
    // The slot under a point in this gump's coordinates; false outside the grid.
    bool slotAt(int x, int y, int& slotX, int& slotY) const;
    void refresh() { redraw(); }
    // After a map change: the backpack window shows the avatar's item again; every window
    // refreshes.
    void rebindAvatar(Item* avatar);
    // Takes the item back into the container (piles merge); false when the container refuses it.
    bool putBack(ItemHandle& item, int slotX, int slotY, int flag);

    int onMouse(GumpEvent* event) override;

private:
    ItemHandle container_;
};

// The open container gumps under root.
ContainerGump* findBackpackGump(Gump* root);
// Closes an open backpack gump and opens a new one on the avatar's item.
ContainerGump* openBackpackGump(Gump* root, Item* avatar);
void closeBackpackGump(Gump* root);
// Closes every container gump showing the item.
void closeContainerGumpsOf(Gump* root, const Item* item);
