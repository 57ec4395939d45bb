#pragma once
// A window on the contents of a container item (kind 14): a bag (container key 0), the avatar's
// backpack (1) or the toolbelt (2). The key and the container's type select a layout: a picture
// with a grid of 32 x 32 cells. Each content item is an ItemGump in a cell; the cell is kept in
// the item's content position (column and row, 1-based; -1, -1 for none). A window dragged
// somewhere stores its top-left in the container's property 160 and reopens there.

#include <cstdint>
#include <vector>

#include "Gumps/DraggableGump.h"
#include "world/ItemHandle.h"

class ItemDragHost;
class ItemGump;
class WorldPoint;

struct ContainerLayout {
    std::uint16_t type = 0;
    std::uint16_t key = 0;
    std::int32_t bitmap = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t rows = 0;
    std::int32_t columns = 0;
    std::int32_t columnGap = 0;
    std::int32_t rowGap = 0;
    std::int32_t originX = 0;
    std::int32_t originY = 0;
    std::int32_t groupSize = 0;
    std::int32_t groupGap = 0;
};

// One cell of a window, in the window's coordinates (right and bottom = left and top + 31).
struct ContainerCell {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    std::int32_t column = 0;
    std::int32_t row = 0;
    std::uint8_t used = 0;
};

class ContainerGump : public DraggableGump {
public:
    static constexpr std::uint32_t Kind = 14;
    static constexpr int CellSize = 32;
    static constexpr int BagType = 2342;
    static constexpr int PositionProperty = 160;
    static constexpr int BeltProperty = 112;
    static constexpr int SupplyProperty = 116;
    static constexpr std::uint32_t WindowOpenFlag = 0x800;
    static constexpr std::uint32_t ContainedFlag = 0x200;
    static constexpr std::int32_t LiftedHeight = 30000;

    // Unbound: bindAt, open or setContainer follows.
    explicit ContainerGump(Gump* parent);
    // Bound to the container at (x, y) with the layout of containerKind.
    ContainerGump(Gump* parent, Item* container, int containerKind, int x, int y);
    ~ContainerGump() override;

    int containerKind() const { return key_; }
    // The container item, or null when it is gone.
    virtual Item* container() const;
    // The handle the window holds on its container.
    const ItemHandle& containerHandle() const { return container_; }
    const ContainerLayout& layout() const { return layout_; }
    const std::vector<ContainerCell>& cells() const { return cells_; }

    int onMouse(GumpEvent* event) override;
    void show() override;
    void draw(const Rect* clip, int x, int y) override;
    int handleEvent(GumpEvent* event, int routed) override;
    bool isTransparentAt(int x, int y, int frame) override;
    void close() override;
    int needsRedraw() override { return dirty; }

    virtual void bindAt(Item* item, int x, int y);
    // At the container's saved position, else the layout's default place.
    virtual void open(Item* item);
    virtual void setContainer(Item* item);
    // Closes the item gumps not being dragged, rebuilds the cells and shows the contents again.
    virtual void refresh();
    virtual bool hasFreeCell() const;
    virtual ItemHandle getContainer() const;
    virtual bool canAccept(Item* item);
    // Takes the item into the container at the cell (byCell: column x, row y) or the cell under
    // the point (x, y); the handle follows the item into a pile it merged into. False when refused.
    virtual bool dropItem(ItemHandle& item, bool& merged, int x, int y, bool byCell);
    // Moves a contained item out into the world, out of sight; false for an item not contained.
    virtual bool takeOut(Item* item);
    // The cell asked for, else the first free one, else none (null, index -1).
    virtual ItemGump* placeItemGump(Item* item, int& index, int x, int y, bool byCell);
    virtual void useItem(ItemGump* gump);
    virtual int getKey() const { return key_; }
    virtual void applyLayout(int x, int y);
    virtual void buildCells();
    virtual void populate();
    virtual bool closesOnUse(Item* item) const;

    void releaseCell(Item* item);
    // The cell's index, or -1.
    int findCell(int x, int y, bool byCell) const;
    int findFreeCell() const;
    void markDirty();

    // Puts an item on the ground near the point: a free spot around it (host given), else the
    // nearest free place, else the point itself; never left out of sight.
    static void dropBeside(ItemHandle& item, const WorldPoint& point, ItemDragHost* host);
    // Moves the contained item out of its container, high above point (x, y), no longer on the
    // toolbelt nor in a supply; the record out, or null.
    static Item* liftOut(Item* item, const WorldPoint& point);
    // Puts the item into the container through the current store: an item already inside it stays
    // (no pile merge), one inside another container leaves it first. The record now inside, or null.
    static Item* putInto(Item* container, Item* item, bool* merged, bool mergePiles);
    // The stored window position of property 160 and back; false for none (0).
    static std::int32_t encodePosition(int x, int y);
    static bool decodePosition(std::int32_t value, int& x, int& y);
    // The layout row of the key and the container's type; null when there is none.
    static const ContainerLayout* findContainerLayout(int key, const Item* container);
    // The gump's row-major cell rectangles of a layout.
    static std::vector<ContainerCell> cellsOf(const ContainerLayout& layout);

    // Kept for callers that open windows directly.
    // The content in that slot (0-based column and row), or null.
    Item* contentAt(int slotX, int slotY) const;
    // The slot (0-based column and row) under a point in this gump's coordinates.
    bool slotAt(int x, int y, int& slotX, int& slotY) const;
    // After a map change: the backpack window shows the avatar's item again; every window
    // refreshes.
    void rebindAvatar(Item* avatar);
    // Takes the item into the container at the 0-based slot; false when refused.
    bool putBack(ItemHandle& item, int slotX, int slotY, int flag);

    // Set by the game: re-decides between the pointer and mouse-look after windows open or close.
    static void (*updatePointerMode)();

protected:
    // The avatar's own item or an item inside it.
    bool inAvatarInventory() const;
    // Whether populate shows the content item.
    virtual bool shows(const Item* item) const;
    // An item that found no cell: out of the container and beside it (or the avatar).
    virtual void overflow(Item* item);
    // Creates or moves the item's gump to cell index.
    ItemGump* showInCell(Item* item, int index);
    void closeItemGumps();

    int key_ = 0;
    ItemHandle container_;
    ContainerLayout layout_;
    std::vector<ContainerCell> cells_;
    std::vector<std::uint8_t> picture_;
};

// The open container gumps under root.
ContainerGump* findBackpackGump(Gump* root);
// Closes an open backpack gump and opens a new one on the avatar's item.
ContainerGump* openBackpackGump(Gump* root, Item* avatar);
void closeBackpackGump(Gump* root);
// Closes every container gump showing the item.
void closeContainerGumpsOf(Gump* root, const Item* item);
