#pragma once
// The fast-area record of one shown item, kept in the entry table of the fast-area cell under the
// item; the item's flag word holds its slot (bits 21..31).

#include <cstdint>

class Element;
class Item;
class MapItemStore;

class FastAreaEntry {
public:
    // The item named by itemOffset in store: positive a full-pool offset, negative minus a
    // compact-pool offset; null for 0.
    Item* getItem(const MapItemStore& store) const;
    // The entry's Element when it shows item, else one made for it by createElement (an Element
    // of another item is dropped first); null when the appearance has none.
    Element* getElement(MapItemStore& store, Item* item);
    // Builds the Element of the item's appearance unless the entry holds one a cell load built,
    // then marks, scales and tints it for the item, binds it and places it.
    Element* createElement(MapItemStore& store, Item* item);

    // The entry's body; without one, for an item that needs one, the physics of the cell under
    // its Element is activated (when that cell lies in the grid and has its terrain), which makes
    // the bodies of the cell's items. Null when there is still none; with report the log hook is
    // told why.
    void* getPhysicsBody(Item* item, bool report);
    // With keepBody the body's shape is built again from the Element; otherwise the body is
    // removed (its announced touches send their contact events) and a new one made from the
    // Element and placed. Nothing without a body.
    void rebuildBody(MapItemStore& store, bool keepBody);

    // Removes a body the entry holds without an Element (a dormant trigger box's box), silently.
    void dropLooseBody();

    // The item's collision body: its Element's, or for a dormant trigger box a box of its own, made for solid items with the Element (see
    // PhysicsBodySink); null for none.
    void* body = nullptr;
    // Owned by the entry; its item is the record it shows.
    Element* element = nullptr;
    std::int32_t itemOffset = 0;
    // The item's movement controller, or null.
    void* controller = nullptr;
    // Next free slot while the entry is free, -1 at the end of the chain.
    std::int32_t nextFree = -1;
};
