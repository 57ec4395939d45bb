#pragma once
// A model in the world built from an appearance record: its pose and the item record it shows.
// For now only the pose, the item reference and the header read exist, and no appearance has a
// record.

#include "core/Vector3.h"

class Item;

class Element {
public:
    struct Header {
        float radius = 0.0f;
        Vector3 centre;
        Vector3 vectorB;
        Vector3 vectorC;
    };

    virtual ~Element();

    // The header of the appearance record; false when the appearance has no record.
    static bool readHeader(int appearance, Header& header);

    const Vector3& getPosition() const { return position_; }
    void setPosition(float x, float y, float z) { position_ = Vector3(x, y, z); }

    // The record the element shows, or null (terrain); the item store rewrites it when the record
    // moves.
    Item* item = nullptr;

private:
    Vector3 position_;
};

// Builds a new element for the appearance, or null when it has no record; runs on loader B.
Element* buildAppearanceElement(int appearanceId);
