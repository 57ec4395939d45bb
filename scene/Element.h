#pragma once
// A model in the world built from an appearance record: its pose and the item record it shows.
// For now only the pose, the item reference and the header read exist, and no appearance has a
// record.

#include <cstdint>
#include <memory>

#include "core/Vector3.h"

class ElementInstance;
class Item;

class Element {
public:
    struct Header {
        float radius = 0.0f;
        Vector3 centre;
        Vector3 vectorB;
        Vector3 vectorC;
    };

    // Flag bits.
    static constexpr std::uint32_t FlagDrawnFirst = 0x40;
    static constexpr std::uint32_t CellAttributeShift = 7; // 2 bits, terrain elements

    Element();
    // Deletes the node tree with its meshes, not the mesh buffers they borrow.
    virtual ~Element();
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

private:
    Vector3 position_;
    Vector3 scale_{1.0f, 1.0f, 1.0f};
    std::unique_ptr<ElementInstance> root_;
};

// Builds a new element for the appearance, or null when it has no record; runs on loader B.
Element* buildAppearanceElement(int appearanceId);
