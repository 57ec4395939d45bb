#pragma once
// Where the world model hands the hint service an item with a hint (property 83) as it enters the
// fast area. The usecode subsystem installs the hook; without it nothing happens.

class Item;

class HintSink {
public:
    static inline void (*addItem)(Item* item) = nullptr;

    static void add(Item* item)
    {
        if (addItem && item)
            addItem(item);
    }
};
