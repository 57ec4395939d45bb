#pragma once
// A model in the world built from an appearance record: its pose and the item record it shows.
// For now only the pose, the item reference and the header read exist, and no appearance has a
// record.

#include <cstdint>
#include <memory>

#include "core/DList.h"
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

    const Vector3& getPosition() const { return position_; }
    void setPosition(float x, float y, float z)
    {
        position_ = Vector3(x, y, z);
        nodesStale = true;
    }
    const Vector3& getScale() const { return scale_; }
    void setScale(const Vector3& scale) { scale_ = scale; }

    // The root of the node tree; owned.
    void setRoot(std::unique_ptr<ElementInstance> root);
    ElementInstance* root() const { return root_.get(); }

    std::uint32_t flags = 0;
    // Model-space bounds.
    float radius = 0.0f;
    Vector3 centre;
    Vector3 minimum;
    Vector3 maximum;
    // Set when the pose changed since the nodes' matrices were last built.
    bool nodesStale = true;

    // The record the element shows, or null (terrain); the item store rewrites it when the record
    // moves.
    Item* item = nullptr;

    // The draw list holding the element (flag 0x4000), which the destructor leaves; set by the
    // list's owner.
    DList* drawList = nullptr;

private:
    Vector3 position_;
    Vector3 scale_{1.0f, 1.0f, 1.0f};
    std::unique_ptr<ElementInstance> root_;
};

// Builds a new element for the appearance, or null when it has no record; runs on loader B.
Element* buildAppearanceElement(int appearanceId);
