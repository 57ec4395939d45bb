#pragma once
// The icon of an item that follows the pointer after it left the world or a container (kind 13).
// It holds the item (lifted out of sight) until the left button comes up: over a container gump
// that gump takes it, over the world the item is dropped there through the drop hook, and when
// neither takes it, it goes back where it came from.

#include <cstdint>

#include "Gumps/Gump.h"
#include "world/ItemHandle.h"

class ContainerGump;

class DraggedIconGump : public Gump {
public:
    static constexpr std::uint32_t Kind = 13;
    static constexpr int Size = 32;

    // source is the container gump the item came from (null: from the world) and its slot.
    DraggedIconGump(Gump* parent, Item* item, int x, int y, ContainerGump* source, int slotX, int slotY);
    ~DraggedIconGump() override;

    bool isHolding() const;
    Item* heldItem() const;
    // Gives up what it holds: back into its source container, or dropped into the world.
    void dropHeld();

    int onMouse(GumpEvent* event) override;

    // Drops an item into the world where the release event points; true when placed. Set by the game.
    static bool (*dropIntoWorld)(ItemHandle& item, const GumpEvent& event);

private:
    // The container gump under the pointer in the parent's coordinates, or null.
    ContainerGump* containerUnder(int x, int y) const;
    void finish();

    ItemHandle item_;
    ContainerGump* source_ = nullptr;
    int slotX_ = -1;
    int slotY_ = -1;
};
