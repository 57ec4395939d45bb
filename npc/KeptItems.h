#pragma once
// Items held for the avatar inside another item (marked with item property 10) go back into a
// receiver's inventory: bags first, then the backpack and the tool belt, then into bags, making
// room with up to two new bags; whatever still does not fit is dropped beside the receiver.

class Item;
class ItemDragHost;
struct Vector3;

// Lays a loose item down near a point (random heading, pushed out to a free spot).
using LayDownItem = void (*)(Item* item, const Vector3& point);

// The inventory is the host's: its backpack, its tool belt and the bags of its avatar item; what
// none of them takes is laid down at the receiver's position.
void returnKeptItems(Item* holder, Item* receiver, ItemDragHost& host, LayDownItem layDown);
