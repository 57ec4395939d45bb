#pragma once
// A model in the world built from an appearance record: its pose and the item record it shows.
// For now the pose with the node tree's world matrices, the collision shape's fields, the item
// reference and the header read exist, and no appearance has a record.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/DList.h"
#include "core/Quaternion.h"
#include "core/Vector3.h"

class ElementInstance;
class Item;

// A node of one intrusive list at a time: the camera draw list while it is shown.
class Element : public DList {
public:
    struct Header {
        float radius = 0.0f;
        Vector3 centre;
        Vector3 vectorB;
        Vector3 vectorC;
    };

    // Flag bits.
    static constexpr std::uint32_t FlagSelected = 0x1;
    static constexpr std::uint32_t FlagHidden = 0x10;       // never drawn
    static constexpr std::uint32_t FlagGhost = 0x20;        // drawn translucent
    static constexpr std::uint32_t FlagDrawnFirst = 0x40;   // water: head of the draw list
    static constexpr std::uint32_t FlagInDrawList = 0x4000;
    static constexpr std::uint32_t CellAttributeShift = 7; // 2 bits, terrain elements

    Element();
    // Leaves its draw list and deletes the node tree with its meshes, not the mesh buffers they
    // borrow.
    ~Element() override;
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    // The header of the appearance record; false when the appearance has no record.
    static bool readHeader(int appearance, Header& header);
    // Registered by the appearance archive; null unregisters. Without one no appearance has a
    // record.
    using HeaderReader = bool (*)(int appearance, Header& header);
    static void setHeaderReader(HeaderReader reader);

    const Vector3& getPosition() const { return position_; }
    void setPosition(float x, float y, float z)
    {
        position_ = Vector3(x, y, z);
        nodesStale = true;
    }
    const Quaternion& getOrientation() const { return orientation_; }
    void setOrientation(const Quaternion& orientation)
    {
        orientation_ = orientation;
        nodesStale = true;
    }
    const Vector3& getScale() const { return scale_; }
    void setScale(const Vector3& scale)
    {
        scale_ = scale;
        nodesStale = true;
    }
    // Rebuilds every node's world matrix from the pose when it changed since the last build.
    void updateTransforms();

    // The root of the node tree; owned.
    void setRoot(std::unique_ptr<ElementInstance> root);
    ElementInstance* root() const { return root_.get(); }
    // Every node of the tree, depth first from the root.
    std::vector<ElementInstance*> nodeList() const;
    // Where the node iteration last stopped (an index into nodeList).
    int currentNode = 0;

    std::uint32_t flags = 0;
    // Colour factors: (1, 1, 1) neutral.
    float colour[3] = {1.0f, 1.0f, 1.0f};
    // Model-space bounds.
    float radius = 0.0f;
    Vector3 centre;
    Vector3 minimum;
    Vector3 maximum;
    // Collision shape: 2 a vertical cylinder (characters), 1 a sphere, else the mesh box.
    std::int16_t collisionKind = 0;
    // Character height; the collision cylinder is 5 units taller.
    float height = 0.0f;
    // Where the collision shape stands: for characters the base of the cylinder.
    Vector3 collisionPosition;
    // Set when the pose changed since the nodes' matrices were last built.
    bool nodesStale = true;

    // The record the element shows, or null (terrain); the item store rewrites it when the record
    // moves.
    Item* item = nullptr;

    // The element's collision object, owned by the physics system; removed with the element.
    void* collisionBody = nullptr;
    // Called by the destructor with collisionBody when it is set; installed by the physics system.
    using BodyRemover = void (*)(void* body);
    static void setBodyRemover(BodyRemover remover);

    // The draw list holding the element (flag 0x4000), which the destructor leaves; set by the
    // list's owner.
    DList* drawList = nullptr;

private:
    Vector3 position_;
    Quaternion orientation_;
    Vector3 scale_{1.0f, 1.0f, 1.0f};
    std::unique_ptr<ElementInstance> root_;
};

// Builds a new element for the appearance, or null when it has no record; runs on loader B.
Element* buildAppearanceElement(int appearanceId);
// A new element for the appearance (0 to 7999, any other id taken as 0), built by loader B ahead
// of everything it has queued while the caller waits. An appearance without a record is reported
// ("Appearance %d") and appearance 0 built instead. Null while loader B is not running.
Element* getAppearanceElement(int appearanceId);
