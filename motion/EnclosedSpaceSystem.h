#pragma once
// The enclosed-space system: every space of every map, loaded from the spaces archive at start-up,
// and the space tree of the current map, read from the tree archive or built from the spaces.

#include "motion/EnclosedSpace.h"
#include "motion/SpaceTreeNode.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class FlexFile;

class EnclosedSpaceSystem {
public:
    static constexpr int spaceSlots = 8192;
    static constexpr int treeEntries = 256;
    static constexpr std::uint32_t flagCulling = 0x01;
    static constexpr std::uint32_t flagPortalTests = 0x08;

    // Loads every space of spacesPath; a missing archive leaves the system without spaces (it is
    // reported, not created). Registers as the global system unless an existing archive cannot be
    // opened. treePath names the tree archive read on map changes. Models are placed only while
    // *gameMode is 1 or 3 (always without it).
    EnclosedSpaceSystem(std::string spacesPath, std::string treePath, bool writable,
                        const int* gameMode = nullptr);
    ~EnclosedSpaceSystem();
    EnclosedSpaceSystem(const EnclosedSpaceSystem&) = delete;
    EnclosedSpaceSystem& operator=(const EnclosedSpaceSystem&) = delete;

    // Replaces the tree by the map's tree from the tree archive, or builds it when the archive
    // gives none; map 0 leaves no tree.
    void loadTreeForMap(std::int32_t map);
    // Reads the map's entry; false, with nothing changed, when it is missing, of another version
    // or does not match the loaded spaces.
    bool readTreeForMap(FlexFile& archive, std::int32_t map);
    // Builds the map's tree in memory from the loaded spaces.
    void buildTreeForMap(std::int32_t map);
    // Writes the current tree as the map's entry; false when the archive refused it.
    bool writeTreeForMap(FlexFile& archive, std::int32_t map);

    // Sets the element's space index and straddle flag, and links a portal item to the portals it
    // stands in.
    void placeModel(Element& element, Item& item);
    // Clears the portal marks named by the item's properties 8 and 9 and the properties.
    void releasePortalLinks(Item& item);

    // The space in slot index, or null.
    EnclosedSpace* space(std::int32_t index) const;
    const SpaceTreeNode* root() const { return root_; }
    std::int32_t currentMap() const { return currentMap_; }
    const std::vector<std::int32_t>& mapSpaces() const { return mapSpaces_; }
    std::uint32_t flags() const { return flags_; }

private:
    void loadSpaces();
    void loadSpace(int index);
    void clearTree();

    std::string treePath_;
    const int* gameMode_ = nullptr;
    std::unique_ptr<FlexFile> archive_;
    std::array<std::unique_ptr<EnclosedSpace>, spaceSlots> spaces_;
    SpaceTreeNode::Store nodes_;
    SpaceTreeNode* root_ = nullptr;
    std::uint32_t flags_ = flagCulling | flagPortalTests;
    std::int32_t currentMap_ = 0;
    std::vector<std::int32_t> mapSpaces_;  // ascending
};

// Published by the constructor; null while none exists.
extern EnclosedSpaceSystem* enclosedSpaceSystem;
