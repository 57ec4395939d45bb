#pragma once
// What the world model asks of the enclosed-space system, which lives above it: the space tree of
// the map entered, placing a shown item's model into its space, releasing a portal item's links,
// and whether a compact record lies wholly inside a space (the fast area then leaves it out). The
// game installs the system; while none is installed nothing is asked.

class Element;
class Item;

class EnclosedSpaceLink {
public:
    virtual ~EnclosedSpaceLink() = default;
    virtual void loadTreeForMap(int map) = 0;
    virtual void placeModel(Element& element, Item& item) = 0;
    virtual void releasePortalLinks(Item& item) = 0;
    virtual bool enclosesCompactItem(const Item& item) = 0;

    static void install(EnclosedSpaceLink* link) { link_ = link; }
    static EnclosedSpaceLink* installed() { return link_; }

private:
    static inline EnclosedSpaceLink* link_ = nullptr;
};
