#pragma once
// The enclosed-space system: every space of every map, loaded from the spaces archive at start-up,
// and the space tree of the current map, read from the tree archive or built from the spaces.

#include "motion/spaces/EnclosedSpace.h"
#include "motion/spaces/SpaceTreeNode.h"
#include "world/EnclosedSpaceLink.h"

#include <array>
#include <functional>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class FlexFile;
class WorldView;

class EnclosedSpaceSystem : public EnclosedSpaceLink {
public:
    static constexpr int spaceSlots = 8192;
    static constexpr int treeEntries = 256;
    static constexpr std::uint32_t flagCulling = 0x01;
    static constexpr std::uint32_t flagCameraInside = 0x02;
    static constexpr std::uint32_t flagViewsBuilt = 0x04;
    static constexpr std::uint32_t flagPortalTests = 0x08;
    static constexpr std::uint32_t flagCameraClosed = 0x10;

    // Loads every space of spacesPath; a missing archive leaves the system without spaces (it is
    // reported, not created). Registers as the global system unless an existing archive cannot be
    // opened, which is reported (FileProblems). treePath names the tree archive read on map changes. Models are placed only while
    // *gameMode is 1 or 3 (always without it).
    EnclosedSpaceSystem(std::string spacesPath, std::string treePath, bool writable,
                        const int* gameMode = nullptr);
    ~EnclosedSpaceSystem() override;
    EnclosedSpaceSystem(const EnclosedSpaceSystem&) = delete;
    EnclosedSpaceSystem& operator=(const EnclosedSpaceSystem&) = delete;

    // Replaces the tree by the map's tree from the tree archive, or builds it when the archive
    // gives none; map 0 leaves no tree.
    void loadTreeForMap(std::int32_t map) override;
    // Reads the map's entry; false, with nothing changed, when it is missing, of another version
    // or does not match the loaded spaces.
    bool readTreeForMap(FlexFile& archive, std::int32_t map);
    // Builds the map's tree in memory from the loaded spaces.
    void buildTreeForMap(std::int32_t map);
    // Writes the current tree as the map's entry; false when the archive refused it.
    bool writeTreeForMap(FlexFile& archive, std::int32_t map);

    // Sets the element's space index and straddle flag, and links a portal item to the portals it
    // stands in.
    void placeModel(Element& element, Item& item) override;
    // Clears the portal marks named by the item's properties 8 and 9 and the properties.
    void releasePortalLinks(Item& item) override;
    // A compact record whose appearance box lies wholly inside the space holding its centre;
    // false without a tree or without the type's bounds.
    bool enclosesCompactItem(const Item& item) override;
    // The appearance bounds of a type: centre, box minimum and maximum; false when unknown.
    using TypeBounds = std::function<bool(int type, Vector3& centre, Vector3& minimum, Vector3& maximum)>;
    void setTypeBounds(TypeBounds bounds) { typeBounds_ = std::move(bounds); }
    bool hasTypeBounds() const { return typeBounds_ != nullptr; }

    // This frame's visibility of the current map's spaces and their portals, seen from the view's
    // eye along its direction; portal views are rebuilt for a view other than the last.
    void updateForViewer(WorldView& view);
    // The same from an eye and a unit view direction; viewer identifies the view.
    void updateForCamera(const void* viewer, const Vector3& eye, const Vector3& direction);
    // Whether the element may be seen after the last update.
    bool isModelVisible(Element& element);
    // Whether one of the element's mesh spheres lies within an open view of its space (or, for
    // an element outside the camera's closed space, of the camera space's outward views).
    bool isSeenThroughPortals(Element& element);
    // Key commands (key-down without repeat): space culling (turning it on also turns portal
    // tests on), and portal tests while culling is on.
    void toggleSpaceCulling();
    void togglePortalTests();
    // MaximumPortalRange (for portals of range 0) and FarClippingPlaneDistance (at least 1).
    void setRanges(float maximumPortalRange, float farDistance);
    std::int32_t cameraSpace() const { return cameraSpace_; }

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
    void buildPortalViews();
    void openView(PortalView& view, bool outward) const;
    void resolvePendingPortals(EnclosedSpace& space);
    bool seen(std::int32_t index) const;
    bool meshSphereInViews(Element& element, const std::vector<PortalView>& views) const;

    std::string treePath_;
    const int* gameMode_ = nullptr;
    std::unique_ptr<FlexFile> archive_;
    std::array<std::unique_ptr<EnclosedSpace>, spaceSlots> spaces_;
    SpaceTreeNode::Store nodes_;
    SpaceTreeNode* root_ = nullptr;
    std::uint32_t flags_ = flagCulling | flagPortalTests;
    std::int32_t currentMap_ = 0;
    std::vector<std::int32_t> mapSpaces_;  // ascending
    std::vector<std::int32_t> loaded_;     // every loaded space, ascending
    const void* viewer_ = nullptr;
    Vector3 eye_;
    Vector3 direction_;
    float maximumPortalRange_ = 1000.0f;
    float farDistance_ = 5000.0f;
    std::int32_t cameraSpace_ = -1;
    TypeBounds typeBounds_;
};

// Published by the constructor; null while none exists.
extern EnclosedSpaceSystem* enclosedSpaceSystem;
